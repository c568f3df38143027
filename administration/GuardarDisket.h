#pragma once

class QWidget;

// Saves the current student's data on his key diskette when the centre works in key-diskette
// mode (CONFIG DISKET; no CONFIG row counts as off), then removes his rows here (unless he is
// inside on another workstation too, told so). A student who came from a stick goes back to the
// file he came from, wherever that stick is mounted now; when it is not there he is told so and
// chooses: connect it, another disk, or leave his work here. Otherwise he chooses the volume
// (Cancelar leaves his work here). When the export fails (a full disk, another student's file of
// his file's name) he may choose another drive, or leave his work on this workstation, told so;
// a student whose record went meanwhile is told that nothing of his is left to save. When his file
// was written but his rows could not go (the teacher saved his record meanwhile), he is told that
// his work is on his disk and here too, and that his next exit saves it again. Nothing is
// touched when the mode is off. True when his data went to a volume and his rows with it (or stay
// only for his session on another workstation).
bool Guardar_Disket(QWidget* parent = nullptr);
