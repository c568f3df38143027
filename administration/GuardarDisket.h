#pragma once

class QWidget;

// Saves the current student's data on his key diskette when the centre works in key-diskette
// mode (CONFIG DISKET; no CONFIG row counts as off): asks for the volume, then exports there
// automatically, which removes his rows once the file is written. When the export fails (a
// full disk, another student's file of his file's name) he may choose another drive, or leave
// his work on this workstation, told so; no volume chosen is told too. Nothing is touched when
// the mode is off. True when his data went to a volume.
bool Guardar_Disket(QWidget* parent = nullptr);
