#pragma once

#include "db/server/SessionStatements.h"

#include <libpq-fe.h>

#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>

// The driver of the program's connections to a server, over a libpq session the program made
// itself (ServerConnection::Connect: one login, within its bound, a refusal told by its code):
// the connection's statements go over that very session, so a connection is one login on the
// server. It serves `Cliente` and `Recordset` as any Qt driver does (ServerResult: values
// bound as the server's parameters, rows read whole); its handle() is the session (PGconn*),
// whose socket the answer bounds watch (AnswerDeadline). It keeps the session's prepared
// statements (SessionStatements), which go with the session.
class ServerDriver final : public QSqlDriver
{
public:
    // Takes `session` (a session made and connected), closed with the driver.
    explicit ServerDriver(PGconn* session);
    ~ServerDriver() override;
    ServerDriver(const ServerDriver&) = delete;
    ServerDriver& operator=(const ServerDriver&) = delete;

    // Open while its session is connected: the session cannot be made again by the driver
    // (the program makes a new connection instead).
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override;
    void close() override;
    bool isOpen() const override;
    bool hasFeature(DriverFeature feature) const override;
    QSqlResult* createResult() const override;
    QVariant handle() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;

    // The session; nullptr once closed.
    PGconn* session() const { return session_; }
    // The statements the session keeps prepared (its results' own, on the thread that runs them).
    SessionStatements& statements() const { return statements_; }
    // The error of `result` (the server's words and code), or of the session where there is
    // none, for the driver's or a result's lastError.
    QSqlError errorOf(const QString& what, QSqlError::ErrorType type, const PGresult* result) const;

private:
    // Runs `sql` (a transaction's command); false with lastError set where it failed.
    bool command(const char* sql, const QString& what);

    PGconn* session_;
    mutable SessionStatements statements_;
};

Q_DECLARE_OPAQUE_POINTER(PGconn*)
Q_DECLARE_METATYPE(PGconn*)
