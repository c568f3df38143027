#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

struct pg_conn;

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
// nothing behind once the caller rolls back. The target's counters then continue past the keys
// copied, past the source's own counters and the codes a student's mark keeps, past where they
// stood before the rows came, and never move back: no code is given twice. Returns the rows of
// each table copied.
QList<TableRows> copyRows(const QString& fromConnection, const QString& toConnection);

// copyRows from a server into an SQLite file (a backup), at the pace of the server's own bulk
// copy: each table's rows come as the server's COPY text on `session` (the libpq session of
// `fromConnection`, inside the caller's transaction there) and go into the file through one
// statement prepared once. Every wait for the server lasts at most the connection's answer bound
// (ServerConnection::AnswerBoundOf); a server silent past it, a copy stopped (Stopped) or any
// failure in the middle of a table leaves that session unusable, its transaction ended with it.
// Without a session, copyRows.
QList<TableRows> copyOutOfServer(pg_conn* session, const QString& fromConnection, const QString& toConnection);

// While one lives, copyOutOfServer on this thread tells it how far it has got (rows copied, and
// the rows of every table together) every few thousand rows; `go` answering false stops the copy
// with Stopped.
class Watch
{
public:
    using Callback = std::function<bool(qint64 copied, qint64 total)>;
    explicit Watch(Callback go);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // What the innermost Watch of this thread answers; true without one.
    static bool tell(qint64 copied, qint64 total);

private:
    Callback go_;
    Watch* outer_;
};

// A copy stopped at the wish of whoever watched it: nothing of it is to be kept.
struct Stopped : std::runtime_error
{
    Stopped() : std::runtime_error("The copy was stopped.") {}
};

// Deletes every row of every table of the connection (inside the caller's transaction).
void emptyTables(const QString& connectionName);

// The rows of each table of the connection, by table name.
QList<TableRows> countRows(const QString& connectionName);

} // namespace DatabaseCopy
