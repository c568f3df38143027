#pragma once

#include "db/DatabaseError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Shared plumbing of Cliente, Recordset and Transaction: one place that binds values, runs a
// statement and turns an engine failure into a DatabaseError with the program's numbers.
namespace SqliteSupport {

// The open connection of that name, or ObjectClosed.
QSqlDatabase openConnection(const QString& connectionName);

// Prepares, binds every value in order and executes; throws DatabaseError on failure.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Engine failure to a DatabaseError (busy and locked become RecordLocked, unique and key
// violations DuplicateKey, a full disk DiskFull, a read-only file ReadOnlyDatabase, a damaged
// file DatabaseDamaged, everything else EngineError).
DatabaseError errorFrom(const QSqlError& error, const QString& context);

// SQL NULL of any type reads as the one Null of the program: QVariant().
inline QVariant normalised(const QVariant& value)
{
    return value.isNull() ? QVariant() : value;
}

// An identifier from the program's own schema, quoted for SQL text.
QString quoted(const QString& identifier);

} // namespace SqliteSupport
