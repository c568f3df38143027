#pragma once

#include <QString>

// The error sound of the exercise screens: "Audio/Ding.wav" in the program folder. A missing
// file or sound device is silent, never an error.
void Sonar_Error();

// Where the sound is looked for.
QString errorSoundPath();
