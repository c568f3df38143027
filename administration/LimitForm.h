#pragma once

#include "core/LanguageLocale.h"

#include <QLocale>
#include <QString>

// The two-decimal form of the error limits (a student's coefficients and penalties, the
// centre's maximum coefficient): the number with two decimals in the number form of the
// program's language, with a "0" in front when shorter than five characters, so 5 reads 05,00
// and 12.5 reads 12,50 with a decimal comma.
namespace LimitForm {

// The highest limit the form holds: a percentage (or a penalty factor) above it means nothing.
inline constexpr double Maximum = 100.0;

// The number a typed entry stands for: the first comma read as the decimal point (otherwise
// the trimmed text), then the leading number of that text; no number gives 0. Negative
// numbers give 0 and anything above Maximum gives Maximum.
double Value(const QString& entry);

// The form of a value (clamped as Value does).
QString Format(double value, const QLocale& locale = programLocale());

// What leaving a limit field does: the entry rewritten in the form.
QString Normalise(const QString& entry, const QLocale& locale = programLocale());

// Whether a typed point is dropped: where the language writes its decimals after a comma the
// separator is typed as a comma; where it writes a point (English), the point types.
bool DropsPoint(const QLocale& locale = programLocale());

// The number to store for a field holding the form: 0 when empty, else the value it shows
// (read back with the locale, so 100,00 stores 100).
double Stored(const QString& fieldText, const QLocale& locale = programLocale());

} // namespace LimitForm
