#include "db/server/ServerSetup.h"

#include "db/Cliente.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseEngine.h"
#include "db/outside/OutsideFile.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerEngine.h"
#include "db/server/ServerPresence.h"
#include "db/server/ServerSchema.h"
#include "db/Statements.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::atomic<int> setupCounter{0};

// A connection for the length of one job, removed with everything kept for it.
struct JobConnection
{
    QString name;
    ~JobConnection() { tearDownConnection(name); }
};

bool exists(const QSqlDatabase& server, const QString& sql, const QVariantList& values)
{
    Statements::Query q = Statements::run(server, sql, values);
    const bool found = Statements::nextRow(q, server, sql);
    q.finish();
    return found;
}

// The first row of a query, or an empty list.
QVariantList firstRow(const QSqlDatabase& server, const QString& sql, const QVariantList& values = {})
{
    Statements::Query q = Statements::run(server, sql, values);
    QVariantList row;
    if (Statements::nextRow(q, server, sql))
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    q.finish();
    return row;
}

// Refuses, before anything changes, a login that does not own what the sources fill (see
// ServerSetup::Load). The workstations' login may change rows, which would be enough to empty
// and refill every table; ownership is what tells the school's administrator from it.
void checkOwner(const QSqlDatabase& server, const QList<ServerSetup::Source>& sources)
{
    const QVariantList who = firstRow(
        server, QStringLiteral("SELECT current_user, pg_get_userbyid(datdba), "
                               "has_database_privilege(current_database(), 'CREATE') "
                               "FROM pg_database WHERE datname = current_database()"));
    const QString login = who.value(0).toString();
    for (const ServerSetup::Source& source : sources) {
        const QVariantList schema = firstRow(
            server, QStringLiteral("SELECT pg_get_userbyid(nspowner), pg_has_role(nspowner, 'USAGE') "
                                   "FROM pg_namespace WHERE nspname = ?"),
            {source.schema});
        if (schema.isEmpty()) {
            if (!who.value(2).toBool())
                throw ServerSetup::NotOwner(login, who.value(1).toString(), true);
            continue;
        }
        if (!schema.value(1).toBool())
            throw ServerSetup::NotOwner(login, schema.value(0).toString(), false);
        const QVariantList table = firstRow(
            server, QStringLiteral("SELECT pg_get_userbyid(c.relowner) FROM pg_class c "
                                   "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'S') "
                                   "AND NOT pg_has_role(c.relowner, 'USAGE') LIMIT 1"),
            {source.schema});
        if (!table.isEmpty())
            throw ServerSetup::NotOwner(login, table.value(0).toString(), false);
    }
}

// A server that has just started (or restarted after a crash of one of its processes) gives the
// programs that were inside before time to take their marks again
// (ServerPresence::ComebackSeconds) before any data is replaced: on the command line that time is
// waited for rather than refused.
void awaitReturningPrograms(const QSqlDatabase& server)
{
    const QVariantList left = firstRow(server,
                                       QStringLiteral("SELECT CEIL(GREATEST(0, ? - EXTRACT(EPOCH FROM now() - %1)))")
                                           .arg(QLatin1String(ServerPresence::LastStartSql)),
                                       {ServerPresence::comebackSeconds()});
    if (const int seconds = left.value(0).toInt(); seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::milliseconds(200));
}

