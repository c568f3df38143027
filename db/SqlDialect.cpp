/*
 * Lets SQL written for SQLite run on a PostgreSQL server too, and reads either engine's catalogue
 * into one common form. engineOf picks the engine from the connection's driver name, and the other
 * functions branch on its answer; for SQLite, translate and bindable hand back what they were
 * given. Key columns found by rowIdentity are kept per thread and connection name, the only state
 * here. addMissingRowKeys empties that store after altering tables, and forget drops it, so both
 * must run on the thread that uses the connection.
 */
#include "db/SqlDialect.h"

#include "db/ServerSchema.h"
#include "db/SqliteSupport.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

namespace {

// What is asked of a connection's catalogue once; per thread, as connections are.
struct CatalogueCache
{
    QHash<QString, QStringList> identities; // by lower-case table name
};

// Gives the calling thread's own map, so no lock is needed; an entry made on one thread is neither
// seen nor removed by another.
QHash<QString, CatalogueCache>& caches()
{
    thread_local QHash<QString, CatalogueCache> all;
    return all;
}

QSqlQuery catalogue(const QString& connectionName, const QString& sql, const QVariantList& values = {})
{
    return SqliteSupport::run(SqliteSupport::openConnection(connectionName), sql, values);
}

} // namespace

namespace SqlDialect {

Engine engineOf(const QSqlDatabase& db)
{
    // Whatever is not QPSQL counts as SQLite, also an invalid connection, whose driver name is
    // empty.
    return db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite;
}

Engine engineOf(const QString& connectionName)
{
    // With false the lookup does not open a closed connection; only its driver name is wanted.
    return engineOf(QSqlDatabase::database(connectionName, false));
}

// Walks the text once, gathering what lies outside quotes in `plain` and copying quoted parts
// straight to `out`. For example, SELECT "Nom", 'Rowid' keeps the value as it is but turns the
// name into "nom".
QString translate(Engine engine, const QString& sql)
{
    if (engine == Engine::Sqlite)
        return sql;
    static const QRegularExpression lastRowid(QStringLiteral(R"(\blast_insert_rowid\s*\(\s*\))"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The word boundaries keep longer names whole. An underscore is a word character, so this does
    // not match inside last_insert_rowid either, and the order of the two replacements does not
    // matter.
    static const QRegularExpression rowid(QStringLiteral(R"(\browid\b)"), QRegularExpression::CaseInsensitiveOption);
    // SQLite's own words are mapped in the statement's text, never inside a quoted value or name.
    QString plain;
    // Maps the gathered run as a whole, since a word can only be recognised once complete, then
    // empties it for the next run.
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
        // A doubled quote needs no case of its own: in 'it''s' the second quote closes the value
        // and the third opens a new one with nothing between, so all characters come out
        // unchanged.
        if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            out += c;
        } else if (quote == u'"') {
            if (c == u'"')
                quote = QChar();
            out += c.toLower();
        } else if (c == u'\'' || c == u'"') {
            // The run before the quote must go out first, or the text would change its order.
            mapPlain(out);
            quote = c;
            out += c;
        } else {
            plain += c;
        }
    }
    // Text after the last quote, or a whole statement without quotes, is still waiting in `plain`.
    mapPlain(out);
    return out;
}

QVariant bindable(Engine engine, const QVariant& value)
{
    if (engine == Engine::Sqlite)
        return value;
    // A null value loses its type here, so it is bound as a plain NULL whatever it was declared
    // as.
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return int(value.toBool());
    case QMetaType::QDateTime:
        // Milliseconds are always written, as in 2024-03-05T14:07:09.250, so texts of one form
        // also sort by time.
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

QStringList rowIdentity(const QString& connectionName, const QString& table)
{
    if (engineOf(connectionName) == Engine::Sqlite)
        return {QStringLiteral("rowid")};
    CatalogueCache& cache = caches()[connectionName];
    const QString key = table.toLower();
    // An empty list is a hit too: a table found without a key is not asked for again until the
    // cache is cleared.
    if (const auto it = cache.identities.constFind(key); it != cache.identities.constEnd())
        return *it;
    // to_regclass gives NULL for an unknown table, so the result is then empty rather than an
    // error. The columns come in the key's order, not the table's: a key declared (b, a) gives b,
    // then a.
    QSqlQuery q = catalogue(
        connectionName,
        QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                       "AND a.attnum = ANY(i.indkey) WHERE i.indisprimary "
                       "AND i.indrelid = to_regclass(quote_ident(lower(?))) "
                       "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
        {table});
    QStringList identity;
    while (SqliteSupport::nextRow(q, connectionName, table))
        identity << q.value(0).toString();
    q.finish();
    // A table of a schema made before every table had a key stays without one until its owner
    // opens it (addMissingRowKeys): its rows cannot be written back, never by their address.
    cache.identities.insert(key, identity);
    return identity;
}

QString hiddenColumn(const QString& connectionName)
{
    return engineOf(connectionName) == Engine::Postgres ? ServerSchema::RowKeyColumn : QString();
}

QStringList addMissingRowKeys(const QString& connectionName)
{
    if (engineOf(connectionName) == Engine::Sqlite)
        return {};
    // Only the owner of a table may change it; the other logins find the keys once he has opened.
    QSqlQuery q = catalogue(connectionName,
                            QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' "
                                           "AND c.relnamespace = current_schema()::regnamespace "
                                           "AND pg_has_role(c.relowner, 'USAGE') AND NOT EXISTS "
                                           "(SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary) "
                                           "ORDER BY 1"));
    // The names are collected and the query finished before the first ALTER TABLE, so no catalogue
    // result is open while the tables change.
    QStringList keyless;
    while (SqliteSupport::nextRow(q, connectionName, QStringLiteral("pg_class")))
        keyless << q.value(0).toString();
    q.finish();
    const QSqlDatabase db = SqliteSupport::openConnection(connectionName);
    for (const QString& table : std::as_const(keyless))
        SqliteSupport::run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                   .arg(SqliteSupport::quoted(table), ServerSchema::RowKeyDefinition));
    // Empty lists cached before the change would otherwise hide the new keys from rowIdentity.
    caches()[connectionName].identities.clear();
    return keyless;
}

