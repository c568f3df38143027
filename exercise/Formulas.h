#pragma once

#include <QString>
#include <QtGlobal>

// The speed and error figures of a typing run. The live results panel and every screen or
// statistic that recomputes a stored result call these; nobody writes the formulas again.
// Counts are 64-bit so no product overflows, whatever the run's length.

// Gross keystrokes per minute: keystrokes × 60 ÷ seconds (0 when no time has passed).
double grossKpm(qint64 keystrokes, qint64 seconds);
// Net keystrokes per minute: (keystrokes − errors) × 60 ÷ seconds, never below 0 (the live
// panel's rule; 0 when no time has passed).
double netKpm(qint64 keystrokes, qint64 errors, qint64 seconds);
// Net keystrokes per minute of stored results: (keystrokes − errors) × 60 ÷ seconds, not
// floored (a stored row may hold more errors than keystrokes); 0 when no time has passed.
double storedNetKpm(qint64 keystrokes, qint64 errors, qint64 seconds);
// Error coefficient in percent: errors ÷ keystrokes × 100, 0 without keystrokes.
double errorCoefficient(qint64 keystrokes, qint64 errors);

// The penalty in force: a penalty below 1 (0 stands for none set) is 1, so errors still count.
double effectivePenalty(double penalty);
// Penalised error count F when a screen reports `reported` errors under penalty p (taken as
// effectivePenalty(p)): the report adds p − 1 on top, so reporting the current count plus one
// adds p. Halves go to even.
qint64 penalisedErrors(qint64 reported, double penalty);
// Real errors R shown beside F when p > 1: ⌊F ÷ p⌋ (0 when p ≤ 1, where R is not shown).
qint64 realErrors(qint64 penalised, double penalty);

// Recalculations of a stored result ("hh:mm:ss" time, counts as stored). Unlike the live
// panel the net rate has no floor at 0. Both rates are 0 when the stored time is 0 seconds.
double Recalcular_PPM_Brutas(const QString& cTiempo, qint64 nPulsacions);
double Recalcular_PPM_Netas(const QString& cTiempo, qint64 nPulsacions, qint64 nErrors);
double Recalcular_COEF(qint64 nPulsacions, qint64 nErrors);
