#pragma once

// Rows of the program's lists and trees tall enough for the accents of capital letters: the
// desktop's font sets a row as tall as its line, and the accent of "Ú", "À" or "Ü" rises above
// that line, so "NÚRIA RIBÓ" and "JORDI SOLÀ" lost their accents at the top of the row. A row
// gains the pixels the accents need above and below its centred text, and no more; the grids
// (tables) keep the row heights their screens give them.
//
// Installed by main once the application is made, as the style every screen is drawn with.
namespace ListRows {

void install();

} // namespace ListRows
