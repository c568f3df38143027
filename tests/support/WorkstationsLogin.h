#pragma once

// The workstations' login of the README on a test's schema, and a session of it as a student
// with a database tool would have it. Header-only: any server test includes
// "support/WorkstationsLogin.h".

#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"
#include "db/ConnectionTeardown.h"
#include "db/DatabaseError.h"
#include "db/server/ServerConnection.h"
#include "db/Statements.h"

#include <QSqlDatabase>
#include <QString>
#include <QUuid>
#include <QVariant>

// The workstations' login of the README: the schema's use, its tables' rows, its counters' use
// and the owner's functions it calls (with an earlier README's grants, reading and setting the
// counters too, and no function of its own); its password the test server's own. False where
// the server gives none.
constexpr char WorkstationsLogin[] = "pulsoria_workstations";
inline bool grantWorkstationsLogin(const QString& path, bool earlierGrants = false)
{
    const QString password = qEnvironmentVariable("PGPASSWORD");
    if (password.isEmpty())
        return false;
    const QString schema = ServerConnection::SchemaFor(path);
    const ServerSession owner(schema);
    Statements::run(owner.db(), QStringLiteral("SELECT set_config('pulsoria.password', ?, false)"), {password}).finish();
    for (const QString& sql :
         {QStringLiteral("DO $$ BEGIN EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', '%2', "
                         "current_setting('pulsoria.password')); EXCEPTION WHEN duplicate_object THEN NULL; END $$"),
          QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2"),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2"),
          earlierGrants ? QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2")
                        : QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2"),
          // The owner's functions it calls itself, as the setup gives them to the logins the
          // schema's use is granted to (an earlier release's setup: to every login).
          earlierGrants ? QStringLiteral("SELECT 1")
                        : QStringLiteral("GRANT EXECUTE ON FUNCTION %1.pulsoria_counter_past(regclass), "
                                         "%1.pulsoria_analyse(text[]) TO %2")})
        Statements::run(owner.db(), QString(sql).replace(QLatin1String("%1"), schema).replace(QLatin1String("%2"), QLatin1String(WorkstationsLogin))).finish();
    return true;
}

// The test server's address with the workstations' login (for Cliente::setServidor).
inline QString workstationsServer()
{
    const QString server = FixtureDatabase::testServer();
    return server + (server.contains(QLatin1Char('?')) ? QStringLiteral("&user=") : QStringLiteral("?user="))
           + QLatin1String(WorkstationsLogin);
}

// A session of the workstations' login on the schema of `path`, as a student with a database
// tool would have it.
class WorkstationSession
{
public:
    explicit WorkstationSession(const QString& path)
        : name_(QStringLiteral("workstation-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        try {
            ServerConnection(workstationsServer()).Open(name_, ServerConnection::SchemaFor(path), 5000);
        } catch (...) {
            tearDownConnection(name_);
            throw;
        }
    }
    ~WorkstationSession() { tearDownConnection(name_); }
    WorkstationSession(const WorkstationSession&) = delete;
    WorkstationSession& operator=(const WorkstationSession&) = delete;

    // The first value of the answer to `sql`, its values bound; throws DatabaseError.
    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        const QSqlDatabase db = QSqlDatabase::database(name_, false);
        Statements::Query q = Statements::run(db, sql, values);
        const QVariant first = Statements::nextRow(q, db, sql) ? q.value(0) : QVariant();
        q.finish();
        return first;
    }
    // The number of the error `sql` ends on; 0 when it does not.
    int refusal(const QString& sql, const QVariantList& values = {})
    {
        try {
            value(sql, values);
        } catch (const DatabaseError& e) {
            return e.Number();
        }
        return 0;
    }

private:
    QString name_;
};
