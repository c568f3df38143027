#include "db/server/ServerDriver.h"

#include "db/server/ArrivingAnswer.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerResult.h"

#include <QSqlError>

ServerDriver::ServerDriver(PGconn* session) : session_(session) {}

ServerDriver::~ServerDriver()
{
    close();
}

bool ServerDriver::open(const QString&, const QString&, const QString&, const QString&, int, const QString&)
{
    if (!isOpen()) {
        setLastError(errorOf(QStringLiteral("The server's session is not connected"), QSqlError::ConnectionError,
                             nullptr));
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void ServerDriver::close()
{
    if (session_) {
        pq().finish(session_);
        session_ = nullptr;
        statements_.letAllGo();
    }
    setOpen(false);
    setOpenError(false);
}

// As libpq tells it: a session the server ended, or one shut by an answer's bound, is closed.
bool ServerDriver::isOpen() const
{
    return session_ && pq().status(session_) == CONNECTION_OK;
}

bool ServerDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
        return true;
    default:
        return false;
    }
}

QSqlResult* ServerDriver::createResult() const
{
    return new ServerResult(this);
}

QVariant ServerDriver::handle() const
{
    return QVariant::fromValue(session_);
}

bool ServerDriver::beginTransaction()
{
    return command("BEGIN", QStringLiteral("Could not begin transaction"));
}

bool ServerDriver::commitTransaction()
{
    return command("COMMIT", QStringLiteral("Could not commit transaction"));
}

bool ServerDriver::rollbackTransaction()
{
    return command("ROLLBACK", QStringLiteral("Could not roll back transaction"));
}

QString ServerDriver::escapeIdentifier(const QString& identifier, IdentifierType) const
{
    if (identifier.isEmpty() || (identifier.startsWith(u'"') && identifier.endsWith(u'"')))
        return identifier;
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QSqlError ServerDriver::errorOf(const QString& what, QSqlError::ErrorType type, const PGresult* result) const
{
    QString said = result ? QString::fromUtf8(pq().resultErrorMessage(result)).trimmed() : QString();
    if (said.isEmpty())
        said = session_ ? QString::fromUtf8(pq().errorMessage(session_)).trimmed() : QStringLiteral("no session");
    const char* code = result ? pq().resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(what, said, type, code ? QString::fromLatin1(code) : QString());
}

bool ServerDriver::command(const char* sql, const QString& what)
{
    if (!isOpen()) {
        setLastError(errorOf(what, QSqlError::ConnectionError, nullptr));
        return false;
    }
    PGresult* result = pq().sendQuery(session_, sql) ? ArrivingAnswer::last(session_) : nullptr;
    // A COMMIT of a transaction that had failed is its rollback.
    const bool done = pq().resultStatus(result) == PGRES_COMMAND_OK
                      && !(qstrcmp(sql, "COMMIT") == 0 && qstrcmp(pq().cmdStatus(result), "ROLLBACK") == 0);
    if (!done)
        setLastError(errorOf(what, QSqlError::TransactionError, result));
    pq().clear(result);
    return done;
}
