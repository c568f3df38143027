#include "db/SqliteSupport.h"

#include "db/NameCollation.h"
#include "db/Presence.h"
#include "db/SqlDialect.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

// What is kept per connection between statements. Connections belong to the thread that
// opened them, and so does this: each thread keeps its own (a worker's Cliente beside the
// program's).
struct ConnectionCache
{
    QHash<QString, QSqlQuery> statements;
    QHash<QString, QStringList> columns; // by lower-case table name
    QSet<QByteArray> textSums;           // aggregates added by ensureTextSum
    QString nameCollation;               // the locale of the registered name collation
};

void textSumStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* sum = static_cast<qint64*>(sqlite3_aggregate_context(context, sizeof(qint64)));
    if (!sum || sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return;
    const auto toNumber = reinterpret_cast<SqliteSupport::TextToNumber>(sqlite3_user_data(context));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int bytes = sqlite3_value_bytes(arguments[0]);
    // Stored times are short and ASCII: widened on the stack, without an allocation per row.
    char16_t wide[32];
    bool ascii = bytes <= int(std::size(wide));
    for (int i = 0; ascii && i < bytes; ++i) {
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
        wide[i] = char16_t(text[i]);
    }
    *sum += ascii ? toNumber(QStringView(wide, bytes)) : toNumber(QString::fromUtf8(text, bytes));
}

void textSumFinal(sqlite3_context* context)
{
    auto* sum = static_cast<qint64*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? *sum : 0);
}

// SQLite hands both texts as UTF-16 (the collation is registered so): compared in place.
int compareNames(void* collator, int bytesA, const void* a, int bytesB, const void* b)
{
    return static_cast<const QCollator*>(collator)->compare(
        QStringView(static_cast<const char16_t*>(a), bytesA / 2),
        QStringView(static_cast<const char16_t*>(b), bytesB / 2));
}

void deleteCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

// A bound on the prepared statements kept per connection; texts are the program's own, so this
// is only a guard.
constexpr int MaxStatements = 256;

QHash<QString, ConnectionCache>& caches()
{
    thread_local QHash<QString, ConnectionCache> all;
    return all;
}

} // namespace

namespace SqliteSupport {

QSqlDatabase openConnection(const QString& connectionName)
{
    if (!connectionName.isEmpty() && QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
    }
    throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("The database is not open."));
}

namespace {

// A write the system refused for want of room (a full disk, a quota, a file-size limit) reaches
// the engine as a plain write error when nothing at all could be written: told as a full disk.
DatabaseError failureOn(const QSqlDatabase& db, const QSqlError& error, const QString& context)
{
    constexpr int sqliteIoError = 10;
    if ((error.nativeErrorCode().toInt() & 0xff) == sqliteIoError) {
        if (sqlite3* handle = engineHandle(db)) {
            const int cause = sqlite3_system_errno(handle);
            if (cause == ENOSPC || cause == EFBIG || cause == EDQUOT)
                return DatabaseError(DatabaseError::DiskFull,
                                     QStringLiteral("The disk is full: %1").arg(error.databaseText()));
            if (cause != 0)
                return DatabaseError(DatabaseError::DiskIoError,
                                     QStringLiteral("The disk failed: %1 (%2) [%3]")
                                         .arg(error.databaseText(), QString::fromLocal8Bit(std::strerror(cause)),
                                              context.simplified()));
        }
    }
    return errorFrom(error, context);
}

} // namespace

sqlite3* engineHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.isValid() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

