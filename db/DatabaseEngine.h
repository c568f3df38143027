#pragma once

#include "db/DatabaseError.h"
#include "db/server/AnswerDeadline.h"
#include "db/Statements.h"

#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class Cliente;
class Presence;
namespace OutsideFile {
class CheckedCopy;
}

// One column of a table, as declared.
struct TableColumn
{
    QString name;
    QString type;          // declared type as the file schema has it (INTEGER, TEXT, ...)
    QString engineType;    // the engine's own type name (the server's: bigint, text, ...)
    bool notNull = false;
    QVariant defaultValue; // the declared default as SQL text, or Null
    bool primaryKey = false;
};

// Everything the two engines behind Cliente do differently, one object each: the shared file
// (SQLite, db/SqliteEngine.h) and a PostgreSQL server (db/server/ServerEngine.h). A connection gets its
// engine when it opens (a server connection is marked by ServerConnection::Open; any other is a
// file's), and Cliente keeps the engine of the database it opened; every other part of the
// program and of db/ asks the engine object, never which engine it is.
//
// The program's SQL texts are written for the file; the server's engine maps the few constructs
// that differ (quoted names, rowid, the last id, the names' collation).
class DatabaseEngine
{
public:
    virtual ~DatabaseEngine() = default;

    static const DatabaseEngine& file();
    static const DatabaseEngine& server();
    // The engine of an open connection (a connection it cannot find is a file's).
    static const DatabaseEngine& of(const QSqlDatabase& db);
    static const DatabaseEngine& of(const QString& connectionName);
    static const DatabaseEngine& of(const QSqlDriver* driver);
    // Marks a connection just opened as this engine's.
    void attach(QSqlDatabase& db) const;

    // --- Statements on a connection (db/Statements.h runs them) ---------------------------------

