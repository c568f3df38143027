#include "db/Statements.h"

#include "db/DatabaseEngine.h"
#include "db/NameCollation.h"
#include "db/Presence.h"
#include "db/TablesKept.h"
#include "db/server/AnswerWait.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

namespace {

// What is kept per connection between statements. Connections belong to the thread that
// opened them, and so does this: each thread keeps its own (a worker's Cliente beside the
// program's).
struct ConnectionCache
{
    // Shared with the caller that holds one (KeptQuery): let go here, it goes with that caller.
    QHash<QString, std::shared_ptr<Statements::KeptStatement>> statements;
    QHash<QString, QStringList> columns; // by lower-case table name
    QSet<QByteArray> textSums;           // aggregates added by ensureTextSum
    QString nameCollation;               // the locale of the registered name collation
    std::optional<QStringList> tables;   // while a TablesKept lives
};

// A bound on the prepared statements kept per connection; texts are the program's own, so this
// is only a guard.
constexpr int MaxStatements = 256;

QHash<QString, ConnectionCache>& caches()
{
    thread_local QHash<QString, ConnectionCache> all;
    return all;
}

QHash<QString, std::function<void()>>& reconnectors()
{
    thread_local QHash<QString, std::function<void()>> all;
    return all;
}

// How many TablesKept live per connection.
QHash<QString, int>& tablesKept()
{
    thread_local QHash<QString, int> all;
    return all;
}

// A definition run on a connection whose tables are kept: they are asked again.
void noticeDefinition(const QString& connectionName, const QString& sql)
{
    if (!tablesKept().contains(connectionName))
        return;
    const QString statement = sql.trimmed();
    for (const QLatin1String word : {QLatin1String("CREATE"), QLatin1String("ALTER"), QLatin1String("DROP")})
        if (statement.startsWith(word, Qt::CaseInsensitive))
            if (const auto it = caches().find(connectionName); it != caches().end())
                it->tables.reset();
}


} // namespace

namespace Statements {

struct KeptStatement
{
    QSqlQuery query;
    bool inUse = false; // held by a caller (KeptQuery): handed to no other
};

QSqlDatabase openConnection(const QString& connectionName)
{
    // Called by an event let through while the window thread waits on the server: the
    // connection serves the call aside first (a session serves one call at a time).
    AnswerWait::awaitCallAside();
    if (!connectionName.isEmpty() && QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            DatabaseEngine::of(db).noticeEndedSession(db);
        if (db.isOpen())
            return db;
    }
    if (const auto it = reconnectors().constFind(connectionName); it != reconnectors().constEnd()) {
        const std::function<void()> reconnect = *it;
        reconnect(); // throws when the connection cannot be made again
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
    }
    throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("The database is not open."));
}

void setReconnect(const QString& connectionName, std::function<void()> reconnect)
{
    if (reconnect)
        reconnectors().insert(connectionName, std::move(reconnect));
    else
        reconnectors().remove(connectionName);
}

void beforeWrite(const QString& connectionName)
{
    try {
        Presence::beforeWrite(connectionName);
    } catch (const DatabaseError& e) {
        // The mark went with a server session that ended, and no server answers to take it again.
        if (e.Number() == DatabaseError::ServerUnreachable)
            throw DatabaseError(DatabaseError::ConnectionLost, e.Description());
        throw;
    }
}

bool inTransaction(const QSqlDatabase& db)
{
    return DatabaseEngine::of(db).inTransaction(db);
}

Query::Query(QSqlQuery query) : query_(std::move(query)) {}

Query::Query(Query&& other) noexcept : query_(std::exchange(other.query_, std::nullopt)) {}

Query& Query::operator=(Query&& other) noexcept
{
    if (this != &other) {
        release();
        query_ = std::exchange(other.query_, std::nullopt);
    }
    return *this;
}

Query::~Query()
{
    release();
}

void Query::release()
{
    if (!query_)
        return;
    // The last reference to the statement: the driver lets it go now, within the bound.
    const QSqlDriver* driver = query_->driver();
    const AnswerDeadline deadline = DatabaseEngine::of(driver).answerDeadline(driver);
    query_.reset();
}

