#pragma once

#include "db/DatabaseError.h"

#include <QSqlDatabase>
#include <QString>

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
    // path and lock waits bounded by `lockTimeoutMs`. Throws ServerUnreachable (no answer),
    // ServerLoginRefused (the server answered but refused the user, password or database) or
    // ServerAddressUnusable (an address libpq cannot use), ServerDriverMissing (no Qt driver) or
    // AddressError() for an invalid address; the description names the server, never the password.
    QSqlDatabase Open(const QString& connectionName, const QString& schema, int lockTimeoutMs) const;

    // The address as libpq's key=value text, with the program's defaults (connection time limit,
    // application_name naming the program and the workstation), for a connection of libpq's own.
    QByteArray Options() const { return options_.toUtf8(); }
    // The error for a connection that failed with libpq's `detail`: ServerLoginRefused,
    // ServerUnreachable or ServerAddressUnusable, as Open throws them.
    DatabaseError ConnectionFailure(const QString& detail) const;

private:
    QString uri_;
    QString options_; // the address as libpq's key=value text, with the program's defaults
    QString displayName_;
    QString problem_;
    int fault_ = DatabaseError::EngineError; // the number AddressError() carries
};
