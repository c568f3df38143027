#pragma once

#include <QString>

class clsWord;

// The editor's word-processor document: the heading, the user line, the framed caption, an
// empty line, then the text of `cFitxer` (the typing area saved as HTML) with its formatting.
// Returns false when the file could not be read (the heading is written all the same).
bool Traspasar_Word(clsWord& oWord, int nAlumno, const QString& cFitxer);
