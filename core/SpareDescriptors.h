#pragma once

// Whether this program can still open `wanted` more descriptors: 0, else the system's cause
// (EMFILE: the program's limit is reached, ENFILE: the computer's, ENOMEM). Asked before a job
// whose steps each need some, so that running short is told as such before anything is begun,
// and before a thread starts, whose start takes one and cannot fail otherwise than by
// ending the program.
int DescriptorsShort(int wanted);
