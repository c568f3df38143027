#pragma once

// Whether the model text marks its next character bold and underlined on top of the
// selection: the program-wide one-Enter-per-line-end flag (lWin2000).
bool nextCharacterMarked();
