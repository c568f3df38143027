#include "db/server/ServerEngine.h"

#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseFiles.h"
#include "db/NameCollation.h"
#include "db/outside/OutsideFile.h"
#include "db/outside/SchemaCheck.h"
#include "db/Presence.h"
#include "db/SamePlace.h"
#include "db/TablesKept.h"
#include "db/server/AnswerHeard.h"
#include "db/server/AnswerWait.h"
#include "db/server/BoundedSession.h"
#include "db/server/ClientLibrary.h"
#include "db/server/DatabaseCopy.h"
#include "db/server/LongWork.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerDriver.h"
#include "db/server/ServerPresence.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerValues.h"
#include "db/SqliteEngine.h"
#include "db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

#include <sys/socket.h>

using namespace DatabaseFiles;

namespace {

// Who is told the schemas an open brought up to date (ServerEngine::setUpdateReport).
std::function<void(const QStringList&)>& updateReport()
{
    static std::function<void(const QStringList&)> report;
    return report;
}

// What is asked of a connection's catalogue once; per thread, as connections are.
QHash<QString, QHash<QString, QStringList>>& identities() // connection -> lower-case table -> identity
{
    thread_local QHash<QString, QHash<QString, QStringList>> all;
    return all;
}

Statements::Query catalogue(const QString& connectionName, const QString& sql, const QVariantList& values = {})
{
    return Statements::run(Statements::openConnection(connectionName), sql, values);
}

// A connection of its own to the server for one job (a backup, a compaction), so the
// component's connection and its statements stay as they are.
class ServerJob
{
public:
    ServerJob(const QString& path, int lockTimeoutMs, int answerBoundMs) : name_(newConnectionName("server-job"))
    {
        ServerConnection(Cliente::Servidor()).Open(name_, ServerConnection::SchemaFor(path), lockTimeoutMs, answerBoundMs);
    }
    ~ServerJob() { tearDownConnection(name_); }
    ServerJob(const ServerJob&) = delete;
    ServerJob& operator=(const ServerJob&) = delete;
    const QString& name() const { return name_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

// The libpq session behind a connection's driver (ServerDriver::handle).
PGconn* sessionOf(const QSqlDriver* driver);

// The request that stops the statement a session runs, made once per session (and thread).
std::shared_ptr<PGcancel> cancelRequestOf(PGconn* session)
{
    const ClientLibrary* pq = ClientLibrary::get();
    thread_local PGconn* known = nullptr;
    thread_local int knownProcess = 0;
    thread_local std::shared_ptr<PGcancel> request;
    const int process = pq->backendPID(session);
    if (session != known || process != knownProcess || !request) {
        request = std::shared_ptr<PGcancel>(pq->getCancel(session), [](PGcancel* made) {
            if (made)
                ClientLibrary::get()->freeCancel(made);
        });
        known = session;
        knownProcess = process;
    }
    return request;
}

// Whether the server process `process` still runs a statement (the one its session waits for),
// asked on a session of its own made with `options`. Every wait here is bounded: the server's
// first answer by a short connect_timeout, the session as the mark's reconnection is, the
// question by the answer bound.
AnswerDeadline::Liveness askWhetherWorking(const QByteArray& options, int process)
{
    const ClientLibrary* pq = ClientLibrary::get();
    // A server that does not even answer a new connection is silent: not waited for again.
    const int ping = ServerConnection::PingAt(options + QByteArrayLiteral(" connect_timeout='2'"));
    if (ping != PQPING_OK && ping != PQPING_REJECT)
        return AnswerDeadline::Liveness::NoAnswer;
    QString detail;
    bool timedOut = false;
    PGconn* asking = BoundedSession::connect(options, ServerConnection::ReconnectBudgetMs,
                                             ServerConnection::ReconnectSeconds * 1000, &detail, &timedOut);
    // Up, but it lets in no one more (its sessions all taken, shutting down): it works on.
    if (!asking)
        return AnswerDeadline::Liveness::Working;
    const QByteArray processText = QByteArray::number(process);
    const char* const values[] = {processText.constData()};
    PGresult* result = nullptr;
    BoundedSession::Wait waited = BoundedSession::Wait::Failed;
    if (pq->sendQueryParams(asking, "SELECT state FROM pg_stat_activity WHERE pid = $1", 1, nullptr, values, nullptr,
                            nullptr, 0))
        result = BoundedSession::answer(
            asking, BoundedSession::Clock::now() + std::chrono::milliseconds(ServerConnection::AnswerBoundMs), &waited);
    AnswerDeadline::Liveness liveness = AnswerDeadline::Liveness::NoAnswer;
    if (pq->resultStatus(result) == PGRES_TUPLES_OK)
        liveness = pq->ntuples(result) == 1 && qstrcmp(pq->getvalue(result, 0, 0), "active") == 0
                       ? AnswerDeadline::Liveness::Working
                       : AnswerDeadline::Liveness::NotWorking;
    pq->clear(result);
    pq->finish(asking);
    return liveness;
}

// The bound of work on `bytes` of data (ServerConnection::LongWorkBaseMs).
int longWorkBoundFor(qint64 bytes)
{
    const qint64 bound = ServerConnection::LongWorkBaseMs + bytes / ServerConnection::LongWorkBytesPerSecond * 1000;
    return int(std::min<qint64>(bound, std::numeric_limits<int>::max()));
}

// What libpq said when the connection's session was found lost.
QString lossWordsOf(const QSqlDriver* driver)
{
    const auto* own = dynamic_cast<const ServerDriver*>(driver);
    const QString words = own ? own->lossWords() : QString();
    return words.isEmpty() ? QStringLiteral("the session is closed") : words;
}

PGconn* sessionOf(const QSqlDriver* driver)
{
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // The driver names the type as libpq declares it (struct pg_conn), or by its typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

} // namespace

const DatabaseEngine& DatabaseEngine::server()
{
    static const ServerEngine engine;
    return engine;
}

QString ServerEngine::translate(const QString& sql)
{
    static const QRegularExpression lastRowid(QStringLiteral(R"(\blast_insert_rowid\s*\(\s*\))"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rowid(QStringLiteral(R"(\browid\b)"), QRegularExpression::CaseInsensitiveOption);
    // SQLite's own words are mapped in the statement's text, never inside a quoted value or name.
    QString plain;
    const auto mapPlain = [&](QString& out) {
        plain.replace(lastRowid, QStringLiteral("lastval()"));
        plain.replace(rowid, ServerSchema::RowKeyColumn);
        out += plain;
        plain.clear();
    };
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            out += c;
        } else if (quote == u'"') {
            if (c == u'"')
                quote = QChar();
            out += c.toLower();
        } else if (c == u'\'' || c == u'"') {
            mapPlain(out);
            quote = c;
            out += c;
        } else {
            plain += c;
        }
    }
    mapPlain(out);
    return out;
}

DatabaseError ServerEngine::postgresErrorFrom(const QSqlError& error, const QString& context)
{
    const QString state = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return DatabaseError(DatabaseError::RecordLocked,
                             QStringLiteral("The data is locked by another workstation: %1").arg(text));
    if (state == QLatin1String("23505"))
        return DatabaseError(DatabaseError::DuplicateKey,
                             QStringLiteral("The key is already present: %1").arg(text));
    // A counter at its end (the server's sequence, or the program's codes: the counters' trigger).
    if (state == QLatin1String("2200H"))
        return DatabaseError(DatabaseError::CounterAtEnd,
                             QStringLiteral("A counter of the server's data has reached its end: %1").arg(text));
    if (state == QLatin1String("53100"))
        return DatabaseError(DatabaseError::DiskFull, QStringLiteral("The server's disk is full: %1").arg(text));
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return DatabaseError(DatabaseError::ReadOnlyDatabase,
                             QStringLiteral("The data cannot be written on the server: %1").arg(text));
    if (state.startsWith(QLatin1String("XX00")))
        return DatabaseError(DatabaseError::DatabaseDamaged,
                             QStringLiteral("The server reports damaged data: %1 [%2]").arg(text, context.simplified()));
    // Refused while starting up: the server is there, and answers in a moment.
    if (state == QLatin1String("57P03"))
        return DatabaseError(DatabaseError::ServerNotReady,
                             QStringLiteral("The server is starting up or shutting down: %1").arg(text));
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
        || error.type() == QSqlError::ConnectionError)
        return DatabaseError(DatabaseError::ConnectionLost,
                             QStringLiteral("The connection to the server was lost: %1").arg(text));
    if (state == QLatin1String("28P01"))
        return DatabaseError(DatabaseError::ServerLoginRefused,
                             QStringLiteral("The server refused the password: %1").arg(text));
    if (state.startsWith(QLatin1String("28")))
        return DatabaseError(DatabaseError::ServerAddressRefused,
                             QStringLiteral("The server refused the login: %1").arg(text));
    return DatabaseError(DatabaseError::EngineError, QStringLiteral("%1 [%2]").arg(text, context.simplified()));
}

// --- Statements ------------------------------------------------------------------------------

// The mapped text and, where it names the collation of people's names, the server's collation
// of the connection's language.
QString ServerEngine::engineSql(const QSqlDatabase& db, const QString& sql) const
{
    QString text = translate(sql);
    if (text.contains(NameCollation::name())) {
        const QString language = Statements::nameCollationOf(db.connectionName());
        text.replace(NameCollation::name(), NameCollation::serverCollation(
                                                language.isEmpty() ? NameCollation::defaultLocale() : QLocale(language)));
    }
    return text;
}

// The driver would send these typed: sent as the file keeps them instead. A null value (a
// QString(), an invalid date as well) is Null, as on the file.
QVariant ServerEngine::bindable(const QVariant& value) const
{
    if (ServerValues::isNull(value))
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return int(value.toBool());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    case QMetaType::QChar:
        return QString(value.toChar());
    default:
        return value;
    }
}

// The server prepares only queries and changes: a statement without values (SET, CREATE,
// BEGIN, VACUUM ...) goes to it as it is.
bool ServerEngine::prepares(const QVariantList& values) const
{
    return !values.isEmpty();
}

void ServerEngine::readChange(QSqlQuery& query, const QSqlDatabase& db, const QString& sql,
                              Statements::ChangeResult& result) const
{
    if (!query.isSelect()) {
        result.rowsAffected = query.numRowsAffected();
        return;
    }
    // A change with RETURNING: one row per row changed.
    while (Statements::nextRow(query, db, sql)) {
        if (result.rowsAffected++ == 0)
            for (int i = 0; i < query.record().count(); ++i)
                result.returned << Statements::normalised(query.value(i));
    }
}

DatabaseError ServerEngine::errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context) const
{
    // A statement that failed without the server's own code: the connection itself is gone.
    if (error.nativeErrorCode().isEmpty() && !db.isOpen()) {
        switch (AnswerDeadline::givenUpInThisThread()) {
        case AnswerDeadline::GivenUp::Overrun:
            // Outside long work: an answer that kept arriving past the whole bound of one.
            if (LongWork::currentBoundMs() <= 0)
                return DatabaseError(DatabaseError::ServerBusy,
                                     QStringLiteral("The server's answer was still arriving after %1 min; the "
                                                    "connection was dropped [%2]")
                                         .arg(AnswerHeard::WholeBoundMs / 60000)
                                         .arg(context.simplified()));
            return DatabaseError(DatabaseError::ServerBusy,
                                 QStringLiteral("The server was still working past the job's bound of %1 min; the "
                                                "statement was stopped [%2]")
                                     .arg(LongWork::currentBoundMs() / 60000)
                                     .arg(context.simplified()));
        case AnswerDeadline::GivenUp::Silent:
            return DatabaseError(DatabaseError::ConnectionLost,
                                 QStringLiteral("The server did not answer within %1 s; the connection was dropped [%2]")
                                     .arg(ServerConnection::AnswerBoundOf(db.driver()) / 1000)
                                     .arg(context.simplified()));
        case AnswerDeadline::GivenUp::No:
            break;
        }
        // Qt refuses a statement on a closed connection without a word: libpq's, kept when the
        // session was found lost, tell why.
        const QString said = error.text().trimmed();
        return DatabaseError(DatabaseError::ConnectionLost,
                             QStringLiteral("The connection to the server was lost: %1")
                                 .arg(said.isEmpty() ? lossWordsOf(db.driver()) : said));
    }
    // A lock waited for past the bound: held by a session that is no workstation's (a table
    // locked whole by a database tool) is told as such, asked on the mark's session, since this
    // one may be in a transaction that failed.
    if (error.nativeErrorCode() == QLatin1String("55P03"))
        if (const QString holders = Presence::locksHeldOutsideFor(db.connectionName()); !holders.isEmpty())
            return DatabaseError(DatabaseError::LockHeldOutside,
                                 QStringLiteral("The data is locked by a session of the server that is no "
                                                "workstation's (%1): %2")
                                     .arg(holders, error.databaseText()));
    DatabaseError told = postgresErrorFrom(error, context);
    // Only a session that ended is lost: a failure the server told on a session that stands (a
    // protocol violation of a statement's values) is the statement's.
    if (told.Number() == DatabaseError::ConnectionLost && db.isOpen())
        return DatabaseError(DatabaseError::EngineError,
                             QStringLiteral("%1 [%2]").arg(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                                                           context.simplified()));
    return told;
}

