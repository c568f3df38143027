#pragma once

#include "db/DatabaseEngine.h"

#include <QStringList>

#include <functional>

// A PostgreSQL server's engine: the program's SQL texts mapped (quoted names in lower case,
// rowid as the server's key of a keyless table, the last id, the language's collation), the
// primary key (the server's own on a keyless table) as the identity of a row, the server's
// aggregates and collations, the server's own upkeep for compaction, rows replaced in one
// transaction for a restore, the presence mark of the server's advisory locks, a session the
// server ended made again before the next statement, every wait for an answer bounded
// (AnswerDeadline), and the transaction's id that tells whether a COMMIT without an answer was
// kept.
class ServerEngine final : public DatabaseEngine
{
public:
    // A server's failure to a DatabaseError with the program's numbers (lock waits and
    // conflicts RecordLocked, unique violations DuplicateKey, a full disk DiskFull, a session
    // that ended ConnectionLost, a server starting up ServerNotReady, no rights ReadOnlyDatabase,
    // a refused password ServerLoginRefused, another refused login ServerAddressRefused).
    static DatabaseError postgresErrorFrom(const QSqlError& error, const QString& context);
    // The SQL text as the server must see it (without the names' collation).
    static QString translate(const QString& sql);
    // Makes the component's server connection again after the server ended it, and takes its
    // presence mark again (see Cliente::ObrirBD). Every attempt together waits at most a few
    // seconds (ServerConnection::ReconnectBudgetMs); then ConnectionLost, or ServerNotReady while
    // the server is starting up or shutting down.
    static void reconnect(Cliente& cliente);
    // Brings the current schema, made by an earlier release, to this release's: the functions
    // that run with the owner's rights (the counters' trigger, the counters' step, the tables'
    // analysis: ServerSchema::CounterFunction and the others), run by no login but the owner and
    // those that use the schema; no right on the schema's counters for any other login but their
    // use; no row of the transfer keys' table from them but a check code
    // (ServerSchema::CheckCodesOnly); counters within the program's codes
    // (ServerSchema::CounterBounds). Under the login that owns the schema, inside the caller's
    // transaction; under another, nothing. Run when the setup fills a schema.
    static void updateOwnFunctions(const QString& connectionName);
    // The same for every schema of the database that the connection's login owns and that
    // holds the program's tables (every language's, whichever the connection uses), in one
    // transaction of its own; only where anything is not yet this release's. Returns the schemas
    // changed (none, under another login). Run when the owner opens the data, and by the setup.
    static QStringList updateEverySchema(const QString& connectionName);
    // Once an open has brought the server's data up to date for this release (the owner's open
    // after an upgrade), `report` is told the schemas updateEverySchema changed, so that the
    // owner knows; the program's shell shows them. Empty: nothing is told.
    static void setUpdateReport(std::function<void(const QStringList& schemas)> report);
    // Makes what later releases added that a schema of an earlier one lacks (the tables, the
    // columns and the tables' analysis, as addLaterTables and addLaterColumns), under the login
    // that owns it, inside the caller's transaction; under another login, nothing. Run before
    // the setup fills a schema, so that none of the file's rows is left out.
    static void addLaterObjects(const QString& connectionName);

    QString engineSql(const QSqlDatabase& db, const QString& sql) const override;
    QVariant bindable(const QVariant& value) const override;
    bool prepares(const QVariantList& values) const override;
    void readChange(QSqlQuery& query, const QSqlDatabase& db, const QString& sql,
                    Statements::ChangeResult& result) const override;
    DatabaseError errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context) const override;
    void noticeEndedSession(const QSqlDatabase& db) const override;
    AnswerDeadline answerDeadline(const QSqlDriver* driver, int boundMs = 0) const override;
    bool roundTrip(const std::function<bool()>& call) const override;
    bool streamsRows() const override;
    int longWorkBoundMs(const QString& connectionName) const override;
    QString commitMark(const QSqlDatabase& db) const override;
    std::optional<bool> committed(const QSqlDatabase& db, const QString& mark) const override;
    bool inTransaction(const QSqlDatabase& db) const override;
    QString beginWrite() const override;
    void addTextSum(const QString& connectionName, const char* name, Statements::TextToNumber toNumber) const override;
    bool setNameCollation(const QString& connectionName, const QLocale& locale) const override;

    QStringList tables(const QString& connectionName) const override;
    QList<TableColumn> columns(const QString& connectionName, const QString& table) const override;
    QStringList rowIdentity(const QString& connectionName, const QString& table) const override;
    QString returning(const QStringList& identity) const override;
    QString hiddenColumn() const override;
    QStringList addMissingRowKeys(const QString& connectionName) const override;
    qint64 lastCode(const QString& connectionName, const QString& table) const override;
    void continueCounters(const QString& connectionName, const QString& table, qint64 past) const override;
    void forget(const QString& connectionName) const override;

    bool clientServer() const override;
    int checkBeforeOpen(const QString& path, QString* message) const override;
    void open(Cliente& cliente, const QString& path, const QString& requiredTable) const override;
    int executeErasing(Cliente& cliente, const QString& sql, const QVariantList& values) const override;
    bool compact(Cliente& cliente, const QString& targetPath) const override;
    qint64 freeBytes(const Cliente& cliente) const override;
    void restore(Cliente& cliente, const OutsideFile::CheckedCopy& source, const QString& mark) const override;
    bool optimize(Cliente& cliente) const override;
    void analyseAll(Cliente& cliente) const override;
    bool analyseTables(Cliente& cliente, const QStringList& tables) const override;
    bool readStatistics(Cliente& cliente) const override;

private:
    // The tables of the connection's schema its login owns that have no key yet.
    QStringList keylessTables(const QString& connectionName) const;
    // Gives each of them the server's own key (each rewrites its table).
    void addRowKeys(const QString& connectionName, const QStringList& keyless) const;
    // Makes the tables a later release added (SchemaCheck::tablesMadeAtOpen) that the schema
    // lacks, and the tables' analysis (ServerSchema::AnalyseFunction), under a login that may
    // (the owner's), in one transaction; under another, nothing.
    void addLaterTables(const QString& connectionName) const;
    // Adds the columns a later release added to a table the schema has (SchemaCheck::
    // columnsMadeAtOpen) where it lacks them, under the login that owns the table, in one
    // transaction; under another, nothing.
    void addLaterColumns(const QString& connectionName) const;
    // What addLaterTables and addLaterColumns run, under a login that may; else nothing.
    static QStringList laterTableStatements(const QString& connectionName);
    static QStringList laterColumnStatements(const QString& connectionName);
    // The statements in one transaction of their own.
    static void runTogether(const QString& connectionName, const QStringList& statements);
    // Whether the connection's schema has the tables' analysis; the function `name`.
    static bool hasAnalyseFunction(const QString& connectionName);
    static bool hasOwnFunction(const QString& connectionName, const QString& name);
    // The schemas updateEverySchema changes.
    static QStringList schemasToUpdate(const QString& connectionName);
};
