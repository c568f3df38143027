#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtSql/qtsqlglobal.h>

#include <vector>

// How values travel between the program and the server on its connections (ServerResult): a
// column's type as the program reads it, a value of the server's text form read as that type,
// and a bound value as a parameter of libpq's. The server's types the program meets: booleans,
// integers (int8 as a 64-bit number), floating and numeric numbers, dates, times, timestamps,
// bytea, and text (every other type reads as its text).
namespace ServerValues {

// The type of a column of the server's type `type` (its OID).
QMetaType::Type typeOf(Oid type);

// The value of the server's text form `text` (`length` bytes) of a column of type `type`; a
// numeric column as `policy` asks (a text for QSql::HighPrecision, else a number).
QVariant read(const char* text, int length, Oid type, QSql::NumericalPrecisionPolicy policy);

// Whether a bound value goes as Null: an empty or typed null QVariant, and the null value of
// the types that have one (QString(), QByteArray(), an invalid date, time or date and time), as
// Qt's own drivers and the file's engine store them. An empty text is a text.
bool isNull(const QVariant& value);

// A bound value as libpq takes it: its bytes, in text form or (bytes of a bytea) binary form,
// and the server's type where the value fixes it (bytea); 0 lets the statement's context tell.
struct Parameter
{
    QByteArray bytes;
    bool null = false;
    bool binary = false;
    Oid type = 0;
};
Parameter parameter(const QVariant& value);

// The values of a statement as libpq's arrays take them, or why they cannot go, in which case
// nothing is sent: a number of values other than the statement's placeholders, or a text that
// holds a NUL character (the server's texts cannot hold one, and libpq would cut it there).
struct Parameters
{
    std::vector<Parameter> made;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    QString refusal; // empty: they can go
};
Parameters parameters(const QList<QVariant>& values, int placeholders);

// The statement with its placeholders numbered as the server's ($1, $2, ...), and their number
// in `count`. A placeholder is a "?" outside a quoted text '...' and a quoted name "..."; the
// program's statements bind "?" only and quote nothing else. A "?" inside a comment, an E'...'
// text with an escaped quote or a dollar-quoted text is taken for one too, and such a
// statement fails loudly: refused before it is sent where the count no longer matches the
// values, else by the server.
QString numberedPlaceholders(const QString& sql, int* count = nullptr);

} // namespace ServerValues
