#pragma once

#include "db/server/SessionStatements.h"

#include <libpq-fe.h>

#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>

// The driver of the program's connections to a server, over a libpq session the program made
// itself (ServerConnection::Connect: one login, within its bound, a refusal told by its code):
// the connection's statements go over that very session, so a connection is one login on the
// server. It serves `Cliente` and `Recordset` as any Qt driver does (ServerResult: values
// bound as the server's parameters, rows read whole); its handle() is the session (PGconn*),
// whose socket the answer bounds watch (AnswerDeadline). It keeps the session's prepared
// statements (SessionStatements), which go with the session.
//
// A call on the session may run on a thread aside while the window thread waits for it
// (AnswerWait): what the window thread asks meanwhile (isOpen) is kept by the driver after each
// call, never read from libpq then.
class ServerDriver final : public QSqlDriver
{
public:
    // Takes `session` (a session made and connected), closed with the driver.
    explicit ServerDriver(PGconn* session);
    ~ServerDriver() override;
    ServerDriver(const ServerDriver&) = delete;
    ServerDriver& operator=(const ServerDriver&) = delete;

    // Open while its session is connected, as libpq told after the last call on it: the session
    // cannot be made again by the driver (the program makes a new connection instead).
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
    // What libpq said when the session was found lost (its words, kept from that moment);
    // empty while it stands.
    QString lossWords() const;

    // After a statement's answer, by the thread that made the call: the session's state noted
    // (noteSession), and the answer's failure, if any, as `what` and `type` tell it. A COMMIT
    // (`commit`) that the server ended as a ROLLBACK, its transaction having failed, is a
    // failure too: the transaction's first one, which the caller never saw succeed.
    QSqlError settle(const PGresult* answer, bool commit, const QString& what, QSqlError::ErrorType type) const;
    // After any call of libpq's on the session made outside the driver, by the thread that made
    // it: whether the session stands, and the transaction's first failure, as libpq tells them
    // now.
    void noteSession() const;

private:
    // Runs `sql` (a transaction's command); false with lastError set where it failed.
    bool command(const char* sql, const QString& what);

    void noteSession(const QSqlError& failure) const;

    PGconn* session_;
    // The session's state as last noted, read from any thread.
    mutable std::atomic<bool> connected_;
    // Written and read by the thread making the session's calls (AnswerWait orders them with
    // the window thread's).
    mutable QString lossWords_;
    mutable QSqlError transactionFailure_; // the first failure of the transaction under way
    mutable SessionStatements statements_;
};

Q_DECLARE_OPAQUE_POINTER(PGconn*)
Q_DECLARE_METATYPE(PGconn*)