// A session the server ended while it sat idle (a restart, a terminated session) has the
// ending waiting on its socket: read, it marks the session closed, so that it is made again
// before the statement instead of failing it. Reading an idle session never waits.
void ServerEngine::noticeEndedSession(const QSqlDatabase& db) const
{
    PGconn* session = sessionOf(db.driver());
    const ClientLibrary* pq = ClientLibrary::get();
    const auto* own = dynamic_cast<const ServerDriver*>(db.driver());
    if (!session || !pq || !own)
        return;
    // What happened to the session since its last statement (a copy's calls on it) is noted,
    // and so is what the reads below find.
    own->noteSession();
    const auto noted = qScopeGuard([own] { own->noteSession(); });
    if (pq->status(session) != CONNECTION_OK)
        return;
    // The program's mark on this server got no answer (a link gone silent, a server gone): the
    // session is not waited on for a statement's whole bound, but shut, so that it is made again
    // within the reconnect budget or the statement fails at once.
    if (Presence::unansweredFor(db.connectionName()) && pq->socket(session) >= 0)
        ::shutdown(pq->socket(session), SHUT_RDWR);
    // Idle, or past a query the driver has not yet told libpq it has finished reading (it
    // does so at its next statement): what has arrived is only taken into libpq's buffer.
    const PGTransactionStatusType state = pq->transactionStatus(session);
    if (state != PQTRANS_IDLE && state != PQTRANS_ACTIVE)
        return;
    // The ending's message, then the end of the stream: a few reads at most.
    for (int read = 0; read < 3 && pq->status(session) == CONNECTION_OK; ++read)
        if (pq->consumeInput(session) == 0)
            break;
}

