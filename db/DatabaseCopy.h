#pragma once

#include <QList>
#include <QString>

// Copies every row of one database of this program into another, whichever engine each is on:
// a school's file into the server, the server into a backup file, a backup back onto the server.
namespace DatabaseCopy {

struct TableRows
{
    QString table;
    qint64 rows = 0;
};

// Copies the rows of every table of `toConnection` that `fromConnection` has too (the columns
// both have, matched without regard to case) into those tables, which must be empty, and checks
// that each table then holds as many rows as its source; a difference throws EngineError naming
// the table. Runs inside the caller's transaction on `toConnection`, so a failure leaves
// nothing behind once the caller rolls back. On a server, counters continue after the keys
// copied. Returns the rows of each table copied.
QList<TableRows> copyRows(const QString& fromConnection, const QString& toConnection);

// Deletes every row of every table of the connection (inside the caller's transaction).
void emptyTables(const QString& connectionName);

// The rows of each table of the connection, by table name.
QList<TableRows> countRows(const QString& connectionName);

} // namespace DatabaseCopy
