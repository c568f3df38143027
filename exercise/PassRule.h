#pragma once

// Whether a finished speed-course attempt passed, and what the next press of the start button
// does with that verdict. Plain rules, no widget: the speed-course screen asks and shows.

struct PassVerdict
{
    bool lVelocitatOK = false; // the gross speed reached the exercise's minimum
    bool lSuperat = false;     // the speed reached it and the error coefficient stayed in bounds
};

// Comparisons in single precision, as the stored figures are. `nPPMMinim` 0 means no minimum;
// `nCoefMaxim` 0 means no limit, a coefficient equal to the maximum passes and a negative
// maximum never passes.
PassVerdict passRule(double ppmBrutas, int nPPMMinim, double coeficient, double nCoefMaxim);

// What the start button does before a new attempt, after a finished one.
enum class NextStart {
    NextExercise,      // passed: the next exercise of the lesson starts
    LessonFinished,    // passed the last exercise: message 15, then the screen closes
    RepeatCoefficient, // speed reached, coefficient too high: message 14, same exercise
    RepeatSpeed,       // minimum speed missed (whatever the coefficient): same exercise
};

NextStart nextStart(const PassVerdict& verdict, bool hasNextExercise);