bool inTransaction(const QSqlDatabase& db)
{
    sqlite3* handle = engineHandle(db);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

namespace {

// The SQL text as the connection's engine runs it: the dialect's mapping and, on the server,
// the collation of people's names in the connection's language.
QString engineSql(const QSqlDatabase& db, SqlDialect::Engine engine, const QString& sql)
{
    QString text = SqlDialect::translate(engine, sql);
    if (engine == SqlDialect::Engine::Postgres && text.contains(NameCollation::name())) {
        const QString language = caches().value(db.connectionName()).nameCollation;
        text.replace(NameCollation::name(), NameCollation::serverCollation(
                                                language.isEmpty() ? NameCollation::defaultLocale() : QLocale(language)));
    }
    return text;
}

} // namespace

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    const SqlDialect::Engine engine = SqlDialect::engineOf(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The server prepares only queries and changes: a statement without values (SET, CREATE,
    // BEGIN, VACUUM ...) goes to it as it is.
    if (engine == SqlDialect::Engine::Postgres && values.isEmpty()) {
        if (!query.exec(engineSql(db, engine, sql)))
            throw errorFrom(db, query.lastError(), sql);
        return query;
    }
    if (!query.prepare(engineSql(db, engine, sql)))
        throw errorFrom(db, query.lastError(), sql);
    for (const QVariant& value : values)
        query.addBindValue(SqlDialect::bindable(engine, value));
    if (!query.exec())
        throw errorFrom(db, query.lastError(), sql);
    return query;
}

namespace {

// The statement of that SQL text on the named connection, prepared at its first use.
QSqlQuery& preparedStatement(const QString& connectionName, const QString& sql)
{
    const QSqlDatabase db = openConnection(connectionName);
    ConnectionCache& cache = caches()[connectionName];
    auto it = cache.statements.find(sql);
    if (it == cache.statements.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(engineSql(db, SqlDialect::engineOf(db), sql)))
            throw errorFrom(db, query.lastError(), sql);
        if (cache.statements.size() >= MaxStatements)
            cache.statements.clear();
        it = cache.statements.insert(sql, query);
    }
    return *it;
}

} // namespace

namespace {

void bindAll(QSqlQuery& query, SqlDialect::Engine engine, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, SqlDialect::bindable(engine, values.at(i)));
}

} // namespace

QSqlQuery& runQuery(const QString& connectionName, const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = preparedStatement(connectionName, sql);
    const QSqlDatabase db = openConnection(connectionName);
    bindAll(query, SqlDialect::engineOf(db), values);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        throw errorFrom(db, error, sql);
    }
    return query;
}

namespace {

// After a step that gave no row: the end of the rows, or the engine's failure raised.
void raiseFailedStep(const QSqlQuery& query, const QSqlDatabase& db, const QString& context)
{
    const QSqlError error = query.lastError();
    if (error.isValid() && error.type() != QSqlError::NoError)
        throw errorFrom(db, error, context);
}

} // namespace

bool nextRow(QSqlQuery& query, const QSqlDatabase& db, const QString& context)
{
    if (query.next())
        return true;
    raiseFailedStep(query, db, context);
    return false;
}

bool nextRow(QSqlQuery& query, const QString& connectionName, const QString& context)
{
    if (query.next())
        return true;
    raiseFailedStep(query, openConnection(connectionName), context);
    return false;
}

ChangeResult runChange(const QString& connectionName, const QString& sql, const QVariantList& values)
{
    // A program that lost its mark on the database takes it again, or writes nothing.
    Presence::beforeWrite(connectionName);
    QSqlQuery& query = preparedStatement(connectionName, sql);
    const QSqlDatabase db = openConnection(connectionName);
    const SqlDialect::Engine engine = SqlDialect::engineOf(db);
    bindAll(query, engine, values);
    const bool ok = query.exec();
    ChangeResult result;
    if (ok) {
        if (engine == SqlDialect::Engine::Sqlite) {
            result.rowsAffected = query.numRowsAffected();
            result.lastInsertId = query.lastInsertId().toLongLong();
        } else if (query.isSelect()) { // a change with RETURNING: one row per row changed
            try {
                while (nextRow(query, db, sql)) {
                    if (result.rowsAffected++ == 0)
                        for (int i = 0; i < query.record().count(); ++i)
                            result.returned << normalised(query.value(i));
                }
            } catch (const DatabaseError&) {
                query.finish();
                throw;
            }
        } else {
            result.rowsAffected = query.numRowsAffected();
        }
    }
    const QSqlError error = query.lastError();
    query.finish();
    if (!ok)
        throw errorFrom(db, error, sql);
    return result;
}

QStringList tableColumns(const QString& connectionName, const QString& table)
{
    const QString key = table.toLower();
    ConnectionCache& cache = caches()[connectionName];
    if (const auto it = cache.columns.constFind(key); it != cache.columns.constEnd())
        return *it;
    QStringList columns;
    for (const SqlDialect::Column& column : SqlDialect::columns(connectionName, table))
        columns << column.name;
    // A table that does not exist (yet) is asked again next time.
    if (!columns.isEmpty())
        cache.columns.insert(key, columns);
    return columns;
}

