/*
 * Puts an already connected libpq session behind Qt's SQL driver interface. The transaction
 * commands go through command(), which sends the text, takes the answer and hands it to settle();
 * settle() builds the error, if any, and has noteSession() record how the session stands. isOpen()
 * reads only that record, so a loss shows after the next noting call, not at the moment it
 * happens.
 */
#include "db/server/ServerDriver.h"

#include "db/server/ArrivingAnswer.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerResult.h"

#include <QSqlError>

// A null or unconnected session gives a driver that is closed from the start. Qt's own open flag
// stays unset until open() is called.
ServerDriver::ServerDriver(PGconn* session)
    : session_(session), connected_(session && pq().status(session) == CONNECTION_OK)
{
}

ServerDriver::~ServerDriver()
{
    close();
}

// The arguments are ignored, since the login was made before the driver existed; only Qt's flags
// are set here.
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
    // The destructor calls this again after an explicit close; the null pointer keeps the session
    // from being finished twice.
    if (session_) {
        pq().finish(session_);
        session_ = nullptr;
        statements_.letAllGo();
    }
    connected_.store(false);
    setOpen(false);
    setOpenError(false);
}

// As libpq told after the last call: a session the server ended, or one shut by an answer's
// bound, is closed from the call that found it so.
bool ServerDriver::isOpen() const
{
    return connected_.load();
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

// Text that already starts and ends with a quote passes unchanged, so quoting twice does no harm:
// a"b becomes "a""b", which then stays as it is.
QString ServerDriver::escapeIdentifier(const QString& identifier, IdentifierType) const
{
    if (identifier.isEmpty() || (identifier.startsWith(u'"') && identifier.endsWith(u'"')))
        return identifier;
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Without a result the error carries no SQLSTATE. ServerEngine::errorFrom relies on that: an empty
// code on a closed connection is what it treats as a lost session.
QSqlError ServerDriver::errorOf(const QString& what, QSqlError::ErrorType type, const PGresult* result) const
{
    QString said = result ? QString::fromUtf8(pq().resultErrorMessage(result)).trimmed() : QString();
    if (said.isEmpty() && !lossWords_.isEmpty() && !isOpen())
        said = lossWords_;
    if (said.isEmpty())
        said = session_ ? QString::fromUtf8(pq().errorMessage(session_)).trimmed() : QStringLiteral("no session");
    const char* code = result ? pq().resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(what, said, type, code ? QString::fromLatin1(code) : QString());
}

QString ServerDriver::lossWords() const
{
    return isOpen() ? QString() : lossWords_;
}

// A null answer counts as a failure, because libpq gives it the status PGRES_FATAL_ERROR. COMMIT
// in a failed transaction comes back as PGRES_COMMAND_OK, so only its command tag tells that
// nothing was kept.
QSqlError ServerDriver::settle(const PGresult* answer, bool commit, const QString& what, QSqlError::ErrorType type) const
{
    const ExecStatusType status = pq().resultStatus(answer);
    QSqlError failure;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        failure = errorOf(what, type, answer);
    else if (commit && qstrcmp(pq().cmdStatus(const_cast<PGresult*>(answer)), "ROLLBACK") == 0)
        failure = transactionFailure_.isValid()
                      ? QSqlError(what, transactionFailure_.databaseText(), type, transactionFailure_.nativeErrorCode())
                      : QSqlError(what, QStringLiteral("The transaction had failed; the server rolled it back"), type,
                                  QStringLiteral("25P02"));
    // Must come after the failure is built: with the transaction ended, noteSession() clears
    // transactionFailure_, which the COMMIT case reads.
    noteSession(failure);
    return failure;
}

void ServerDriver::noteSession() const
{
    noteSession(QSqlError());
}

// If an insert fails with 23505 and the next statement with 25P02, 23505 stays recorded and is
// what a later COMMIT reports.
void ServerDriver::noteSession(const QSqlError& failure) const
{
    const bool connected = session_ && pq().status(session_) == CONNECTION_OK;
    // Taken only on the change from connected to lost, so later calls on the dead session cannot
    // replace the first explanation.
    if (!connected && session_ && connected_.load())
        lossWords_ = QString::fromUtf8(pq().errorMessage(session_)).trimmed();
    connected_.store(connected);
    // Inside a transaction that failed, every statement fails until it ends: the first failure
    // is the one that tells why.
    if (!connected || pq().transactionStatus(session_) != PQTRANS_INERROR)
        transactionFailure_ = QSqlError();
    else if (!transactionFailure_.isValid())
        transactionFailure_ = failure;
}

bool ServerDriver::command(const char* sql, const QString& what)
{
    if (!isOpen()) {
        setLastError(errorOf(what, QSqlError::ConnectionError, nullptr));
        return false;
    }
    PGresult* result = pq().sendQuery(session_, sql) ? ArrivingAnswer::last(session_) : nullptr;
    // ROLLBACK is not passed as a commit, since its own tag is rightly ROLLBACK.
    const QSqlError failure = settle(result, qstrcmp(sql, "COMMIT") == 0, what, QSqlError::TransactionError);
    if (failure.isValid())
        setLastError(failure);
    pq().clear(result);
    return !failure.isValid();
}
