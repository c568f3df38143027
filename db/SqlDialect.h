#pragma once

#include "db/DatabaseError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

// Where the two engines behind Cliente differ. The program's SQL texts are written for the
// shared file (SQLite); on a PostgreSQL server the few constructs that differ are mapped here,
// so no caller knows which engine it talks to.
//
// On the server every name of the schema is lower case (unquoted names fold to it), the
// collation NOCASE is a case-insensitive ICU collation of that name and the text-sum
// aggregates are server functions (db/ServerSchema.h makes them).
namespace SqlDialect {

enum class Engine { Sqlite, Postgres };

Engine engineOf(const QSqlDatabase& db);
Engine engineOf(const QString& connectionName);

// The SQL text as the engine must see it. SQLite: unchanged. PostgreSQL: quoted identifiers
// in lower case (the server's names), SQLite's last_insert_rowid() as the session's last
// generated value and rowid as the key column a keyless table has there (ServerSchema), both
// outside quotes only. Values never travel inside the text, so nothing else needs mapping.
QString translate(Engine engine, const QString& sql);

// A value as the engine stores it, so both keep the same text for a date or time and the same
// 0/1 for a yes/no. SQLite's driver binds these itself; the server's would send them typed.
QVariant bindable(Engine engine, const QVariant& value);

// The columns that name one row of `table` for a recordset's writes: SQLite's rowid; on the
// server the primary key (a keyless table of the file has one there, ServerSchema). None for
// a server's table made before that and not yet given its key. Read once per connection.
QStringList rowIdentity(const QString& connectionName, const QString& table);

// The column of the engine's own that rows carry and the program never shows (the server's
// key of a keyless table); empty for SQLite.
QString hiddenColumn(const QString& connectionName);

// Gives every keyless table of the open schema that the login owns its server key (a schema
// made by an earlier version); the tables changed. Nothing on SQLite.
QStringList addMissingRowKeys(const QString& connectionName);

// The tables of the open database (names as the engine keeps them), and whether one exists
// (case ignored).
QStringList tables(const QString& connectionName);
bool hasTable(const QString& connectionName, const QString& table);

// One column of a table, as declared.
struct Column
{
    QString name;
    QString type;          // declared type as the file schema has it (INTEGER, TEXT, ...)
    QString engineType;    // the engine's own type name (the server's: bigint, text, ...)
    bool notNull = false;
    QVariant defaultValue; // the declared default as SQL text, or Null
    bool primaryKey = false;
};
QList<Column> columns(const QString& connectionName, const QString& table);

// A failure of the server to a DatabaseError with the program's numbers (lock waits and
// conflicts RecordLocked, unique violations DuplicateKey, a full disk DiskFull, a lost or
// session that ended ConnectionLost, no rights ReadOnlyDatabase).
DatabaseError postgresErrorFrom(const QSqlError& error, const QString& context);

// Drops what was read of a connection's catalogue; called before it closes.
void forget(const QString& connectionName);

} // namespace SqlDialect