void ensureTextSum(const QString& connectionName, const char* name, TextToNumber toNumber)
{
    ConnectionCache& cache = caches()[connectionName];
    if (cache.textSums.contains(name))
        return;
    if (SqlDialect::engineOf(connectionName) == SqlDialect::Engine::Postgres) {
        // The server's aggregates are made with its schema; one that is missing is a server
        // set up by another version of the program.
        QSqlQuery found = run(openConnection(connectionName),
                              QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = lower(?) "
                                             "AND pronamespace = current_schema()::regnamespace"),
                              {QString::fromLatin1(name)});
        if (!nextRow(found, connectionName, QStringLiteral("pg_proc")))
            throw DatabaseError(DatabaseError::ServerNotSetUp,
                                QStringLiteral("The server has no aggregate %1.").arg(QLatin1String(name)));
        cache.textSums.insert(name);
        return;
    }
    sqlite3* db = engineHandle(openConnection(connectionName));
    if (!db)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    // Adding a function expires the connection's prepared statements: once per connection.
    const int added = sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                 reinterpret_cast<void*>(toNumber), nullptr, textSumStep,
                                                 textSumFinal, nullptr);
    if (added != SQLITE_OK)
        throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errmsg(db)));
    cache.textSums.insert(name);
}

void ensureNameCollation(const QString& connectionName, const QLocale& locale)
{
    ConnectionCache& cache = caches()[connectionName];
    if (cache.nameCollation == locale.name())
        return;
    // The server has the language's collation of its own (engineSql names it).
    if (SqlDialect::engineOf(connectionName) == SqlDialect::Engine::Postgres) {
        // Statements prepared with the former language's collation are prepared again.
        cache.statements.removeIf([](const auto& statement) { return statement.key().contains(NameCollation::name()); });
        cache.nameCollation = locale.name();
        return;
    }
    sqlite3* db = engineHandle(openConnection(connectionName));
    if (!db)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    // One collator per connection: a connection, and so its collator, stays on one thread.
    auto* collator = new QCollator(locale);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    const QByteArray name = NameCollation::name().toLatin1();
    const int added = sqlite3_create_collation_v2(db, name.constData(), SQLITE_UTF16, collator,
                                                  compareNames, deleteCollator);
    if (added != SQLITE_OK) {
        // Only a failed registration leaves the collator to its owner.
        delete collator;
        throw DatabaseError(DatabaseError::EngineError, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    cache.nameCollation = locale.name();
}

void forget(const QString& connectionName)
{
    caches().remove(connectionName);
    SqlDialect::forget(connectionName);
}

DatabaseError errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context)
{
    if (SqlDialect::engineOf(db) == SqlDialect::Engine::Sqlite)
        return failureOn(db, error, context);
    // A statement that failed without the server's own code: the connection itself is gone.
    if (error.nativeErrorCode().isEmpty() && !db.isOpen())
        return DatabaseError(DatabaseError::ServerUnreachable,
                             QStringLiteral("The connection to the server was lost: %1").arg(error.text()));
    return SqlDialect::postgresErrorFrom(error, context);
}

DatabaseError errorFrom(const QSqlError& error, const QString& context)
{
    // The driver reports SQLite's result code; the low byte is the primary code.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    constexpr int sqliteBusy = 5, sqliteLocked = 6, sqliteReadOnly = 8, sqliteInterrupt = 9, sqliteIoError = 10,
                  sqliteCorrupt = 11, sqliteFull = 13, sqliteConstraint = 19, sqliteNotADatabase = 26;
    if (code == sqliteBusy || code == sqliteLocked)
        return DatabaseError(DatabaseError::RecordLocked,
                             QStringLiteral("The data is locked by another workstation: %1").arg(text));
    if (code == sqliteFull)
        return DatabaseError(DatabaseError::DiskFull, QStringLiteral("The disk is full: %1").arg(text));
    if (code == sqliteReadOnly)
        return DatabaseError(DatabaseError::ReadOnlyDatabase,
                             QStringLiteral("The database cannot be written: %1").arg(text));
    // Only the bound of work on a file from outside stops a statement (OutsideFile::WorkLimit).
    if (code == sqliteInterrupt)
        return DatabaseError(DatabaseError::NotThisProgramsDatabase,
                             QStringLiteral("Reading the file took more work than its size allows: %1 [%2]")
                                 .arg(text, context.simplified()));
    if (code == sqliteIoError)
        return DatabaseError(DatabaseError::DiskIoError,
                             QStringLiteral("The disk failed: %1 [%2]").arg(text, context.simplified()));
    if (code == sqliteCorrupt || code == sqliteNotADatabase)
        return DatabaseError(DatabaseError::DatabaseDamaged,
                             QStringLiteral("The database file is damaged: %1 [%2]").arg(text, context.simplified()));
    if (code == sqliteConstraint
        && (text.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)))
        return DatabaseError(DatabaseError::DuplicateKey,
                             QStringLiteral("The key is already present: %1").arg(text));
    return DatabaseError(DatabaseError::EngineError,
                         QStringLiteral("%1 [%2]").arg(text, context.simplified()));
}

QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace SqliteSupport