// Makes the schema ready to receive the file: its tables made, or emptied when `replace`.
// Tables already there are emptied, not made anew, as a restore does (checkOwner has made sure
// the login owns them).
void prepareSchema(const QString& serverName, const QString& schema, bool replace)
{
    const QSqlDatabase server = Statements::openConnection(serverName);
    const QString quoted = Statements::quoted(schema);
    const bool present = exists(server, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {schema});
    const bool hasTables =
        present && exists(server, QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = ?"), {schema});
    Statements::run(server, QStringLiteral("SET LOCAL search_path TO %1").arg(quoted));
    if (hasTables) {
        // A schema of an earlier version: its keyless tables get their server key first.
        DatabaseEngine::of(serverName).addMissingRowKeys(serverName);
        // And the tables and columns later releases added (the students' marks and the record
        // beside each), or the file's rows in them would be left out.
        ServerEngine::addLaterObjects(serverName);
        // And this release's counters and owner's functions, before the rows come through them.
        ServerEngine::updateOwnFunctions(serverName);
        bool holdsRows = false;
        for (const DatabaseCopy::TableRows& table : DatabaseCopy::countRows(serverName))
            holdsRows = holdsRows || table.rows > 0;
        if (holdsRows && !replace)
            throw DatabaseError(DatabaseError::ServerNotEmpty,
                                QStringLiteral("Schema %1 of the server already holds data.").arg(schema));
        DatabaseCopy::emptyTables(serverName);
        return;
    }
    // A schema made beforehand without tables (by the server's administrator, with its
    // rights) is used as it is.
    if (!present)
        Statements::run(server, QStringLiteral("CREATE SCHEMA %1").arg(quoted));
    try {
        for (const QString& statement : ServerSchema::serverStatements())
            Statements::run(server, statement);
    } catch (const ServerSchema::SchemaRuleError& e) {
        throw DatabaseError(DatabaseError::EngineError, e.message);
    }
    // The counters made with the rights the database's default privileges give: no more than
    // their use for the other logins.
    ServerEngine::updateOwnFunctions(serverName);
}

// The planner's statistics of every table filled, gathered at once: a school's first saves on
// the server are planned for its rows, not for the empty tables (nor after the server's
// autovacuum a minute later). The owner may analyse his tables.
void analyse(const QSqlDatabase& server, const QList<ServerSetup::Loaded>& loaded)
{
    for (const ServerSetup::Loaded& schema : loaded)
        for (const DatabaseCopy::TableRows& table : schema.tables)
            Statements::execute(server, QStringLiteral("ANALYZE %1.%2")
                                            .arg(Statements::quoted(schema.schema), Statements::quoted(table.table.toLower())));
}

} // namespace

namespace ServerSetup {

NotOwner::NotOwner(const QString& login, const QString& owner, bool firstSetup)
    : DatabaseError(DatabaseError::ServerNotOwner,
                    firstSetup ? QStringLiteral("The login %1 may not create schemas in the database; its owner %2 "
                                                "sets the data up.")
                                     .arg(login, owner)
                               : QStringLiteral("The login %1 does not own the data; its owner %2 sets it up or "
                                                "replaces it.")
                                     .arg(login, owner)),
      login(login), owner(owner), firstSetup(firstSetup)
{
}

QList<Loaded> Load(const QString& uri, const QList<Source>& sources, bool replace, QStringList* updated)
{
    const ServerConnection connection(uri);
    const JobConnection server{QStringLiteral("pulsoria-setup-%1").arg(++setupCounter)};
    connection.Open(server.name, sources.isEmpty() ? QStringLiteral("public") : sources.first().schema,
                    Cliente::BusyTimeoutMs, ServerConnection::SetupAnswerBoundMs);
    const QSqlDatabase db = Statements::openConnection(server.name);
    checkOwner(db, sources);
    awaitReturningPrograms(db);
    // No workstation inside any language being filled, and none let in until the end.
    std::vector<ExclusiveUse> alone;
    for (const Source& source : sources)
        alone.emplace_back(ServerPresence::Enter(uri, source.schema));
    // Every language's schema of a school set up by an earlier release is brought to this
    // release's first (its owner's functions, the rights on them and on the counters, the keys'
    // guard, the counters' end), whatever follows: a setup refused for the data there
    // (ServerNotEmpty) still leaves the school guarded, and changes no row.
    const QStringList brought = ServerEngine::updateEverySchema(server.name);
    if (updated)
        *updated = brought;
    QList<Loaded> loaded;
    Statements::run(db, QStringLiteral("BEGIN"));
    try {
        for (const Source& source : sources) {
            // The file is only read, through the gate: its private copy, checked whole against
            // the program's schema before a row of it is read.
            const OutsideFile::CheckedCopy file(source.file, SchemaCheck::program());
            prepareSchema(server.name, source.schema, replace);
            loaded.append({source.schema, DatabaseCopy::copyRows(file.connectionName(), server.name)});
            // Statements prepared for this schema's tables must not serve the next one.
            Statements::forget(server.name);
        }
        Statements::run(db, QStringLiteral("COMMIT"));
    } catch (...) {
        Statements::rollBackQuietly(db);
        throw;
    }
    analyse(db, loaded);
    return loaded;
}

} // namespace ServerSetup