void Query::finish()
{
    if (query_)
        Statements::finish(*query_);
}

Query::operator QSqlQuery() &&
{
    if (!query_ || DatabaseEngine::of(query_->driver()).clientServer())
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("A server's statement cannot be read outside its bound."));
    QSqlQuery query = std::move(*query_);
    query_.reset();
    return query;
}

namespace {

// Executes `sql` on `query`, prepared with every value bound in order where the engine prepares
// it; each step of a statement taken whole is one of the engine's round trips. Throws
// DatabaseError on failure.
void executeBound(QSqlQuery& query, const DatabaseEngine& engine, const QSqlDatabase& db, const QString& sql,
                  const QVariantList& values, bool whole)
{
    const auto step = [&](const std::function<bool()>& call) { return whole ? engine.roundTrip(call) : call(); };
    const QString text = engine.engineSql(db, sql);
    bool done = false;
    if (!engine.prepares(values)) {
        done = step([&] { return query.exec(text); });
    } else {
        if (!step([&] { return query.prepare(text); }))
            throw errorFrom(db, query.lastError(), sql);
        for (const QVariant& value : values)
            query.addBindValue(engine.bindable(value));
        done = step([&] { return query.exec(); });
    }
    if (!done)
        throw errorFrom(db, query.lastError(), sql);
}

} // namespace

Query run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    noticeDefinition(db.connectionName(), sql);
    const DatabaseEngine& engine = DatabaseEngine::of(db);
    const AnswerDeadline deadline = engine.answerDeadline(db.driver());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    executeBound(query, engine, db, sql, values, false);
    return Query(std::move(query));
}

void execute(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    noticeDefinition(db.connectionName(), sql);
    const DatabaseEngine& engine = DatabaseEngine::of(db);
    const AnswerDeadline deadline = engine.answerDeadline(db.driver());
    QSqlQuery query(db);
    // Taken whole as it comes: nothing of it is left to wait for afterwards.
    query.setForwardOnly(engine.streamsRows());
    executeBound(query, engine, db, sql, values, true);
}

void rollBackQuietly(const QSqlDatabase& db)
{
    try {
        execute(db, QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError&) {
    }
}

namespace {

// The statement of that SQL text on the open connection `db`, held for the caller: the one the
// connection keeps, prepared at its first use, or, while another caller holds that one, a
// statement of this caller's own. (openConnection, which may make the connection again and drop
// its statements, comes first.)
KeptQuery preparedStatement(const QSqlDatabase& db, const QString& sql)
{
    const QString connectionName = db.connectionName();
    if (const auto kept = caches()[connectionName].statements.value(sql); kept && !kept->inUse) {
        kept->inUse = true;
        return KeptQuery(kept);
    }
    const DatabaseEngine& engine = DatabaseEngine::of(db);
    auto made = std::make_shared<KeptStatement>();
    made->inUse = true;
    {
        const AnswerDeadline deadline = engine.answerDeadline(db.driver());
        made->query = QSqlQuery(db);
        // A server's statement takes its rows whole in the round trip of its execution, so no
        // later step waits on the server and the wait can keep the windows alive.
        made->query.setForwardOnly(engine.streamsRows());
        const QString text = engine.engineSql(db, sql);
        if (!engine.roundTrip([&] { return made->query.prepare(text); }))
            throw errorFrom(db, made->query.lastError(), sql);
    }
    // Looked up again: calls made while the preparing waited may have changed the connection's
    // statements (and every connection's table). One kept meanwhile for the same text stays
    // the kept one; this one is the caller's own.
    ConnectionCache& cache = caches()[connectionName];
    if (!cache.statements.contains(sql)) {
        if (cache.statements.size() >= MaxStatements)
            cache.statements.clear();
        cache.statements.insert(sql, made);
    }
    return KeptQuery(made);
}

void bindAll(QSqlQuery& query, const DatabaseEngine& engine, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, engine.bindable(values.at(i)));
}

// After a step that gave no row: the end of the rows, or the engine's failure raised.
void raiseFailedStep(const QSqlQuery& query, const QSqlDatabase& db, const QString& context)
{
    const QSqlError error = query.lastError();
    if (error.isValid() && error.type() != QSqlError::NoError)
        throw errorFrom(db, error, context);
}

} // namespace