AnswerDeadline ServerEngine::answerDeadline(const QSqlDriver* driver, int boundMs) const
{
    // A call made by an event let through while the window thread waits: the call aside first.
    AnswerWait::awaitCallAside();
    PGconn* session = sessionOf(driver);
    const ClientLibrary* pq = ClientLibrary::get();
    if (!session || !pq || pq->status(session) != CONNECTION_OK)
        return {};
    const int own = ServerConnection::AnswerBoundOf(driver);
    // A statement given up on is stopped on the server (its request made with the session's
    // keys, which outlive the session).
    std::function<void()> cancel = [request = cancelRequestOf(session)] {
        char detail[256];
        ClientLibrary::get()->cancel(request.get(), detail, sizeof detail);
    };
    AnswerDeadline::LongWait longWait;
    // Leaving and closing keep their short bound whatever the work.
    if (const int whole = LongWork::currentBoundMs(); whole > 0 && boundMs <= 0) {
        longWait.wholeBoundMs = whole;
        longWait.askServer = [options = ServerConnection::OptionsOf(driver), process = pq->backendPID(session)] {
            return askWhetherWorking(options, process);
        };
    }
    return AnswerDeadline(pq->socket(session), boundMs > 0 ? std::min(boundMs, own) : own, std::move(cancel),
                          std::move(longWait));
}

bool ServerEngine::roundTrip(const std::function<bool()>& call) const
{
    return AnswerWait::roundTrip(call);
}

bool ServerEngine::streamsRows() const
{
    return false;
}

// Work on the schema's tables takes about as long as writing them once: a disk writing
// LongWorkBytesPerSecond still finishes within the bound. Their size as the catalogue last
// counted it (tables and indexes), which no lock of another session holds up.
int ServerEngine::longWorkBoundMs(const QString& connectionName) const
{
    Statements::Query size = catalogue(
        connectionName, QStringLiteral("SELECT COALESCE(SUM(c.relpages::bigint), 0) * current_setting('block_size')::bigint "
                                       "FROM pg_class c WHERE c.relnamespace = current_schema()::regnamespace "
                                       "AND c.relkind IN ('r', 'i')"));
    const qint64 bytes = Statements::nextRow(size, connectionName, QStringLiteral("pg_class")) ? size.value(0).toLongLong() : 0;
    return longWorkBoundFor(bytes);
}

// The server's id of the transaction, which it keeps telling the fate of.
QString ServerEngine::commitMark(const QSqlDatabase& db) const
{
    Statements::Query id = Statements::run(db, QStringLiteral("SELECT txid_current()"));
    const QStringList ids = Statements::firstColumnTexts(id, db, QStringLiteral("txid_current"));
    return ids.value(0);
}

std::optional<bool> ServerEngine::committed(const QSqlDatabase& db, const QString& mark) const
{
    Statements::Query status = Statements::run(db, QStringLiteral("SELECT txid_status(?)"), {mark.toLongLong()});
    const QStringList answer = Statements::firstColumnTexts(status, db, QStringLiteral("txid_status"));
    const QString fate = answer.value(0);
    if (fate == QLatin1String("in progress"))
        return std::nullopt;
    // A transaction so old that the server no longer tells (null) has long been settled; it is
    // not done again either way.
    return fate != QLatin1String("aborted");
}

// A failed COMMIT ends the server's transaction itself.
bool ServerEngine::inTransaction(const QSqlDatabase&) const
{
    return false;
}

// A server locks only the rows written, each when it is written.
QString ServerEngine::beginWrite() const
{
    return QStringLiteral("BEGIN");
}

// The server's aggregates are made with its schema; one that is missing is a server set up by
// another version of the program.
void ServerEngine::addTextSum(const QString& connectionName, const char* name, Statements::TextToNumber) const
{
    Statements::Query found = catalogue(connectionName,
                                QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = lower(?) "
                                               "AND pronamespace = current_schema()::regnamespace"),
                                {QString::fromLatin1(name)});
    if (!Statements::nextRow(found, connectionName, QStringLiteral("pg_proc")))
        throw DatabaseError(DatabaseError::ServerNotSetUp,
                            QStringLiteral("The server has no aggregate %1.").arg(QLatin1String(name)));
}

// The server has the language's collation of its own, named in the text (engineSql).
bool ServerEngine::setNameCollation(const QString&, const QLocale&) const
{
    return true;
}

// --- The catalogue -----------------------------------------------------------------------------

QStringList ServerEngine::tables(const QString& connectionName) const
{
    Statements::Query q = catalogue(connectionName, QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                                           "ORDER BY tablename"));
    return Statements::firstColumnTexts(q, connectionName, QStringLiteral("tables"));
}

