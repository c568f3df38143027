#pragma once

#include <QString>

// Durations are stored and shown as "hh:mm:ss" text (hours not limited to 23). Every sum or
// comparison of such times goes through these two conversions.

// Seconds of an "hh:mm:ss" text. Only fixed places are read: hours from characters 1-2,
// minutes from characters 4-5 and seconds from the last two characters, each by its leading
// number (blanks skipped; no number counts 0). Separators are never checked, so "0:15:00"
// reads 5 minutes from "5:" and gives 300.
int Hora_Segons(const QString& text);

// "hh:mm:ss" of a number of seconds rounded half to even; hours keep counting past 24.
QString Segons_Hora(double seconds);

// The number a text starts with, after leading blanks: an optional sign, digits and an
// optional decimal part ("5:" -> 5, " 1.5x" -> 1.5, ":3" -> 0).
double leadingNumber(const QString& text);
