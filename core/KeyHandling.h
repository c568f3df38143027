#pragma once

#include <QString>

// Classes of Windows-1252 character and key codes that the typing boxes, the text editor and
// the administrative tests share. They run on every key press: fixed tables, no state.

// Codes typed by mistake in the editor and the administrative tests: every control code
// except Enter (13) and Escape (27). Printable characters ("º", "ª", "·" …) are typed text.
bool Tecla_Error(int code);
// Keys the typing boxes cancel: Backspace, Page Up, Page Down, Home and the four arrows.
bool Tecla_Moviment(int code);
// Characters that earn one more keystroke: "¿" and the vowels with grave, acute, circumflex
// or diaeresis in either case (no tilde, ring, "Ñ" or "Ç").
bool Tecla_Accent(int code);
// Characters that earn one more keystroke for the shift: A to Z and the upper-case vowels of
// Tecla_Accent.
bool Tecla_Majuscula(int code);

// Line-end code of the typing boxes for a line-end flag: 13 for 0, 10 for 1, else 0.
int Codi_Intro(int winXP);
// The same for the program-wide flag nWinXP.
int Codi_Intro();

// Caps Lock is on (through the program's LockKeys service).
bool Majuscules_Activades();

// Simulates pressing the key of the text's first character in the focused widget of this
// program (a tab moves the focus on, as the key would). Nothing is sent outside the program.
void Premer_Tecla(const QString& text);
