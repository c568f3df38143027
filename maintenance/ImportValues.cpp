#include "maintenance/ImportValues.h"

#include "core/TimeHelpers.h"
#include "maintenance/ExerciseRules.h"

#include <QDateTime>
#include <QImage>

namespace {

using T = PreviousValue::Type;
using K = ImportColumnKind;

// Jet keeps a time of day as a date-time on its day 0; a longer duration runs into the days after.
double secondsFromJetDayZero(const QDateTime& when)
{
    static const QDate dayZero(1899, 12, 30);
    return double(dayZero.daysTo(when.date())) * 86400.0 + when.time().msecsSinceStartOfDay() / 1000.0;
}

QVariant fromDateTime(const QDateTime& when, K kind)
{
    switch (kind) {
    case K::Duration:
        return Segons_Hora(secondsFromJetDayZero(when));
    case K::Date:
        return when.date().toString(Qt::ISODate);
    default:
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
}

} // namespace

QVariant importedValue(const PreviousValue& value, ImportColumnKind kind)
{
    if (value.type == T::Null || value.value.isNull())
        return {};
    if (kind == K::Picture) {
        // A picture the program cannot show is worth nothing (Access wraps its OLE pictures).
        const QByteArray bytes = value.value.toByteArray();
        return value.type == T::Bytes && !QImage::fromData(bytes).isNull() ? QVariant(bytes) : QVariant();
    }
    switch (value.type) {
    case T::YesNo:
        return value.value.toBool() ? 1 : 0;
    case T::DateTime:
        return fromDateTime(value.value.toDateTime(), kind);
    case T::Text:
        if (kind == K::BackupStamp && value.value.toString().isEmpty())
            return QStringLiteral(" ");
        // As the exercise screen stores every text it saves: the typing screens expect it.
        if (kind == K::ModelText)
            return ExerciseRules::cleanModelText(value.value.toString());
        return value.value.toString();
    case T::WholeNumber:
        return value.value.toLongLong();
    case T::Real:
        return value.value.toDouble();
    case T::Bytes:
        return value.value.toByteArray();
    case T::Null:
        break;
    }
    return {};
}

QVariant declaredDefault(const QString& declared)
{
    const QString text = declared.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {};
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool whole = false;
    const qlonglong number = text.toLongLong(&whole);
    if (whole)
        return number;
    bool real = false;
    const double fraction = text.toDouble(&real);
    return real ? QVariant(fraction) : QVariant(text);
}
