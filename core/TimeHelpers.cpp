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

double leadingNumberOf(QStringView text)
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
    // Whole numbers (every time and count the program stores) are read here directly: sums
    // over a school year's results call this hundreds of thousands of times.
    const qsizetype signWidth = (text.at(start) == u'+' || text.at(start) == u'-') ? 1 : 0;
    if (i - start - signWidth == digits && digits <= 15) {
        double value = 0.0;
        for (qsizetype k = start + signWidth; k < i; ++k)
            value = value * 10.0 + (text.at(k).unicode() - u'0');
        return text.at(start) == u'-' ? -value : value;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

double leadingNumber(const QString& text)
{
    return leadingNumberOf(text);
}

int Hora_Segons(QStringView text)
{
    const qsizetype hourWidth = std::max<qsizetype>(2, text.size() - 6);
    const double hours = leadingNumberOf(text.mid(0, hourWidth));
    const double minutes = leadingNumberOf(text.mid(hourWidth + 1, 2));
    const double seconds = leadingNumberOf(text.right(2));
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

QDateTime isoDateTimeAsWritten(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A date alone (QDate would also read the date of a date and time, and drop the time).
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    // Without an offset the text is read in UTC, which the clocks never skip nor repeat.
    const QDateTime noZone = QDateTime::fromString(trimmed + QLatin1Char('Z'), Qt::ISODate);
    if (noZone.isValid())
        return noZone;
    return QDateTime::fromString(trimmed, Qt::ISODate);
}

QString runTimeLimit(const QString& centreLimit, const QString& exerciseTime)
{
    const std::optional<qint64> centre = durationSeconds(centreLimit);
    return centre && *centre > 0 ? centreLimit : exerciseTime;
}
