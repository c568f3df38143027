#pragma once

// Alt with a printable key types nothing anywhere in the program, as on the desktop the program
// came from: an Alt chord is a command. Qt hands the field with the focus an Alt+letter that no
// access key took (the key of a greyed or hidden button, a letter nothing on the screen uses,
// "&Editar" pressed again once it reads "&Cancelar") as that letter, so a habitual second Alt+E
// wrote "e" over the name being edited and Alt+A saved it. Every access key shown still acts:
// its shortcut takes the key before any widget sees it.
//
// AltGr is not Alt: X11 reports it as the level shift, remote sessions and Windows keyboards as
// Ctrl+Alt, and both type their characters (@, #, €, [, {) as before. In an open menu Alt+letter
// still picks the item of that letter.
//
// Installed by main once the application is made; lasts as long as it.
namespace AltChords {

void install();

} // namespace AltChords