KeptQuery::KeptQuery(std::shared_ptr<KeptStatement> statement) : statement_(std::move(statement)) {}

KeptQuery::KeptQuery(KeptQuery&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

KeptQuery::~KeptQuery()
{
    if (!statement_)
        return;
    QSqlQuery& query = statement_->query;
    // Within the bound: the rest of its rows let go, and, where it was its last holder (the
    // connection let it go meanwhile), the statement itself. An engine that took the rows whole
    // (a server's) lets them go, and the statement, without a word to the server.
    const DatabaseEngine& engine = DatabaseEngine::of(query.driver());
    const AnswerDeadline deadline = engine.streamsRows() ? engine.answerDeadline(query.driver()) : AnswerDeadline();
    query.finish();
    statement_->inUse = false;
    statement_.reset();
}

QSqlQuery& KeptQuery::rows()
{
    return statement_->query;
}

KeptQuery runQuery(const QString& connectionName, const QString& sql, const QVariantList& values)
{
    const QSqlDatabase db = openConnection(connectionName);
    KeptQuery kept = preparedStatement(db, sql);
    QSqlQuery& query = kept.rows();
    const DatabaseEngine& engine = DatabaseEngine::of(db);
    bindAll(query, engine, values);
    const AnswerDeadline deadline = engine.answerDeadline(db.driver());
    if (!engine.roundTrip([&] { return query.exec(); }))
        throw errorFrom(db, query.lastError(), sql);
    return kept;
}

namespace {

// The bound on the wait for a query's next row: none for a statement that took its rows whole.
AnswerDeadline rowDeadline(const QSqlQuery& query)
{
    return query.isForwardOnly() ? DatabaseEngine::of(query.driver()).answerDeadline(query.driver()) : AnswerDeadline();
}

} // namespace

bool nextRow(QSqlQuery& query, const QSqlDatabase& db, const QString& context)
{
    const AnswerDeadline deadline = rowDeadline(query);
    if (query.next())
        return true;
    raiseFailedStep(query, db, context);
    return false;
}

bool nextRow(QSqlQuery& query, const QString& connectionName, const QString& context)
{
    const AnswerDeadline deadline = rowDeadline(query);
    if (query.next())
        return true;
    // The connection as it is: never made again while its statement is being read.
    raiseFailedStep(query, QSqlDatabase::database(connectionName, false), context);
    return false;
}

bool nextRow(Query& query, const QSqlDatabase& db, const QString& context)
{
    return nextRow(query.rows(), db, context);
}

bool nextRow(Query& query, const QString& connectionName, const QString& context)
{
    return nextRow(query.rows(), connectionName, context);
}

void finish(QSqlQuery& query)
{
    const AnswerDeadline deadline = DatabaseEngine::of(query.driver()).answerDeadline(query.driver());
    query.finish();
}

QStringList firstColumnTexts(QSqlQuery& query, const QSqlDatabase& db, const QString& context)
{
    QStringList values;
    while (nextRow(query, db, context))
        values << query.value(0).toString();
    finish(query);
    return values;
}

QStringList firstColumnTexts(QSqlQuery& query, const QString& connectionName, const QString& context)
{
    QStringList values;
    while (nextRow(query, connectionName, context))
        values << query.value(0).toString();
    finish(query);
    return values;
}

QStringList firstColumnTexts(Query& query, const QSqlDatabase& db, const QString& context)
{
    return firstColumnTexts(query.rows(), db, context);
}

QStringList firstColumnTexts(Query& query, const QString& connectionName, const QString& context)
{
    return firstColumnTexts(query.rows(), connectionName, context);
}

ChangeResult runChange(const QString& connectionName, const QString& sql, const QVariantList& values)
{
    const QSqlDatabase db = openConnection(connectionName);
    // A program that lost its mark on the database takes it again, or writes nothing.
    beforeWrite(connectionName);
    KeptQuery kept = preparedStatement(db, sql);
    QSqlQuery& query = kept.rows();
    const DatabaseEngine& engine = DatabaseEngine::of(db);
    bindAll(query, engine, values);
    const AnswerDeadline deadline = engine.answerDeadline(db.driver());
    if (!engine.roundTrip([&] { return query.exec(); }))
        throw errorFrom(db, query.lastError(), sql);
    ChangeResult result;
    engine.readChange(query, db, sql, result);
    return result;
}

// (The engine's calls below may make a lost connection again, which drops its cache: the cache
// is looked up afresh after them.)
QStringList tableColumns(const QString& connectionName, const QString& table)
{
    const QString key = table.toLower();
    if (const auto it = caches()[connectionName].columns.constFind(key); it != caches()[connectionName].columns.constEnd())
        return *it;
    QStringList names;
    for (const TableColumn& column : columns(connectionName, table))
        names << column.name;
    // A table that does not exist (yet) is asked again next time.
    if (!names.isEmpty())
        caches()[connectionName].columns.insert(key, names);
    return names;
}

QStringList tables(const QString& connectionName)
{
    if (!tablesKept().contains(connectionName))
        return DatabaseEngine::of(connectionName).tables(connectionName);
    if (const auto it = caches().constFind(connectionName); it != caches().constEnd() && it->tables)
        return *it->tables;
    const QStringList names = DatabaseEngine::of(connectionName).tables(connectionName);
    // Looked up again: asking may have made the connection again, which drops its cache.
    caches()[connectionName].tables = names;
    return names;
}

TablesKept::TablesKept(const QString& connectionName) : connectionName_(connectionName)
{
    ++tablesKept()[connectionName_];
}

TablesKept::~TablesKept()
{
    if (--tablesKept()[connectionName_] > 0)
        return;
    tablesKept().remove(connectionName_);
    if (const auto it = caches().find(connectionName_); it != caches().end())
        it->tables.reset();
}

bool hasTable(const QString& connectionName, const QString& table)
{
    const QStringList names = tables(connectionName);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
        return name.compare(table, Qt::CaseInsensitive) == 0;
    });
}

