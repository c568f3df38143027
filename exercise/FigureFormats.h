#pragma once

#include <QString>
#include <QtGlobal>

// How the results panel writes its figures, in the number form of the program's language
// (grouping and decimal separators of programLocale()), whatever the machine's locale.

// A number with `decimals` decimals and a grouping separator every three digits ("##,##0.00"
// for 2 decimals).
QString formatFigure(double value, int decimals);
// "##,##0": a count (keystrokes, errors).
QString formatCount(double value);
// "##,##0.0": a rate in keystrokes per minute.
QString formatRate(double value);
// "##,##0.00": a share in percent (the analysis grids).
QString formatShare(double value);
// "##,##0.00" followed by " %": the error coefficient.
QString formatCoefficient(double value);
// The number a figure label shows, read back in the same locale (grouping allowed); 0 for a
// text that is no number.
double readFigure(const QString& text);
