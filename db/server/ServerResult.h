#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QSqlResult>

class ServerDriver;

// A statement on a connection of ServerDriver and its answer. A statement without values goes
// to the server as it is (one or more commands, as a script's); one prepared with values goes
// with them bound as the server's parameters ($1, $2, ... for the "?" in order), never inside
// its text (run again on the session, prepared there once and kept: SessionStatements), a bytea as a bytea and a null value (ServerValues::isNull) as Null. Values that
// cannot go (their number not the placeholders', a text holding a NUL) are refused before
// anything is sent, the session untouched. Each execution is one round trip that takes the rows
// whole (no later step waits on the server), read as they arrive (ArrivingAnswer) and as
// ServerValues reads them; a failure tells
// the server's words and code (lastError().nativeErrorCode(), its SQLSTATE); a COMMIT the server
// ended as a ROLLBACK fails with the transaction's first failure.
//
// Placeholders: the program binds "?" only, by position. A "?" is one outside '...' and "..."
// (ServerValues::numberedPlaceholders tells what else it misreads). A ":name" reaches the driver
// as Qt turns it into a "?" before preparing, except inside [...], which Qt takes for a quoted
// name on a driver of a kind it does not know: such a statement has a placeholder fewer and is
// refused.
class ServerResult final : public QSqlResult
{
public:
    explicit ServerResult(const ServerDriver* driver);
    ~ServerResult() override;
    ServerResult(const ServerResult&) = delete;
    ServerResult& operator=(const ServerResult&) = delete;

    QVariant handle() const override;

protected:
    bool reset(const QString& sql) override;
    bool prepare(const QString& sql) override;
    bool exec() override;
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    // The connection's session; nullptr (and lastError set) where it is closed.
    PGconn* session();
    // The last answer let go and the result reset before a statement runs; its session, or
    // nullptr with lastError set.
    PGconn* startStatement();
    // Takes the answer: true for rows or a command done (not a COMMIT, `commit`, that the
    // server ended as a ROLLBACK).
    bool take(PGresult* answer, bool commit = false);
    // The statement of `key` prepared on the session and kept; its name, or empty where it is
    // run unnamed this time (the session keeps as many as it may). False, with lastError set,
    // where the server refused to prepare it.
    bool prepareKept(PGconn* on, const QByteArray& key, int count, const Oid* types, QByteArray* name);
    void clear();

    PGresult* answer_ = nullptr;
    int rows_ = 0;
    QByteArray prepared_; // the statement with its placeholders numbered
    int placeholders_ = 0;
};
