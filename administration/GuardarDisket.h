#pragma once

class QWidget;

// Saves the current student's data on his key diskette when the centre works in key-diskette
// mode (CONFIG DISKET; no CONFIG row counts as off): asks for the volume, then exports there
// automatically, which removes his rows once the file is written. Nothing is touched when the
// mode is off, and no volume chosen means no export and no message.
void Guardar_Disket(QWidget* parent = nullptr);
