#pragma once

// Installs the program's exercise screens (the exercise/ folder) as the opener every road to an
// exercise goes through (core/ExerciseLauncher.h). The main window does it when it is built.
void installProgramExerciseScreens();