QList<TableColumn> ServerEngine::columns(const QString& connectionName, const QString& table) const
{
    Statements::Query q = catalogue(
        connectionName,
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "pg_get_expr(d.adbin, d.adrelid), COALESCE(a.attnum = ANY(i.indkey), false) "
                       "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid "
                       "AND d.adnum = a.attnum LEFT JOIN pg_index i ON i.indrelid = a.attrelid "
                       "AND i.indisprimary WHERE a.attrelid = to_regclass(quote_ident(lower(?))) "
                       "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {table});
    QList<TableColumn> result;
    while (Statements::nextRow(q, connectionName, table)) {
        TableColumn column = catalogueColumn(q);
        if (column.name == ServerSchema::RowKeyColumn)
            continue; // the server's own key, which no file has
        column.type = ServerSchema::fileColumnType(table, column.name, column.engineType);
        result << column;
    }
    q.finish();
    return result;
}

QStringList ServerEngine::rowIdentity(const QString& connectionName, const QString& table) const
{
    QHash<QString, QStringList>& known = identities()[connectionName];
    const QString key = table.toLower();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    Statements::Query q = catalogue(
        connectionName,
        QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                       "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary "
                       "AND i.indrelid = to_regclass(quote_ident(lower(?))) "
                       "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
        {table});
    const QStringList identity = Statements::firstColumnTexts(q, connectionName, table);
    // A table of a schema made before every table had a key stays without one until its owner
    // opens it (addMissingRowKeys): its rows cannot be written back, never by their address.
    identities()[connectionName].insert(key, identity);
    return identity;
}

// A write may change the key it was found by: the row's key comes back with it.
QString ServerEngine::returning(const QStringList& identity) const
{
    QStringList items;
    for (const QString& column : identity)
        items << Statements::quoted(column);
    return QStringLiteral(" RETURNING ") + items.join(QLatin1Char(','));
}

QString ServerEngine::hiddenColumn() const
{
    return ServerSchema::RowKeyColumn;
}

QStringList ServerEngine::addMissingRowKeys(const QString& connectionName) const
{
    const QStringList keyless = keylessTables(connectionName);
    addRowKeys(connectionName, keyless);
    return keyless;
}

QStringList ServerEngine::keylessTables(const QString& connectionName) const
{
    // Only the owner of a table may change it; the other logins find the keys once he has opened.
    Statements::Query q = catalogue(connectionName,
                            QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' "
                                           "AND c.relnamespace = current_schema()::regnamespace "
                                           "AND pg_has_role(c.relowner, 'USAGE') AND NOT EXISTS "
                                           "(SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary) "
                                           "ORDER BY 1"));
    return Statements::firstColumnTexts(q, connectionName, QStringLiteral("pg_class"));
}

void ServerEngine::addRowKeys(const QString& connectionName, const QStringList& keyless) const
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    for (const QString& table : keyless)
        Statements::execute(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                    .arg(Statements::quoted(table), ServerSchema::RowKeyDefinition));
    identities().remove(connectionName);
}

void ServerEngine::addLaterTables(const QString& connectionName) const
{
    runTogether(connectionName, laterTableStatements(connectionName));
}

void ServerEngine::addLaterColumns(const QString& connectionName) const
{
    runTogether(connectionName, laterColumnStatements(connectionName));
}

void ServerEngine::addLaterObjects(const QString& connectionName)
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    // The tables first: a table made here has its later columns already.
    for (const QString& statement : laterTableStatements(connectionName))
        Statements::execute(db, statement);
    for (const QString& statement : laterColumnStatements(connectionName))
        Statements::execute(db, statement);
}

QStringList ServerEngine::laterTableStatements(const QString& connectionName)
{
    QStringList missing;
    for (const QString& table : SchemaCheck::tablesMadeAtOpen())
        if (!Statements::hasTable(connectionName, table))
            missing << table;
    const bool analysis = hasAnalyseFunction(connectionName);
    if (missing.isEmpty() && analysis)
        return {};
    const QSqlDatabase db = Statements::openConnection(connectionName);
    // Only a login that may make tables in the schema (its owner's); the others use the data as
    // it is until he opens it.
    Statements::Query may = Statements::run(db, QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')"));
    const bool owner = Statements::nextRow(may, db, QStringLiteral("pg_namespace")) && may.value(0).toBool();
    may.finish();
    if (!owner)
        return {};
    // The texts are the program's own (data/schema/pulsoria.sql by the server's rule).
    QStringList statements;
    for (const QString& table : std::as_const(missing))
        statements << ServerSchema::tableStatements(table);
    if (!analysis)
        statements << ServerSchema::AnalyseFunction;
    return statements;
}

QStringList ServerEngine::laterColumnStatements(const QString& connectionName)
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    QStringList missing;
    for (const SchemaCheck::LaterColumn& later : SchemaCheck::columnsMadeAtOpen()) {
        if (!Statements::hasTable(connectionName, later.table))
            continue;
        // From the catalogue's rows alone, which take no lock of the table: a table another
        // session holds (the students' table during another's long work) does not hold up the open.
        Statements::Query present = Statements::run(
            db, QStringLiteral("SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass(quote_ident(lower(?))) "
                               "AND attname = lower(?) AND attnum > 0 AND NOT attisdropped"),
            {later.table, later.column});
        const bool there = Statements::nextRow(present, db, QStringLiteral("pg_attribute"));
        present.finish();
        if (there)
            continue;
        // Only the table's owner may change it; the other logins use it as it is until he opens.
        Statements::Query owned = Statements::run(
            db, QStringLiteral("SELECT pg_has_role(relowner, 'USAGE') FROM pg_class WHERE oid = to_regclass(quote_ident(lower(?)))"),
            {later.table});
        const bool owner = Statements::nextRow(owned, db, QStringLiteral("pg_class")) && owned.value(0).toBool();
        owned.finish();
        if (!owner)
            continue;
        try {
            // The texts are the program's own (data/schema/pulsoria.sql by the server's rule).
            missing << ServerSchema::addColumnStatement(later.table, later.column);
        } catch (const ServerSchema::SchemaRuleError& e) {
            throw DatabaseError(DatabaseError::EngineError, e.message);
        }
    }
    return missing;
}

void ServerEngine::runTogether(const QString& connectionName, const QStringList& statements)
{
    if (statements.isEmpty())
        return;
    const QSqlDatabase db = Statements::openConnection(connectionName);
    Statements::execute(db, QStringLiteral("BEGIN"));
    try {
        for (const QString& statement : statements)
            Statements::execute(db, statement);
        Statements::execute(db, QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        Statements::rollBackQuietly(db);
        throw;
    }
}

namespace {

// A counter of a table: its column and the sequence that gives its codes (as the server names it).
struct Counter
{
    QString column;
    QString sequence;
};

// The counters of a table (its integer key column, which the server's schema gives a sequence;
// not the server's own row key), read in one question.
QList<Counter> countersOf(const QString& connectionName, const QString& table)
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    Statements::Query q = Statements::run(
        db,
        QStringLiteral("SELECT attname, counter_sequence FROM (SELECT a.attname, "
                       "pg_get_serial_sequence(quote_ident(lower(?)), a.attname) AS counter_sequence FROM pg_attribute a "
                       "WHERE a.attrelid = to_regclass(quote_ident(lower(?))) AND a.attnum > 0 AND NOT a.attisdropped "
                       "AND a.attname <> ?) c WHERE counter_sequence IS NOT NULL ORDER BY attname"),
        {table, table, ServerSchema::RowKeyColumn});
    QList<Counter> counters;
    while (Statements::nextRow(q, db, table))
        counters.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    return counters;
}

// Where a sequence stands (ServerSchema::CounterPositionSql), read from the sequence itself; 0
// where this login may not read it.
qint64 positionOf(const QSqlDatabase& db, const QString& sequence)
{
    Statements::Query may = Statements::run(db, QStringLiteral("SELECT has_sequence_privilege(CAST(? AS regclass), 'SELECT')"),
                                            {sequence});
    const bool readable = Statements::nextRow(may, db, sequence) && may.value(0).toBool();
    may.finish();
    if (!readable)
        return 0;
    // The name as the catalogue quotes it (pg_get_serial_sequence).
    Statements::Query q =
        Statements::run(db, QStringLiteral("SELECT %1 FROM %2").arg(ServerSchema::CounterPositionSql, sequence));
    const qint64 position = Statements::nextRow(q, db, sequence) ? q.value(0).toLongLong() : 0;
    q.finish();
    return position;
}

} // namespace

