/*
 * Writes numbers as grouped text in the program's language and reads such text back. The four
 * named formats only fix the decimals of formatFigure.
 */
#include "exercise/FigureFormats.h"

#include "core/LanguageLocale.h"

QString formatFigure(double value, int decimals)
{
    QLocale locale = programLocale();
    // The locale's own grouping is switched off, or the loop below would group a second time.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // A negative zero would print as "-0".
    if (value == 0.0)
        value = 0.0;
    QString text = locale.toString(value, 'f', decimals);
    // A separator every three digits, as "##,##0" groups, also where the locale would leave a
    // four-digit number ungrouped (Spanish: 1.000, not 1000).
    const QString group = locale.groupSeparator();
    if (group.isEmpty())
        return text;
    qsizetype first = 0;
    while (first < text.size() && !text.at(first).isDigit())
        ++first;
    qsizetype end = first;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    // Working from the right keeps the remaining positions valid: "1234567" has end 7, so
    // separators go in at 4 and then at 1. Stopping above first avoids one before the leading
    // digit.
    for (qsizetype at = end - 3; at > first; at -= 3)
        text.insert(at, group);
    return text;
}

QString formatCount(double value) { return formatFigure(value, 0); }
QString formatRate(double value) { return formatFigure(value, 1); }
QString formatShare(double value) { return formatFigure(value, 2); }
QString formatCoefficient(double value) { return formatFigure(value, 2) + QStringLiteral(" %"); }

double readFigure(const QString& text)
{
    bool ok = false;
    const double value = readShownNumber(text, &ok);
    if (ok)
        return value;
    // Second try, with a point as decimal separator.
    const double plain = text.trimmed().toDouble(&ok);
    return ok ? plain : 0.0;
}
