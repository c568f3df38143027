#pragma once

// Builds test databases from the program's own schema file, so every test works on the same
// tables the shipped databases have. Header-only: any test includes "support/FixtureDatabase.h".
//
// Server pass: with PULSORIA_TEST_SERVER set to a libpq URI (tests/server-pass sets it inside
// the throw-away server of scripts/test), each test process gets a database of its own on that
// server and every component works there (Cliente::setServidor): a fixture file is still made,
// then copied into its language's schema, and queryRow reads the server.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <stdexcept>

#include "db/Cliente.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerSchema.h"
#include "db/server/ServerSetup.h"
#include "db/Statements.h"

#include <unistd.h>

namespace FixtureDatabase {

inline QString schemaFile()
{
    return QStringLiteral(PULSORIA_SOURCE_DIR "/data/schema/pulsoria.sql");
}

inline QString fixtureRowsFile()
{
    return QStringLiteral(PULSORIA_SOURCE_DIR "/tests/fixtures/fixture.sql");
}

// The statements of an SQL file, split as the program splits its schema.
inline QStringList statementsOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + file.toStdString());
    return ServerSchema::statementsOf(QString::fromUtf8(f.readAll()));
}

// The server of this test process (empty: files only). Made on first use: a database of its own
// on the server named by PULSORIA_TEST_SERVER, which every Cliente of the process then uses.
inline QString testServer()
{
    static const QString uri = [] {
        const QString base = qEnvironmentVariable("PULSORIA_TEST_SERVER");
        if (base.isEmpty())
            return QString();
        const QString database = QStringLiteral("pulsoria_test_%1_%2")
                                     .arg(::getpid())
                                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        const QString name = QStringLiteral("fixture-server-") + database;
        {
            QSqlDatabase db = ServerConnection(base).Open(name, QStringLiteral("public"), 5000);
            Statements::run(db, QStringLiteral("CREATE DATABASE %1").arg(database));
            Statements::forget(name);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QString own = base;
        own.replace(QRegularExpression(QStringLiteral("^(postgres(ql)?://[^/?]*)(/[^?]*)?")),
                    QStringLiteral("\\1/") + database);
        Cliente::setServidor(own);
        return own;
    }();
    return uri;
}

// A fixture made anew starts from its own counters on the server too, as a new file does: an
// import never moves a server's counter back, so the counters an earlier fixture of the test
// process left in the schema are set to the file's own (its sqlite_sequence, else its largest key).
inline void countersAsTheFile(const QString& path)
{
    QHash<QString, qint64> fileCounters; // table, lower case -> its counter in the file
    const QString fileName = QStringLiteral("fixture-counters-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fileName);
        file.setDatabaseName(path);
        QSqlQuery q(file);
        if (file.open() && q.exec(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
            while (q.next())
                fileCounters.insert(q.value(0).toString().toLower(), q.value(1).toLongLong());
    }
    QSqlDatabase::removeDatabase(fileName);
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = ServerConnection(testServer()).Open(name, ServerConnection::SchemaFor(path), 5000);
        struct Counter
        {
            QString sequence, table, quotedTable, column;
        };
        QList<Counter> counters;
        {
            // The sequences the schema's counters own (not those of the server's own row keys).
            Statements::Query q = Statements::run(
                db, QStringLiteral("SELECT quote_ident(n.nspname) || '.' || quote_ident(s.relname), t.relname, "
                                   "quote_ident(t.relname), quote_ident(a.attname) FROM pg_class s "
                                   "JOIN pg_namespace n ON n.oid = s.relnamespace JOIN pg_depend d ON d.objid = s.oid "
                                   "AND d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass "
                                   "AND d.deptype = 'a' JOIN pg_class t ON t.oid = d.refobjid JOIN pg_attribute a "
                                   "ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
                                   "WHERE s.relkind = 'S' AND n.nspname = current_schema()"));
            while (Statements::nextRow(q, db, QStringLiteral("pg_class")))
                counters.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        }
        for (const Counter& counter : std::as_const(counters))
            Statements::run(db,
                            QStringLiteral("SELECT setval(CAST(? AS regclass), GREATEST((SELECT COALESCE(MAX(%1), 0) "
                                           "FROM %2), ?) + 1, false)")
                                .arg(counter.column, counter.quotedTable),
                            {counter.sequence, fileCounters.value(counter.table.toLower())})
                .finish();
        Statements::forget(name);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// In the server pass, the file's rows replace its schema's on the server, with its counters.
inline void copyToServer(const QString& path)
{
    if (testServer().isEmpty())
        return;
    ServerSetup::Load(testServer(), {{path, ServerConnection::SchemaFor(path)}}, true);
    countersAsTheFile(path);
}

// Runs SQL files on a database file (created when missing), after `first` (settings of a new
// file, such as its text encoding).
inline void apply(const QString& path, const QStringList& sqlFiles, const QStringList& first = {})
{
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("cannot create " + path.toStdString());
        for (const QString& statement : first)
            QSqlQuery(db).exec(statement);
        // Test files need no durability; skipping the disk flushes keeps the tests fast.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        for (const QString& file : sqlFiles) {
            for (const QString& statement : statementsOf(file)) {
                QSqlQuery q(db);
                if (!q.exec(statement))
                    throw std::runtime_error((file + QStringLiteral(": ") + q.lastError().text()
                                              + QStringLiteral("\n") + statement)
                                                 .toStdString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    copyToServer(path);
}

// A database with every table and no rows.
inline QString createSchemaDatabase(const QString& path)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    apply(path, {schemaFile()});
    return path;
}

// The small fixture: the schema plus the rows of tests/fixtures/fixture.sql.
inline QString createFixtureDatabase(const QString& path)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    apply(path, {schemaFile(), fixtureRowsFile()});
    return path;
}

// The small fixture with its texts kept in UTF-16, which no program of ours writes.
inline QString createUtf16FixtureDatabase(const QString& path)
{
    QFile::remove(path);
    apply(path, {schemaFile(), fixtureRowsFile()}, {QStringLiteral("PRAGMA encoding='UTF-16le'")});
    return path;
}

// Runs one statement with bound values on a database file, outside the program's Cliente
// (to prepare odd cases such as NULL columns, or to check what was written).
inline QVariantList queryRow(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariantList row;
    {
        QSqlDatabase db;
        if (testServer().isEmpty()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (!db.open())
                throw std::runtime_error("cannot open " + path.toStdString());
        } else {
            db = ServerConnection(testServer()).Open(name, ServerConnection::SchemaFor(path), 5000);
        }
        try {
            Statements::Query q = Statements::run(db, sql, values);
            if (Statements::nextRow(q, db, sql))
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i);
        } catch (const DatabaseError& e) {
            throw std::runtime_error(e.Description().toStdString());
        }
        Statements::forget(name);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return row;
}

} // namespace FixtureDatabase