qint64 ServerEngine::lastCode(const QString& connectionName, const QString& table) const
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    qint64 last = 0;
    for (const Counter& counter : countersOf(connectionName, table))
        last = std::max(last, positionOf(db, counter.sequence));
    return last;
}

void ServerEngine::continueCounters(const QString& connectionName, const QString& table, qint64 past) const
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    // Set for the code after, which it gives next: it stands where it stood, or further, and
    // never past its end (a counter there gives no more codes). A login that may set the
    // counter (its owner's: the setup, the import, the owner's restore) sets it past `past` too;
    // any other goes through the schema's function, under its owner's rights, which reads the
    // codes to go past itself (the workstations' login may only use the counters). A schema of
    // an earlier release not yet opened by its owner has no function, and there every login may
    // still set its counters.
    const bool function = hasOwnFunction(connectionName, QStringLiteral("pulsoria_counter_past"));
    for (const Counter& counter : countersOf(connectionName, table)) {
        Statements::Query may = Statements::run(
            db, QStringLiteral("SELECT has_sequence_privilege(CAST(? AS regclass), 'UPDATE')"), {counter.sequence});
        const bool sets = Statements::nextRow(may, db, counter.sequence) && may.value(0).toBool();
        may.finish();
        if (function && !sets) {
            Statements::run(db, QStringLiteral("SELECT pulsoria_counter_past(CAST(? AS regclass))"), {counter.sequence})
                .finish();
            continue;
        }
        // The column and table names are the catalogue's, quoted.
        const QString highest = QStringLiteral("(SELECT COALESCE(MAX(%1), 0) FROM %2 WHERE %1 <= %3)")
                                    .arg(Statements::quoted(counter.column), Statements::quoted(table))
                                    .arg(ServerSchema::CodeEnd);
        Statements::run(db,
                        QStringLiteral("SELECT setval(CAST(? AS regclass), LEAST(v + 1, m), v >= m) FROM (SELECT "
                                       "GREATEST(%1, ?, ?) AS v, (SELECT seqmax FROM pg_sequence "
                                       "WHERE seqrelid = CAST(? AS regclass)) AS m) AS w")
                            .arg(highest),
                        {counter.sequence, past, positionOf(db, counter.sequence), counter.sequence})
            .finish();
    }
}

void ServerEngine::updateOwnFunctions(const QString& connectionName)
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    // Only the schema's owner may make its functions or replace them; the others keep the ones
    // there until he opens.
    Statements::Query owned = Statements::run(
        db, QStringLiteral("SELECT pg_has_role(nspowner, 'USAGE') FROM pg_namespace WHERE oid = current_schema()::regnamespace"));
    const bool owner = Statements::nextRow(owned, db, QStringLiteral("pg_namespace")) && owned.value(0).toBool();
    owned.finish();
    if (!owner)
        return;
    // Each made with its rights: run by its owner, by the logins that use the schema where they
    // call it, by no other.
    for (const QString& function :
         {ServerSchema::CounterFunction, ServerSchema::CounterPastFunction, ServerSchema::AnalyseFunction})
        Statements::execute(db, function);
    // Every login but the owner uses the schema's counters only through them (nextval in the
    // counters' trigger, lastval after it): a grant of an earlier setup that lets one read or
    // set a sequence (setval back to a code already given) is taken back, on the sequences the
    // login owns.
    Statements::execute(
        db, QStringLiteral(
                "DO $trim$ DECLARE r record; BEGIN "
                "FOR r IN SELECT c.oid::pg_catalog.regclass AS counter, a.privilege_type AS what, "
                "CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) "
                "END AS whom FROM pg_catalog.pg_class c, pg_catalog.aclexplode(c.relacl) a "
                "WHERE c.relnamespace = pg_catalog.current_schema()::pg_catalog.regnamespace AND c.relkind = 'S' "
                "AND pg_catalog.pg_has_role(c.relowner, 'USAGE') AND a.grantee <> c.relowner "
                "AND a.privilege_type IN ('SELECT', 'UPDATE') LOOP "
                "EXECUTE pg_catalog.format('REVOKE %s ON SEQUENCE %s FROM %s', r.what, r.counter, r.whom); "
                "END LOOP; END $trim$"));
    // The transfer keys' table takes from the others no row but a check code.
    Statements::execute(db, ServerSchema::CheckCodesOnly);
    // And no counter gives, no key column keeps, a code the program cannot read.
    Statements::execute(db, ServerSchema::CounterBounds);
}

