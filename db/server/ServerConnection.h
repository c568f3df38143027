#pragma once

#include "db/DatabaseError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>

#include <functional>

struct pg_conn; // libpq's session (PGconn)

// The PostgreSQL server named by the settings key SERVIDOR: a libpq connection URI (or
// key=value string) without a password, such as postgresql://pulsoria@aula-server/pulsoria.
// The password comes from libpq's own password file (~/.pgpass or PGPASSFILE); sslmode and
// every other libpq parameter work as the URI gives them.
//
// One database of the server holds the data of every language, each in its own schema named
// after the language's file ("Pulsoria.MDB" -> pulsoria, "CATALA.MDB" -> catala): one URI, one
// set of rights and one server backup serve the whole school.
class ServerConnection
{
public:
    // How long the program waits on a server. A server that does not answer in time is given up
    // on (the connection lost), so no window waits on it for long; the address may set libpq's
    // own limits (connect_timeout, keepalives, tcp_user_timeout) otherwise.
    //
    // One answer of the server on the program's connections (AnswerDeadline); a statement waiting
    // for another workstation's lock gives up sooner (lock_timeout).
    static constexpr int AnswerBoundMs = 15000;
    // One answer on the owner's setup and import, which fill whole tables in one transaction.
    static constexpr int SetupAnswerBoundMs = 10 * 60 * 1000;
    // A statement of work whose time grows with the data (LongWork: the new school year, a
    // compaction, the purge, a restore, a backup, the owner's schema update) waits while the
    // server says it still works on it, up to LongWorkBaseMs plus a second for every
    // LongWorkBytesPerSecond of the schema's tables (a disk writing that slowly still finishes).
    static constexpr int LongWorkBaseMs = 10 * 60 * 1000;
    static constexpr qint64 LongWorkBytesPerSecond = 1024 * 1024;
    // A connection made again after the server ended it: every attempt together, however many
    // addresses the server's name has; an address that has not let the program in within
    // ReconnectSeconds is left for the next one.
    static constexpr int ReconnectBudgetMs = 4000;
    static constexpr int ReconnectSeconds = 2;

    explicit ServerConnection(const QString& uri);

    // False for a text libpq cannot read, or one that holds a password, or where libpq is not
    // installed; Problem() says why in English for standard error (without the password), and
    // AddressError() is the error to throw: ServerAddressPassword, ServerAddressUnusable or
    // ServerClientMissing, each with its own sentence for the user.
    bool IsValid() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }
    DatabaseError AddressError() const { return DatabaseError(fault_, problem_); }
    // How the server is named to people: host (or socket folder), port when given, database.
    QString DisplayName() const { return displayName_; }

    // The schema of the language whose database file is `path` (only the file name counts).
    static QString SchemaFor(const QString& path);

    // Opens a connection under `connectionName` with the schema's tables first in its search
    // path, lock waits bounded by `lockTimeoutMs` and every wait for an answer by `answerBoundMs`
    // (DatabaseEngine::answerDeadline; 0 is AnswerBoundMs), connecting within `budgetMs` in all
    // (0: the address's connect_timeout), however many addresses the server's name has. Throws
    // as Connect does (ServerUnreachable, a refusal of a server that answers by its cause,
    // ServerAddressUnusable, AddressError() for an invalid address; the description names the
    // server, never the password), and ServerNotReady for a session the server ended at once.
    // The connection is the session Connect makes, under the program's driver (ServerDriver):
    // one login on the server, a refusal told by its code (when a refused login is sent again:
    // BoundedSession::connect).
    QSqlDatabase Open(const QString& connectionName, const QString& schema, int lockTimeoutMs,
                      int answerBoundMs = AnswerBoundMs, int budgetMs = 0) const;

    // A session of libpq's own (BoundedSession::connect, `stop` looked at between its steps)
    // within `budgetMs` in all, each address but the last given at most ReconnectSeconds to let
    // it in; throws as Open does. A refusal of the server is told by the code of that first
    // refusal and not tried again by this call; which refusals a later call meets without
    // sending anything, and for how long, is BoundedSession::connect's rule. A connection that
    // got no word of the server is tried once more where a ping then finds the server accepting
    // connections. Every session starts with the program's settings above any default of the
    // database or the login's role (the connection's options, and the one an option cannot
    // carry asked in its first round trip, within AnswerBoundMs: ServerUnreachable otherwise).
    pg_conn* Connect(int budgetMs, const std::function<bool()>& stop = {}) const;
    // The address's own bound on making a connection: its connect_timeout (2 at least, as libpq
    // takes it), or the program's default where it sets none or one of 0 or less (which libpq
    // takes as none).
    int ConnectSeconds() const { return connectSeconds_; }

    // How long a connection this class opened waits for one answer (the answerBoundMs it was
    // opened with), from its driver.
    static int AnswerBoundOf(const QSqlDriver* driver);
    // The address a connection this class opened was made with (Options), from its driver: for a
    // session of its own on the same server.
    static QByteArray OptionsOf(const QSqlDriver* driver);

    // The address as libpq's key=value text, with the program's defaults (connection time limit,
    // keepalives, application_name naming the program and the workstation) and the settings
    // every session of the program starts with (its options, after the address's own; texts in
    // UTF-8), for a connection of libpq's own; `connectSeconds` above 0 bounds the connection
    // instead.
    QByteArray Options(int connectSeconds = 0) const;
    // Whether the server accepts connections now (libpq's PQping: PQPING_OK, PQPING_REJECT for
    // a server starting up or shutting down, PQPING_NO_RESPONSE, PQPING_NO_ATTEMPT). It sends no
    // password: the server's asking for one tells that it is up, and a wrong stored password
    // costs no failed login.
    int Ping(int connectSeconds = 0) const;
    // The same for libpq's key=value `options` (Options, OptionsOf).
    static int PingAt(const QByteArray& options);
    // The error for a connection that failed with libpq's `detail` while the server answered
    // `ping` after it, as Open throws them: ServerUnreachable, ServerAddressUnusable, or a
    // server that answers refusing it, by the code of its refusal (libpq's verbose message):
    // ServerFull (no connection slot left), ServerNotReady (starting up or shutting down),
    // ServerDatabaseMissing, ServerLoginRefused (the password refused), ServerDirectoryRefused
    // (a directory refused the login: the password, or the directory unreachable),
    // ServerAddressRefused (any other refusal of the login: no connection from this address for
    // that user, a role that may not log in), ServerRefused (any other refusal, and a refusal
    // that tells no code).
    DatabaseError ConnectionFailure(const QString& detail, int ping) const;

private:
    // The session of Connect, before its first question.
    pg_conn* connectSession(int budgetMs, const std::function<bool()>& stop) const;
    // A refusal of a server that accepts connections (ConnectionFailure with PQPING_OK).
    DatabaseError refusal(const QString& detail) const;

    QString uri_;
    QString options_; // the address as libpq's key=value text, with the program's defaults
    QString displayName_;
    QString problem_;
    int fault_ = DatabaseError::EngineError; // the number AddressError() carries
    int connectSeconds_ = 0;
};
