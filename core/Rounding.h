#pragma once

#include <QtGlobal>

// Rounding to a whole number with halves going to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2): the rule of the program's conversions of times, rates and counts. Qt's qRound
// rounds halves away from zero, so it must not be used where this rule applies.
double roundHalfEven(double value);
qint64 roundHalfEvenToInt(double value);