QStringList ServerEngine::schemasToUpdate(const QString& connectionName)
{
    // The schemas of the database that its login owns and that hold the program's tables (every
    // language the setup made, used or not), and of them those where anything of the above is
    // not yet this release's; read from the catalogue alone, in one question, so that the
    // everyday open asks no more.
    const QString sql = QStringLiteral(
        "SELECT n.nspname FROM pg_namespace n WHERE pg_has_role(n.nspowner, 'USAGE') "
        "AND EXISTS (SELECT FROM pg_class t WHERE t.relnamespace = n.oid AND t.relname = 'alumnos' AND t.relkind = 'r') "
        "AND EXISTS (SELECT FROM pg_proc p WHERE p.pronamespace = n.oid AND p.proname = 'pulsoria_counter') "
        "AND (EXISTS (SELECT FROM (VALUES ('pulsoria_counter', CAST(? AS text), false), "
        "('pulsoria_counter_past', CAST(? AS text), true), ('pulsoria_analyse', CAST(? AS text), true)) AS f(name, source, used) "
        "LEFT JOIN pg_proc p ON p.pronamespace = n.oid AND p.proname = f.name "
        "WHERE p.oid IS NULL OR p.prosrc <> f.source OR NOT p.prosecdef "
        "OR p.proconfig IS DISTINCT FROM ARRAY[format('search_path=%I, pg_temp', n.nspname)] "
        "OR p.proacl IS NULL OR EXISTS (SELECT FROM aclexplode(p.proacl) a WHERE a.grantee = 0) "
        "OR (f.used AND EXISTS (SELECT FROM aclexplode(n.nspacl) u WHERE u.privilege_type = 'USAGE' "
        "AND u.grantee <> 0 AND u.grantee <> n.nspowner AND NOT has_function_privilege(u.grantee, p.oid, 'EXECUTE')))) "
        "OR EXISTS (SELECT FROM pg_class c, aclexplode(c.relacl) a WHERE c.relnamespace = n.oid AND c.relkind = 'S' "
        "AND a.grantee <> c.relowner AND a.privilege_type IN ('SELECT', 'UPDATE')) "
        "OR EXISTS (SELECT FROM pg_class k WHERE k.relnamespace = n.oid AND k.relname = 'clave_traspaso' "
        "AND k.relkind = 'r' AND (NOT k.relrowsecurity OR NOT EXISTS (SELECT FROM pg_policy y "
        "WHERE y.polrelid = k.oid AND y.polname = 'pulsoria_check_codes'))) "
        "OR EXISTS (SELECT FROM pg_depend d JOIN pg_class s ON s.oid = d.objid JOIN pg_sequence q ON q.seqrelid = s.oid "
        "JOIN pg_class c ON c.oid = d.refobjid JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.refobjsubid "
        "WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.deptype = 'a' "
        "AND s.relkind = 'S' AND s.relnamespace = n.oid AND (q.seqmax > ? "
        // A counter at its end that a row's code no longer holds there (the owner deleted it).
        "OR CASE WHEN COALESCE(pg_sequence_last_value(s.oid), 0) >= ? THEN query_to_xml(format("
        "'SELECT EXISTS (SELECT FROM %I.%I WHERE %I >= %s) AS held', n.nspname, c.relname, a.attname, q.seqmax), "
        "false, true, '')::text NOT LIKE '%<held>true</held>%' ELSE false END "
        "OR NOT EXISTS (SELECT FROM pg_constraint b WHERE b.conrelid = c.oid "
        "AND b.conname = format('%s_%s_bound', c.relname, a.attname))))) "
        "ORDER BY 1");
    Statements::Query q = catalogue(connectionName, sql,
                                    {ServerSchema::counterFunctionSource(), ServerSchema::counterPastFunctionSource(),
                                     ServerSchema::analyseFunctionSource(), ServerSchema::CodeEnd, ServerSchema::CodeEnd});
    return Statements::firstColumnTexts(q, connectionName, QStringLiteral("pg_namespace"));
}

void ServerEngine::setUpdateReport(std::function<void(const QStringList& schemas)> report)
{
    updateReport() = std::move(report);
}

QStringList ServerEngine::updateEverySchema(const QString& connectionName)
{
    const QStringList schemas = schemasToUpdate(connectionName);
    if (schemas.isEmpty())
        return {};
    const QSqlDatabase db = Statements::openConnection(connectionName);
    // One transaction for them all: every language is this release's, or none is changed.
    Statements::execute(db, QStringLiteral("BEGIN"));
    try {
        for (const QString& schema : schemas) {
            Statements::execute(db, QStringLiteral("SET LOCAL search_path TO %1").arg(Statements::quoted(schema)));
            updateOwnFunctions(connectionName);
        }
        Statements::execute(db, QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        Statements::rollBackQuietly(db);
        throw;
    }
    return schemas;
}

void ServerEngine::forget(const QString& connectionName) const
{
    identities().remove(connectionName);
}

// --- The program's database --------------------------------------------------------------------

bool ServerEngine::clientServer() const
{
    return true;
}

// The language's schema is checked when it is opened (ServerNotSetUp and the connection's
// failures).
int ServerEngine::checkBeforeOpen(const QString&, QString* message) const
{
    if (message)
        message->clear();
    return 0;
}

void ServerEngine::open(Cliente& cliente, const QString& path, const QString& requiredTable) const
{
    const ServerConnection server(Cliente::Servidor());
    const QString schema = ServerConnection::SchemaFor(path);
    // Marked inside first: a program starting while another has the data alone stays out.
    std::shared_ptr<Presence> presence = ServerPresence::Enter(Cliente::Servidor(), schema);
    server.Open(cliente.connectionName_, schema, cliente.busyTimeoutMs_, cliente.answerBoundMs_);
    // Each step of the open asks whether a table is there: the server is asked once.
    const Statements::TablesKept tablesKept(cliente.connectionName_);
    bool ready = false;
    QStringList updated;
    try {
        ready = Statements::hasTable(cliente.connectionName_, requiredTable);
    } catch (...) {
        cliente.TancarBD();
        throw;
    }
    if (!ready) {
        cliente.TancarBD();
        throw DatabaseError(DatabaseError::ServerNotSetUp,
                            QStringLiteral("The server %1 holds no data in schema %2 (for %3); set it up "
                                           "with pulsoria --server-setup or --server-import.")
                                .arg(server.DisplayName(), schema, QFileInfo(path).fileName()));
    }
    try {
        // A schema of an earlier version gets its keys when its owner opens it (under another
        // login none is missing: only a table's owner changes it). Each key rewrites its table:
        // work that grows with the data, sized only when there is any (the everyday open asks
        // no more than which tables lack one), and shown meanwhile. Its failure (the server
        // still working past the work's bound, a table another workstation holds) is the
        // open's: nothing of the key being added is kept, and the next open goes on.
        const QStringList keyless = keylessTables(cliente.connectionName_);
        if (!keyless.isEmpty()) {
            Cliente::noticeUpdate(true);
            const auto shown = qScopeGuard([] { Cliente::noticeUpdate(false); });
            const LongWork rewrite(longWorkBoundMs(cliente.connectionName_));
            addRowKeys(cliente.connectionName_, keyless);
        }
        // And the tables a later release added (the students' marks) and the tables' analysis,
        // under the owner's login.
        addLaterTables(cliente.connectionName_);
        // And the columns a later release added to a table of an earlier one (the record kept
        // beside each student's mark).
        addLaterColumns(cliente.connectionName_);
        // The functions of this release that run with the owner's rights (the counters' trigger,
        // which never moves a counter back), no more rights on the counters for the others, the
        // transfer keys' guard and the counters' end: in every language's schema at once, used
        // or not, and said.
        updated = updateEverySchema(cliente.connectionName_);
    } catch (const DatabaseError& e) {
        cliente.TancarBD();
        // A table another workstation holds: the update waits for every other one to leave.
        if (e.Number() == DatabaseError::RecordLocked)
            throw DatabaseError(DatabaseError::ServerUpdateHeld,
                                QStringLiteral("The update of the server's data for this release met a table "
                                               "another workstation holds: %1")
                                    .arg(e.Description()));
        throw;
    } catch (...) {
        cliente.TancarBD();
        throw;
    }
    Statements::ensureNameCollation(cliente.connectionName_, cliente.nameLocale_);
    cliente.path_ = QFileInfo(path).absoluteFilePath();
    cliente.requiredTable_ = requiredTable;
    markLanguageFromName(QSqlDatabase::database(cliente.connectionName_, false), cliente.path_);
    cliente.presence_ = std::move(presence);
    Presence::guardWrites(cliente.connectionName_, cliente.presence_);
    Statements::setReconnect(cliente.connectionName_, [&cliente] { reconnect(cliente); });
    if (!updated.isEmpty() && updateReport())
        updateReport()(updated);
}

void ServerEngine::reconnect(Cliente& cliente)
{
    // The changes of an open transaction went with the session: nothing more of it may land.
    // The connection is made again once the transaction has ended (rolled back).
    if (cliente.transactionDepth_ > 0)
        throw DatabaseError(DatabaseError::ConnectionLost,
                            QStringLiteral("The connection to the server was lost during a transaction; "
                                           "its changes were not kept."));
    const QString& name = cliente.connectionName_;
    const ServerConnection server(Cliente::Servidor());
    // A server restarting is back within seconds: tries, the first at once, for a few seconds in
    // all, each connection bounded by what is left of them, however many addresses the server's
    // name has, so no window waits on a server that is not there. A refusal is told at once, not
    // tried again by these tries (when a refused login is sent again: BoundedSession::connect).
    using Clock = std::chrono::steady_clock;
    const int budgetMs = cliente.reconnectBudgetMs_ > 0 ? cliente.reconnectBudgetMs_ : ServerConnection::ReconnectBudgetMs;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(budgetMs);
    DatabaseError failure(DatabaseError::ConnectionLost, QStringLiteral("The connection to the server was lost."));
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                break;
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(250 * attempt)));
        }
        tearDownConnection(name);
        try {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            server.Open(name, ServerConnection::SchemaFor(cliente.path_), cliente.busyTimeoutMs_, cliente.answerBoundMs_,
                        int(std::max<qint64>(1, left)));
        } catch (const DatabaseError& e) {
            // A server that said it is starting up (or in recovery) is told so whatever a later try
            // met: a try timed out meanwhile does not make it unreachable.
            if (e.Number() == DatabaseError::ServerNotReady)
                failure = e;
            else if (e.Number() != DatabaseError::ServerUnreachable)
                throw;
            else if (failure.Number() != DatabaseError::ServerNotReady)
                failure = DatabaseError(DatabaseError::ConnectionLost,
                                        QStringLiteral("The connection to the server was lost and cannot be made "
                                                       "again: %1")
                                            .arg(e.Description()));
            if (Clock::now() >= until)
                break;
            continue;
        }
        try {
            Statements::ensureNameCollation(name, cliente.nameLocale_);
            // The mark of being inside went with the server's sessions: taken again before
            // anything is written, or the connection stays closed.
            if (cliente.presence_)
                cliente.presence_->retakeBeforeWrite();
        } catch (...) {
            Statements::forget(name);
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            try {
                throw;
            } catch (const DatabaseError& e) {
                // The server went again before the mark could be taken.
                if (e.Number() == DatabaseError::ServerUnreachable)
                    throw DatabaseError(DatabaseError::ConnectionLost, e.Description());
                throw;
            }
        }
        return;
    }
    throw failure;
}