QStringList tables(const QString& connectionName)
{
    const bool server = engineOf(connectionName) == Engine::Postgres;
    // The server's list is limited to the current schema. In SQLite's, the underscore is escaped
    // because LIKE takes a bare one for any character, which would also drop a table named
    // sqlitex.
    QSqlQuery q = catalogue(
        connectionName,
        server ? QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                "ORDER BY tablename")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList names;
    while (SqliteSupport::nextRow(q, connectionName, QStringLiteral("tables")))
        names << q.value(0).toString();
    q.finish();
    return names;
}

bool hasTable(const QString& connectionName, const QString& table)
{
    // Read from the catalogue at each call, so a table just made or dropped is seen.
    const QStringList names = tables(connectionName);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
        return name.compare(table, Qt::CaseInsensitive) == 0;
    });
}

QList<Column> columns(const QString& connectionName, const QString& table)
{
    const bool server = engineOf(connectionName) == Engine::Postgres;
    // Both queries give the same five fields in the same order, as the loop reads them by
    // position. The LEFT JOINs keep columns without a default and tables without a primary key,
    // where COALESCE turns the missing key into false. SQLite's pk is the column's place in the
    // key, counted from 1, hence pk > 0. An unknown table gives no rows on either engine.
    QSqlQuery q = catalogue(
        connectionName,
        server ? QStringLiteral(
                     "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                     "pg_get_expr(d.adbin, d.adrelid), COALESCE(a.attnum = ANY(i.indkey), false) "
                     "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid "
                     "AND d.adnum = a.attnum LEFT JOIN pg_index i ON i.indrelid = a.attrelid "
                     "AND i.indisprimary WHERE a.attrelid = to_regclass(quote_ident(lower(?))) "
                     "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
               : QStringLiteral("SELECT name, upper(type), \"notnull\", dflt_value, pk > 0 "
                                "FROM pragma_table_info(?) ORDER BY cid"),
        {table});
    QList<Column> result;
    while (SqliteSupport::nextRow(q, connectionName, table)) {
        Column column;
        column.name = q.value(0).toString();
        if (server && column.name == ServerSchema::RowKeyColumn)
            continue; // the server's own key, which no file has

        column.engineType = q.value(1).toString();
        column.type = server ? ServerSchema::fileColumnType(table, column.name, column.engineType)
                             : column.engineType;
        column.notNull = q.value(2).toBool();
        column.defaultValue = SqliteSupport::normalised(q.value(3));
        column.primaryKey = q.value(4).toBool();
        result << column;
    }
    q.finish();
    return result;
}

DatabaseError postgresErrorFrom(const QSqlError& error, const QString& context)
{
    // For this driver the native code is the five-character SQLSTATE, whose first two characters
    // name its class; the tests below compare whole codes or prefixes.
    const QString state = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return DatabaseError(DatabaseError::RecordLocked,
                             QStringLiteral("The data is locked by another workstation: %1").arg(text));
    if (state == QLatin1String("23505"))
        return DatabaseError(DatabaseError::DuplicateKey,
                             QStringLiteral("The key is already present: %1").arg(text));
    if (state == QLatin1String("53100"))
        return DatabaseError(DatabaseError::DiskFull, QStringLiteral("The server's disk is full: %1").arg(text));
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return DatabaseError(DatabaseError::ReadOnlyDatabase,
                             QStringLiteral("The data cannot be written on the server: %1").arg(text));
    if (state.startsWith(QLatin1String("XX00")))
        return DatabaseError(DatabaseError::DatabaseDamaged,
                             QStringLiteral("The server reports damaged data: %1 [%2]").arg(text, context.simplified()));
    // The driver's own error type is asked as well, for a broken link that brings no SQLSTATE from
    // the server.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
        || error.type() == QSqlError::ConnectionError)
        return DatabaseError(DatabaseError::ConnectionLost,
                             QStringLiteral("The connection to the server was lost: %1").arg(text));
    if (state.startsWith(QLatin1String("28")))
        return DatabaseError(DatabaseError::ServerLoginRefused,
                             QStringLiteral("The server refused the login: %1").arg(text));
    // What no test above took, such as 42P01 for an unknown table, keeps the server's text;
    // simplified() brings a statement of several lines into one.
    return DatabaseError(DatabaseError::EngineError, QStringLiteral("%1 [%2]").arg(text, context.simplified()));
}

void forget(const QString& connectionName)
{
    // Without this, a later connection of the same name on this thread would be answered with the
    // earlier one's keys. Removing a name that has no entry does nothing.
    caches().remove(connectionName);
}

} // namespace SqlDialect
