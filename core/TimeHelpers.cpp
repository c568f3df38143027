#include "core/TimeHelpers.h"

#include "core/Rounding.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// At least two digits, a minus sign in front of negative numbers.
QString twoDigits(qint64 number)
{
    const QString digits = QString::number(number < 0 ? -number : number).rightJustified(2, u'0');
    return number < 0 ? u'-' + digits : digits;
}

} // namespace

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // Whole numbers, the common case of a time text, need no conversion through the locale.
    if (digits <= 15 && !QStringView(text).mid(start, i - start).contains(u'.')) {
        qint64 whole = 0;
        for (qsizetype d = start; d < i; ++d)
            if (text.at(d).isDigit())
                whole = whole * 10 + text.at(d).digitValue();
        return text.at(start) == u'-' ? -double(whole) : double(whole);
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

int Hora_Segons(const QString& text)
{
    const qsizetype hourWidth = std::max<qsizetype>(2, text.size() - 6);
    const double hours = leadingNumber(text.mid(0, hourWidth));
    const double minutes = leadingNumber(text.mid(hourWidth + 1, 2));
    const double seconds = leadingNumber(text.right(2));
    return static_cast<int>(roundHalfEvenToInt(hours * 3600.0) + roundHalfEvenToInt(minutes * 60.0)
                            + roundHalfEvenToInt(seconds));
}

QString Segons_Hora(double seconds)
{
    const qint64 whole = roundHalfEvenToInt(seconds);
    const qint64 secs = whole % 60;
    const qint64 totalMinutes = whole / 60;
    const qint64 hours = totalMinutes / 60;
    const qint64 mins = totalMinutes % 60;
    return twoDigits(hours) + u':' + twoDigits(mins) + u':' + twoDigits(secs);
}

std::optional<qint64> durationSeconds(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*([0-9]{1,9}):([0-9]{1,2})(?::([0-9]{1,2}))?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 hours = m.captured(1).toLongLong();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    return (hours * 60 + minutes) * 60 + seconds;
}

QString runTimeLimit(const QString& centreLimit, const QString& exerciseTime)
{
    const std::optional<qint64> centre = durationSeconds(centreLimit);
    return centre && *centre > 0 ? centreLimit : exerciseTime;
}