QList<TableColumn> columns(const QString& connectionName, const QString& table)
{
    return DatabaseEngine::of(connectionName).columns(connectionName, table);
}

void ensureTextSum(const QString& connectionName, const char* name, TextToNumber toNumber)
{
    if (caches()[connectionName].textSums.contains(name))
        return;
    DatabaseEngine::of(connectionName).addTextSum(connectionName, name, toNumber);
    caches()[connectionName].textSums.insert(name);
}

void ensureNameCollation(const QString& connectionName, const QLocale& locale)
{
    if (caches()[connectionName].nameCollation == locale.name())
        return;
    const bool prepareAgain = DatabaseEngine::of(connectionName).setNameCollation(connectionName, locale);
    ConnectionCache& cache = caches()[connectionName];
    // Statements prepared with the former language's collation are prepared again where the
    // collation is named in their text (on a server, their new text is prepared anew).
    if (prepareAgain) {
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        const AnswerDeadline deadline = DatabaseEngine::of(db).answerDeadline(db.driver());
        cache.statements.removeIf([](const auto& statement) { return statement.key().contains(NameCollation::name()); });
    }
    cache.nameCollation = locale.name();
}

QString nameCollationOf(const QString& connectionName)
{
    return caches().value(connectionName).nameCollation;
}

void forget(const QString& connectionName)
{
    {
        // Its statements are let go (a server's session keeps what it prepared until it ends).
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        const AnswerDeadline deadline = DatabaseEngine::of(db).answerDeadline(db.driver());
        caches().remove(connectionName);
    }
    // The connection may be gone already: neither engine keeps anything of the name.
    DatabaseEngine::file().forget(connectionName);
    DatabaseEngine::server().forget(connectionName);
}

DatabaseError errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context)
{
    return DatabaseEngine::of(db).errorFrom(db, error, context);
}

QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace Statements
