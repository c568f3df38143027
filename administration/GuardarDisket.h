#pragma once

class QWidget;

// Saves the current student's data on his key diskette when the centre works in key-diskette
// mode (CONFIG DISKET; no CONFIG row counts as off), then removes his rows here (unless he is
// inside on another workstation too, told so). A student who came from a stick goes back to the
// file he came from, wherever that stick is mounted now; when it is not there he is told so and
// chooses: connect it, another disk, or leave his work here. Otherwise he chooses the volume
// (Cancelar leaves his work here). When the export fails (a full disk, another student's file of
// his file's name) he may choose another drive, or leave his work on this workstation, told so;
// a student whose record went meanwhile is told that nothing of his is left to save. Nothing is
// touched when the mode is off. True when his data went to a volume.
bool Guardar_Disket(QWidget* parent = nullptr);
