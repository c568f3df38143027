#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Durations are stored and shown as "hh:mm:ss" text (hours not limited to 23). Every sum or
// comparison of such times goes through these two conversions.

// Seconds of an "hh:mm:ss" text. Only fixed places are read: hours from characters 1-2,
// minutes from characters 4-5 and seconds from the last two characters, each by its leading
// number (blanks skipped; no number counts 0). Separators are never checked, so "0:15:00"
// reads 5 minutes from "5:" and gives 300. A text longer than 8 characters has more hour
// digits: "100:00:00" gives 360000, as Segons_Hora writes it.
int Hora_Segons(QStringView text);

// Seconds of a duration typed or stored as "h:mm:ss" or "h:mm" (blanks around it allowed, any
// number of hour digits, minutes and seconds of one or two digits from 0 to 59); nothing for
// any other text. Limits are checked through this, never compared as text.
std::optional<qint64> durationSeconds(const QString& text);

// An ISO 8601 date, or date and time ("T" or a blank between them, an offset allowed), read as
// written: a time without an offset is taken in no time zone (UTC), so no hour is missing or
// doubled on the days the clocks change. Invalid for any other text.
QDateTime isoDateTimeAsWritten(const QString& text);

// The time limit of a run: the centre's limit when it is a duration other than 0, else the
// exercise's own time (which the stopwatch takes as no limit when it is not a duration).
QString runTimeLimit(const QString& centreLimit, const QString& exerciseTime);

// "hh:mm:ss" of a number of seconds rounded half to even; hours keep counting past 24.
QString Segons_Hora(double seconds);

// The number a text starts with, after leading blanks: an optional sign, digits and an
// optional decimal part ("5:" -> 5, " 1.5x" -> 1.5, ":3" -> 0).
double leadingNumber(const QString& text);
