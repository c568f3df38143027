#pragma once

#include "db/DatabaseEngine.h"

struct sqlite3;

// The shared file's engine (SQLite): the program's SQL texts as they are, rowid as the identity
// of a row, the text sums and the names' collation registered on each connection, VACUUM and
// the online backup for compaction and restore, the presence mark on the file.
class SqliteEngine final : public DatabaseEngine
{
public:
    // The engine's own handle of an open SQLite connection (nullptr when there is none).
    static sqlite3* handle(const QSqlDatabase& db);
    // An SQLite failure to a DatabaseError (busy and locked become RecordLocked, unique and key
    // violations DuplicateKey, a full disk DiskFull, a read-only file ReadOnlyDatabase, a
    // damaged file DatabaseDamaged, a failed read or write of the disk DiskIoError, everything
    // else EngineError); also for a connection that could not be opened.
    static DatabaseError errorFrom(const QSqlError& error, const QString& context);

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
};