// A server keeps no freed row in its dumps.
int ServerEngine::executeErasing(Cliente& cliente, const QString& sql, const QVariantList& values) const
{
    return cliente.Execute(sql, values);
}

bool ServerEngine::compact(Cliente& cliente, const QString& targetPath) const
{
    const ServerJob server(cliente.path_, cliente.busyTimeoutMs_, cliente.answerBoundMs_);
    // The server's upkeep of every table, or a copy of every row: work that grows with the data.
    const LongWork work(longWorkBoundMs(server.name()));
    if (samePlace(cliente.path_, targetPath)) {
        // The server keeps its files itself: its space and statistics are brought up to date
        // where the login may (a table's owner, the database's owner, a superuser); where it
        // may nowhere, the server's autovacuum does the same on its own, and the caller says so.
        Statements::Query owned = Statements::run(
            server.db(), QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                        "AND (pg_has_role(tableowner, 'USAGE') OR pg_has_role((SELECT datdba "
                                        "FROM pg_database WHERE datname = current_database()), 'USAGE')) "
                                        "ORDER BY 1"));
        QStringList tables;
        while (Statements::nextRow(owned, server.db(), QStringLiteral("pg_tables")))
            tables << owned.value(0).toString();
        owned.finish();
        for (const QString& table : std::as_const(tables))
            Statements::execute(server.db(), QStringLiteral("VACUUM (ANALYZE) %1").arg(Statements::quoted(table)));
        return !tables.isEmpty();
    }
    // Another target receives an SQLite file of this program: backups keep their format.
    const QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (!folderUsable(targetFolder))
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));
    QTemporaryFile temporary(targetFolder + QStringLiteral("/.pulsoria-XXXXXX.tmp"));
    if (!temporary.open())
        throw DatabaseError(DatabaseError::InvalidPath, invalidPathMessage(targetFolder));
    temporary.close();
    Cliente::CreateDatabase(temporary.fileName(), fileSchemaStatements());
    {
        ScopedConnection file(temporary.fileName(), "rw");
        if (!file.isOpen())
            throw SqliteEngine::errorFrom(file.error(), temporary.fileName());
        // One snapshot of every table, whatever other workstations save meanwhile.
        Statements::execute(server.db(), QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        Statements::execute(file.db(), QStringLiteral("BEGIN"));
        try {
            DatabaseCopy::copyOutOfServer(sessionOf(server.db().driver()), server.name(), file.db().connectionName());
            Statements::execute(file.db(), QStringLiteral("COMMIT"));
        } catch (...) {
            QSqlQuery(file.db()).exec(QStringLiteral("ROLLBACK"));
            Statements::rollBackQuietly(server.db());
            throw;
        }
        Statements::execute(server.db(), QStringLiteral("COMMIT"));
        Statements::forget(file.db().connectionName());
    }
    publishCopy(temporary, targetPath, cliente.requiredTable_);
    return true;
}

qint64 ServerEngine::freeBytes(const Cliente&) const
{
    return -1; // the server's disk is the server's to tell (53100 on a write)
}

