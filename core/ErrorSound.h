#pragma once

#include <QString>

class SoundEngine;

// The error sound of the exercise screens: "Audio/Ding.wav" in the program folder. A missing
// file or sound device is silent, never an error.
void Sonar_Error();

// Loads the sound and what plays it, so that a wrong key plays it at once: an exercise screen
// calls this as it opens.
void prepareErrorSound();

// Where the sound is looked for.
QString errorSoundPath();

// The sound plug-in's engine, loaded at the first call; nullptr without the plug-in, and then
// the user is told, once in the program's run, that sound is not installed.
SoundEngine* soundEngine();
