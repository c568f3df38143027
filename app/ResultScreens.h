#pragma once

// Installs the result screens of an exercise (error analysis, lesson valuation) as the opener
// the exercise screens' result buttons go through (exercise/ResultScreenOpener.h). The main
// window does it when it is built.
void installProgramResultScreens();