    // The SQL text as the engine must see it.
    virtual QString engineSql(const QSqlDatabase& db, const QString& sql) const = 0;
    // A value as the engine stores it, so both keep the same text for a date or time and the
    // same 0/1 for a yes/no.
    virtual QVariant bindable(const QVariant& value) const = 0;
    // Whether a statement with these values is prepared (else it runs as it is).
    virtual bool prepares(const QVariantList& values) const = 0;
    // What an executed change did: rows changed and the new row's id or its RETURNING row.
    virtual void readChange(QSqlQuery& query, const QSqlDatabase& db, const QString& sql,
                            Statements::ChangeResult& result) const = 0;
    // The engine's failure with the program's numbers.
    virtual DatabaseError errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context) const = 0;
    // Marks closed a session the server has ended while it was idle.
    virtual void noticeEndedSession(const QSqlDatabase& db) const = 0;
    // While the returned deadline lives, a wait of the connection of `driver` for the engine's
    // answer ends within the connection's bound, or within `boundMs` where that is given and
    // shorter, the connection lost past it (AnswerDeadline); a file's connection waits on nobody.
    virtual AnswerDeadline answerDeadline(const QSqlDriver* driver, int boundMs = 0) const = 0;
    // Runs one call of the connection's driver that sends a statement and takes its whole answer (the caller
    // has set its deadline): a server's on the window thread keeps the windows alive meanwhile
    // (AnswerWait); a file's runs as it is.
    virtual bool roundTrip(const std::function<bool()>& call) const = 0;
    // Whether a statement kept by a connection hands its rows over one step at a time (a file's:
    // a read holds its lock until finished) rather than whole with its execution (a server's: no
    // step of the rows waits on the server).
    virtual bool streamsRows() const = 0;
    // The whole bound of a job whose time grows with the data (LongWork), from the size of the
    // data; 0 where the engine answers in this process (a file).
    virtual int longWorkBoundMs(const QString& connectionName) const = 0;
    // What tells, should the COMMIT of the open transaction of `db` get no answer, whether it was
    // kept (the server's id of the transaction); empty where a COMMIT always answers (a file).
    virtual QString commitMark(const QSqlDatabase& db) const = 0;
    // Whether the transaction of `mark` was kept, asked on `db`; nothing while the engine cannot
    // tell yet (the transaction still being ended).
    virtual std::optional<bool> committed(const QSqlDatabase& db, const QString& mark) const = 0;
    // True while the connection is inside a transaction the engine has not ended.
    virtual bool inTransaction(const QSqlDatabase& db) const = 0;
    // The statement that begins a transaction that will write.
    virtual QString beginWrite() const = 0;
    // The text-sum aggregate `name` on the connection (see Statements::ensureTextSum).
    virtual void addTextSum(const QString& connectionName, const char* name, Statements::TextToNumber toNumber) const = 0;
    // The names' collation in `locale`'s order on the connection; true when statements that name
    // it must be prepared again.
    virtual bool setNameCollation(const QString& connectionName, const QLocale& locale) const = 0;

    // --- The catalogue ---------------------------------------------------------------------------

    // The tables of the open database (names as the engine keeps them).
    virtual QStringList tables(const QString& connectionName) const = 0;
    // A table's columns as declared (none for a table that does not exist).
    virtual QList<TableColumn> columns(const QString& connectionName, const QString& table) const = 0;
    // The columns that name one row of `table` for a recordset's writes (none: its rows cannot
    // be written back). Read once per connection.
    virtual QStringList rowIdentity(const QString& connectionName, const QString& table) const = 0;
    // " RETURNING <identity>" where a change must give back its row's identity, else empty.
    virtual QString returning(const QStringList& identity) const = 0;
    // A column of the engine's own that rows carry and the program never shows; empty for none.
    virtual QString hiddenColumn() const = 0;
    // Gives every keyless table of the open database that the login owns its key, where the
    // engine keeps one; the tables changed.
    virtual QStringList addMissingRowKeys(const QString& connectionName) const = 0;
    // The last code the table's counter gave (0: none yet, or the table has no counter). It may
    // be past every key there: codes of rows deleted since are never given again.
    virtual qint64 lastCode(const QString& connectionName, const QString& table) const = 0;
    // After rows came in with their own keys: the table's counter goes on after the highest key,
    // after `past` (codes given elsewhere: the source's own counter, codes other tables keep) and
    // after where it stood; it never moves back.
    virtual void continueCounters(const QString& connectionName, const QString& table, qint64 past) const = 0;
    // Drops what was read of a connection's catalogue; called before it closes.
    virtual void forget(const QString& connectionName) const = 0;

    // --- The program's database as Cliente opened it ---------------------------------------------

    // True for the client/server mode (the captions say so).
    virtual bool clientServer() const = 0;
    // What can be told of the program's database at `path` before it is opened (see
    // Cliente::CheckProgramDatabase).
    virtual int checkBeforeOpen(const QString& path, QString* message) const = 0;
    // Opens `path` for `cliente` (see Cliente::ObrirBD), its presence mark included.
    virtual void open(Cliente& cliente, const QString& path, const QString& requiredTable) const = 0;
    virtual int executeErasing(Cliente& cliente, const QString& sql, const QVariantList& values) const = 0;
    // See Cliente::CompactarBD: false when nothing could be compacted.
    virtual bool compact(Cliente& cliente, const QString& targetPath) const = 0;
    // Free bytes where the database lives, -1 where the program cannot tell.
    virtual qint64 freeBytes(const Cliente& cliente) const = 0;
    // Replaces the rows of the open database with those of `source` (the gate's checked copy),
    // with the program alone inside; `mark` is the database's language mark.
    virtual void restore(Cliente& cliente, const OutsideFile::CheckedCopy& source, const QString& mark) const = 0;
    virtual bool optimize(Cliente& cliente) const = 0;
    virtual void analyseAll(Cliente& cliente) const = 0;
    virtual bool analyseTables(Cliente& cliente, const QStringList& tables) const = 0;
    virtual bool readStatistics(Cliente& cliente) const = 0;

protected:
    // A column from a row of the engine's catalogue that holds, in this order, its name, the
    // engine's type, the not-null flag, the default's SQL text and the primary-key flag. Its
    // file type is the engine's until the engine says otherwise.
    template <typename Row>
    static TableColumn catalogueColumn(const Row& row)
    {
        TableColumn column;
        column.name = row.value(0).toString();
        column.engineType = row.value(1).toString();
        column.type = column.engineType;
        column.notNull = row.value(2).toBool();
        column.defaultValue = Statements::normalised(row.value(3));
        column.primaryKey = row.value(4).toBool();
        return column;
    }
};
