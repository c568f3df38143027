#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtSql/qtsqlglobal.h>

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

// A bound value as libpq takes it: its bytes, in text form or (bytes of a bytea) binary form.
struct Parameter
{
    QByteArray bytes;
    bool null = false;
    bool binary = false;
};
Parameter parameter(const QVariant& value);

// The statement with its placeholders ("?", outside quoted texts and names) numbered as the
// server's ($1, $2, ...).
QString numberedPlaceholders(const QString& sql);

} // namespace ServerValues
