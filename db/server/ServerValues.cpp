/*
 * Translates values in both directions between Qt variants and libpq. Results go through read(),
 * which picks its conversion by typeOf(), so the type reported for a column and the variant
 * produced for it come from one mapping, apart from numeric columns, where the precision policy
 * can change the result. On the way out, parameters() checks the count that numberedPlaceholders()
 * found, turns each value into a Parameter and lines up the arrays libpq wants. Nothing here keeps
 * state between calls.
 */
#include "db/server/ServerValues.h"

#include "db/server/ClientLibrary.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <limits>

namespace ServerValues {

namespace {

// The server's own numbers of its types (pg_type.oid), fixed since long ago.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700
};

// Uses the C locale so that the user's decimal comma plays no part. The server's spellings of the
// special values are matched by hand, and `ok` is false only when the text is neither a number nor
// one of them.
double number(const QByteArray& text, bool* ok)
{
    double value = QLocale::c().toDouble(text, ok);
    if (*ok)
        return value;
    *ok = true;
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    *ok = false;
    return 0;
}

} // namespace

QMetaType::Type typeOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType::Bool;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case XidOid:
    case CidOid:
        return QMetaType::Int;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return QMetaType::Double;
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
    case TimeTzOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType::QDateTime;
    case ByteaOid:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

QVariant read(const char* text, int length, Oid type, QSql::NumericalPrecisionPolicy policy)
{
    // Wraps the caller's bytes without copying them, so `text` must outlive this call; the values
    // returned hold copies of their own.
    const QByteArray raw = QByteArray::fromRawData(text, length);
    switch (typeOf(type)) {
    case QMetaType::Bool:
        return raw.startsWith('t');
    case QMetaType::LongLong:
        return raw.toLongLong();
    // The unsigned reading keeps all 32 bits where toInt() would fail and give 0: OID 3000000000
    // comes out as -1294967296, and casting it back to unsigned restores it.
    case QMetaType::Int:
        // An OID or a transaction's number may pass what a signed int holds.
        return type == Int2Oid || type == Int4Oid ? QVariant(raw.toInt()) : QVariant(int(raw.toUInt()));
    case QMetaType::Double: {
        if (type == NumericOid && policy == QSql::HighPrecision)
            return QString::fromLatin1(raw);
        bool ok = false;
        const double value = number(raw, &ok);
        // A text that is no number becomes a null variant that still has the type double, so it
        // cannot be mistaken for 0.
        if (!ok)
            return QVariant(QMetaType(QMetaType::Double));
        // The integer policies go through the double, so the fraction is cut off, not rounded:
        // "12.75" gives 12.
        if (type == NumericOid && policy == QSql::LowPrecisionInt64)
            return qlonglong(value);
        if (type == NumericOid && policy == QSql::LowPrecisionInt32)
            return int(value);
        return value;
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        // A time with its zone: the time as the server's session tells it.
        return QTime::fromString(QString::fromLatin1(raw).section(QLatin1Char('+'), 0, 0).section(QLatin1Char('-'), 0, 0),
                                 Qt::ISODateWithMs);
    case QMetaType::QDateTime: {
        // "2026-12-17 20:03:13.123+01": the offset as ISO 8601 writes it; without one, the
        // session's local time.
        QString iso = QString::fromLatin1(raw);
        // Position 10 is the blank after a ten-character date. The date's own hyphens stand at 4
        // and 7, so only a sign beyond 10 is an offset: in the example it is at 23 of 26
        // characters, the difference is 3, and "+01" becomes "+01:00". An offset such as "+05:30"
        // is left as it is.
        iso.replace(10, 1, QLatin1Char('T'));
        const qsizetype offset = std::max(iso.lastIndexOf(QLatin1Char('+')), iso.lastIndexOf(QLatin1Char('-')));
        if (offset > 10 && iso.size() - offset == 3)
            iso += QStringLiteral(":00");
        return QDateTime::fromString(iso, Qt::ISODateWithMs);
    }
    case QMetaType::QByteArray: {
        // The length is not passed on, so the text must end in a NUL, as libpq's result values do.
        // The client library allocates the decoded bytes, hence the copy and the release through
        // the same library.
        size_t size = 0;
        unsigned char* bytes = pq().unescapeBytea(reinterpret_cast<const unsigned char*>(raw.constData()), &size);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(size));
        pq().freemem(bytes);
        return value;
    }
    default:
        return QString::fromUtf8(raw);
    }
}

bool isNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    // A variant can hold a null QString or an invalid date without being null itself, so the
    // contained value is asked too.
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

Parameter parameter(const QVariant& value)
{
    Parameter made;
    if (isNull(value)) {
        made.null = true;
        return made;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        made.bytes = value.toByteArray();
        made.binary = true;
        made.type = ByteaOid;
        break;
    case QMetaType::Bool:
        made.bytes = value.toBool() ? "true" : "false";
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest form that reads back as the same double is sent, so 0.1 goes as "0.1". NaN
        // and the infinities are spelt the way number() reads them.
        const double number = value.toDouble();
        if (std::isnan(number))
            made.bytes = "NaN";
        else if (std::isinf(number))
            made.bytes = number > 0 ? "Infinity" : "-Infinity";
        else
            made.bytes = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::QDate:
        made.bytes = value.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QTime:
        made.bytes = value.toTime().toString(Qt::ISODateWithMs).toLatin1();
        break;
    // A local date and time is written without an offset, so the server takes it in the session's
    // time zone; one in UTC or with a fixed offset carries it in the text.
    case QMetaType::QDateTime:
        made.bytes = value.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
        break;
    default:
        made.bytes = value.toString().toUtf8();
        break;
    }
    return made;
}

Parameters parameters(const QList<QVariant>& values, int placeholders)
{
    Parameters all;
    if (values.size() != placeholders) {
        all.refusal = QStringLiteral("The statement has %1 placeholders and was given %2 values").arg(placeholders).arg(values.size());
        return all;
    }
    const size_t count = size_t(values.size());
    all.made.reserve(count);
    all.values.reserve(count);
    all.lengths.reserve(count);
    all.formats.reserve(count);
    all.types.reserve(count);
    for (const QVariant& value : values) {
        all.made.push_back(parameter(value));
        const Parameter& made = all.made.back();
        // A text goes as a C string: libpq would end it at the first NUL.
        if (!made.binary && made.bytes.contains('\0')) {
            all.refusal = QStringLiteral("Value %1 is a text holding a NUL character, which the server's texts cannot hold")
                              .arg(all.made.size());
            return all;
        }
        // These pointers lead into the bytes held by `made`, so both must be kept until the
        // statement is sent. A null pointer is what tells Null from an empty text, which has a
        // valid pointer and length 0. libpq uses the length only for binary values.
        all.values.push_back(made.null ? nullptr : made.bytes.constData());
        all.lengths.push_back(int(made.bytes.size()));
        all.formats.push_back(made.binary ? 1 : 0);
        all.types.push_back(made.type);
    }
    return all;
}

QString numberedPlaceholders(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int number = 0;
    // A doubled quote inside a text closes and reopens it, so the state stays right. "a = ? AND b
    // = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2", with a count of 2.
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++number);
            continue;
        }
        out += c;
    }
    if (count)
        *count = number;
    return out;
}

} // namespace ServerValues
