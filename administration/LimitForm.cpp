/*
 * Turns typed limits into numbers from 0 to Maximum and numbers into the text the fields show;
 * Value reads free typing, Stored reads the shown form.
 */
#include "administration/LimitForm.h"

#include "core/TimeHelpers.h"

#include <algorithm>

namespace LimitForm {

double Value(const QString& entry)
{
    QString text;
    const qsizetype comma = entry.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text = entry.left(comma) + QLatin1Char('.') + entry.mid(comma + 1);
    else
        text = entry.trimmed();
    return std::clamp(leadingNumber(text), 0.0, Maximum);
}

QString Format(double value, const QLocale& locale)
{
    QString text = locale.toString(std::clamp(value, 0.0, Maximum), 'f', 2);
    // 5 comes out as 5,00, four characters, and gets its zero; 12,50 already has five.
    if (text.size() < 5)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString Normalise(const QString& entry, const QLocale& locale)
{
    return Format(Value(entry), locale);
}

bool DropsPoint(const QLocale& locale)
{
    return locale.decimalPoint() != QLatin1String(".");
}

double Stored(const QString& fieldText, const QLocale& locale)
{
    const QString text = fieldText.trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    // The locale reads the form first; text it cannot read as a whole falls through to Value,
    // which needs only a leading number.
    const double shown = locale.toDouble(text, &ok);
    if (ok)
        return std::clamp(shown, 0.0, Maximum);
    // Not in the form (never left the field): read it as an entry.
    return Value(text);
}

} // namespace LimitForm