namespace {

// Whether the backup on `copyConnection` holds a row of the transfer keys' table that the server
// takes from this login only as a check code (ServerSchema::CheckCodesOnly): the table's policy
// binds it (any login but the table's owner, where its owner has made the policy) and a row of
// the copy is no check code by the policy's own test. A copy's table without Centro is an
// earlier version's, every row of it a key. Only read: the restore asks it before a row is
// written.
bool copyHoldsKeysNotForThisLogin(const QString& copyConnection, const QString& serverConnection)
{
    QString table;
    for (const QString& name : Statements::tables(copyConnection))
        if (name.compare(QLatin1String("CLAVE_TRASPASO"), Qt::CaseInsensitive) == 0)
            table = name;
    if (table.isEmpty())
        return false;
    const QSqlDatabase server = Statements::openConnection(serverConnection);
    {
        const QString bound = QStringLiteral(
            "SELECT pg_catalog.row_security_active(k) FROM (SELECT pg_catalog.to_regclass("
            "pg_catalog.format('%I.clave_traspaso', pg_catalog.current_schema())) AS k) AS keys WHERE k IS NOT NULL");
        Statements::Query asked = Statements::run(server, bound);
        const bool binds = Statements::nextRow(asked, server, bound) && asked.value(0).toBool();
        asked.finish();
        if (!binds)
            return false;
    }
    bool withKind = false;
    for (const TableColumn& column : Statements::columns(copyConnection, table))
        withKind = withKind || column.name.compare(QLatin1String("Centro"), Qt::CaseInsensitive) == 0;
    const QSqlDatabase copy = Statements::openConnection(copyConnection);
    // The table's name is the copy's own, checked equal to the program's above.
    const QString read = QStringLiteral("SELECT Secreto, %1 FROM %2")
                             .arg(withKind ? QStringLiteral("Centro") : QStringLiteral("NULL"), Statements::quoted(table));
    const QString test = QStringLiteral("SELECT COALESCE((%1), false) FROM (SELECT CAST(? AS pg_catalog.bytea) AS secreto, "
                                        "CAST(? AS pg_catalog.int8) AS centro) AS candidate")
                             .arg(ServerSchema::checkCodeRule());
    Statements::Query rows = Statements::run(copy, read);
    while (Statements::nextRow(rows, copy, table)) {
        Statements::Query answer =
            Statements::run(server, test, {Statements::normalised(rows.value(0)), Statements::normalised(rows.value(1))});
        const bool checkCode = Statements::nextRow(answer, server, QStringLiteral("CLAVE_TRASPASO")) && answer.value(0).toBool();
        answer.finish();
        if (!checkCode) {
            rows.finish();
            return true;
        }
    }
    rows.finish();
    return false;
}

} // namespace

// Every table's rows replaced in one transaction, with nobody else inside: no workstation
// meets half a restore or saves a result into rows about to be replaced. A backup holding a row
// of the transfer keys' table that the server would refuse from this login halfway (a key an
// earlier version kept there, or one put into the file) is refused before a row is written: it
// is the owner's to restore.
void ServerEngine::restore(Cliente& cliente, const OutsideFile::CheckedCopy& source, const QString&) const
{
    const ExclusiveUse alone = cliente.TakeExclusiveUse();
    if (copyHoldsKeysNotForThisLogin(source.connectionName(), cliente.connectionName_))
        throw DatabaseError(DatabaseError::KeysForTheOwner,
                            QStringLiteral("'%1' holds transfer keys, which only the server's owner login may restore.")
                                .arg(QDir::toNativeSeparators(source.file())));
    // Every row deleted and the copy's written: work that grows with both.
    const LongWork work(std::max(longWorkBoundMs(cliente.connectionName_), longWorkBoundFor(source.size())));
    try {
        Transaction replace(cliente);
        DatabaseCopy::emptyTables(cliente.connectionName_);
        DatabaseCopy::copyRows(source.connectionName(), cliente.connectionName_);
        replace.Commit();
    } catch (const DatabaseError& e) {
        if (e.Number() == DatabaseError::RecordLocked)
            throw DatabaseError(DatabaseError::DatabaseInUse,
                                QStringLiteral("The database is in use by another workstation."));
        throw;
    }
    // Planned for the rows there are now from the next statement on, not after the server's
    // autovacuum a minute later.
    analyseTables(cliente, {});
}

// The server's own autovacuum keeps the planner's statistics.
bool ServerEngine::optimize(Cliente&) const
{
    return true;
}

void ServerEngine::analyseAll(Cliente& cliente) const
{
    const QSqlDatabase db = Statements::openConnection(cliente.connectionName_);
    for (const QString& table : tables(cliente.connectionName_))
        Statements::execute(db, QStringLiteral("ANALYZE %1").arg(Statements::quoted(table)));
}

// Only the tables' owner may analyse them: the schema's function does it under his rights for
// any login (ServerSchema::AnalyseFunction). A schema made before it, not yet opened by its owner
// since, is left to the server's autovacuum, which analyses a changed table within a minute or
// so.
bool ServerEngine::analyseTables(Cliente& cliente, const QStringList& tables) const
{
    try {
        if (!hasAnalyseFunction(cliente.connectionName_))
            return false;
        QStringList names;
        for (const QString& table : tables)
            names << table.toLower();
        const QSqlDatabase db = Statements::openConnection(cliente.connectionName_);
        // An array made by the server of the names, each bound on its own; NULL for every table.
        QString array = QStringLiteral("CAST(? AS text[])");
        QVariantList named{QVariant()};
        if (!names.isEmpty()) {
            array = QStringLiteral("ARRAY[%1]").arg(
                QStringList(names.size(), QStringLiteral("CAST(? AS text)")).join(QStringLiteral(", ")));
            named.clear();
            for (const QString& name : names)
                named << name;
        }
        Statements::Query analysed =
            Statements::run(db, QStringLiteral("SELECT pulsoria_analyse(%1)").arg(array), named);
        analysed.finish();
        return true;
    } catch (const DatabaseError& e) {
        // Another analysis or upkeep of a table under way (the server's own), or a server busy:
        // the statistics stay as they were.
        if (e.Number() == DatabaseError::RecordLocked || e.Number() == DatabaseError::ServerBusy)
            return false;
        throw;
    }
}

bool ServerEngine::hasAnalyseFunction(const QString& connectionName)
{
    return hasOwnFunction(connectionName, QStringLiteral("pulsoria_analyse"));
}

bool ServerEngine::hasOwnFunction(const QString& connectionName, const QString& name)
{
    Statements::Query found = catalogue(connectionName,
                                        QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = ? "
                                                       "AND pronamespace = current_schema()::regnamespace"),
                                        {name});
    const bool there = Statements::nextRow(found, connectionName, QStringLiteral("pg_proc"));
    found.finish();
    return there;
}

// Every connection of a server reads its current statistics.
bool ServerEngine::readStatistics(Cliente&) const
{
    return true;
}
