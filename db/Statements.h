#pragma once

#include "db/DatabaseError.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

struct TableColumn;

// Shared plumbing of Cliente, Recordset and Transaction, for both engines: one place that binds
// values, runs a statement and turns an engine failure into a DatabaseError with the program's
// numbers. The statements are the program's SQLite texts; the connection's engine
// (db/DatabaseEngine.h) maps them where it must. Every wait for the engine's answer (a
// statement, a step of its rows, the statements let go, a query's end) lasts at most the
// connection's bound (DatabaseEngine::answerDeadline): a server silent past it fails it with
// ConnectionLost, and the statement is stopped on the server; inside a LongWork, a server that
// still works on the statement is waited for up to the work's bound (past it: ServerBusy).
namespace Statements {

// The open connection of that name, or ObjectClosed. A connection with a way to be made again
// (setReconnect) that the server has closed or ended is made again first; that throws when it
// cannot be.
QSqlDatabase openConnection(const QString& connectionName);

// How the named connection is made again after the server ended its session (a restart, a
// network cut): called by openConnection, it reopens the connection under the same name or
// throws. An empty function removes it.
void setReconnect(const QString& connectionName, std::function<void()> reconnect);

// An executed statement of run(), to be read. Every wait of it for the engine lasts at most the
// connection's bound: its rows (nextRow), finish(), and its end, when Qt's server driver lets a
// statement prepared with values go on the server and reads whatever is left of its rows.
class Query
{
public:
    Query() = default;
    explicit Query(QSqlQuery query);
    Query(Query&& other) noexcept;
    Query& operator=(Query&& other) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    QVariant value(int index) const { return query_->value(index); }
    QSqlRecord record() const { return query_->record(); }
    int numRowsAffected() const { return query_->numRowsAffected(); }
    // Lets the rest of the rows go: the statement holds no lock and leaves nothing to read.
    void finish();
    // The statement itself, for nextRow and firstColumnTexts.
    QSqlQuery& rows() { return *query_; }
    // A file's statement as Qt's own query (a file's engine answers in this process); a server's
    // never leaves its bound: taking one out throws.
    operator QSqlQuery() &&;

private:
    void release();

    std::optional<QSqlQuery> query_;
};

// Prepares, binds every value in order and executes; throws DatabaseError on failure.
Query run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Runs a statement that gives no rows (a definition, a transaction's step, a server's upkeep,
// a change whose count nobody reads); throws DatabaseError on failure. On a server, a wait on
// the window thread keeps the windows alive (AnswerWait).
void execute(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// After a failure: the transaction rolled back as far as the engine answers within its bound;
// a ROLLBACK that fails is let be (the engine rolls back itself what its session leaves).
void rollBackQuietly(const QSqlDatabase& db);

// A statement the connection keeps (prepared once per connection and SQL text), held by one
// caller from its execution until this goes, and meanwhile that caller's alone: a call of the
// same text made meanwhile (by an event let through while the window thread waits on the
// server) runs a statement of its own, which is not kept, and the connection never frees a
// statement held (one it lets go meanwhile goes with this). So what the caller reads is its own
// statement's answer.
struct KeptStatement;
class KeptQuery
{
public:
    explicit KeptQuery(std::shared_ptr<KeptStatement> statement);
    KeptQuery(KeptQuery&& other) noexcept;
    KeptQuery& operator=(KeptQuery&&) = delete;
    KeptQuery(const KeptQuery&) = delete;
    KeptQuery& operator=(const KeptQuery&) = delete;
    // Lets the rest of the rows go (within the connection's bound) and gives the statement back.
    ~KeptQuery();

    QSqlQuery& rows();

private:
    std::shared_ptr<KeptStatement> statement_;
};

// Runs a SELECT on the named connection through a statement the connection keeps, and gives the
// executed statement to read. The caller reads the rows at once (an unfinished read holds the
// database's read lock) and lets the statement go.
KeptQuery runQuery(const QString& connectionName, const QString& sql, const QVariantList& values = {});

// The next row of an executed query; false at the end of the rows. A step the engine failed (a
// damaged page, a read error of the disk, a statement stopped by its bound of work) throws
// DatabaseError: an error in the middle of the rows is never taken for their end.
bool nextRow(QSqlQuery& query, const QSqlDatabase& db, const QString& context);
// The same for a statement of runQuery on the named connection.
bool nextRow(QSqlQuery& query, const QString& connectionName, const QString& context);
bool nextRow(Query& query, const QSqlDatabase& db, const QString& context);
bool nextRow(Query& query, const QString& connectionName, const QString& context);
// Lets the rest of a query's rows go, within the connection's bound.
void finish(QSqlQuery& query);
// The first column of every row the query has left, as texts, read as nextRow reads; the query
// is finished after.
QStringList firstColumnTexts(QSqlQuery& query, const QSqlDatabase& db, const QString& context);
QStringList firstColumnTexts(QSqlQuery& query, const QString& connectionName, const QString& context);
QStringList firstColumnTexts(Query& query, const QSqlDatabase& db, const QString& context);
QStringList firstColumnTexts(Query& query, const QString& connectionName, const QString& context);

// What a change did: rows changed, for an INSERT on SQLite the rowid of the new row, and on
// the server the first row its RETURNING clause gave.
struct ChangeResult
{
    int rowsAffected = 0;
    qint64 lastInsertId = 0;
    QVariantList returned;
};

// Runs an INSERT, UPDATE or DELETE on the named connection through a statement the connection
// keeps (the same save is prepared once, not at every save; held as KeptQuery says, so the count
// and rows read are this change's own). The statement is reset before returning, so it holds no
// lock. Throws DatabaseError on failure.
ChangeResult runChange(const QString& connectionName, const QString& sql,
                       const QVariantList& values = {});

// A conversion of one stored text to a whole number (a time kept as "hh:mm:ss" to seconds).
using TextToNumber = qint64 (*)(QStringView text);

// Gives the named connection an SQL aggregate `name(text)`: the sum of `toNumber` over the
// group's non-Null values, 0 for none. Stored texts the engine cannot sum (times) are then
// summed by the program's own conversion inside one grouping query. Added once per connection;
// `name` is the program's own constant.
void ensureTextSum(const QString& connectionName, const char* name, TextToNumber toNumber);

// Gives the named connection the collation of people's names (NameCollation::name()) in the
// order of `locale`'s language, case ignored. Registered again only when the language changes.
void ensureNameCollation(const QString& connectionName, const QLocale& locale);
// The language of the names' collation last given to the connection (empty: none yet).
QString nameCollationOf(const QString& connectionName);

// The columns of a table of the named connection, as declared; read once per connection.
QStringList tableColumns(const QString& connectionName, const QString& table);

// The tables of the open database (names as the engine keeps them), whether one exists (case
// ignored), and the columns of one as declared, whichever engine holds them.
QStringList tables(const QString& connectionName);
bool hasTable(const QString& connectionName, const QString& table);
QList<TableColumn> columns(const QString& connectionName, const QString& table);

// Drops the statements and columns kept for a connection; called before it closes.
void forget(const QString& connectionName);

// A failure on that connection as a DatabaseError with the program's numbers, as its engine
// tells it.
DatabaseError errorFrom(const QSqlDatabase& db, const QSqlError& error, const QString& context);

// Before a write on the named connection: the program's mark on the database is held again
// (Presence::beforeWrite), or this throws and nothing may be written; a mark lost with a server
// that does not answer is ConnectionLost.
void beforeWrite(const QString& connectionName);

// True while the connection is inside a transaction the engine has not ended (a failed COMMIT
// may have been rolled back by the engine, or left open).
bool inTransaction(const QSqlDatabase& db);

// SQL NULL of any type reads as the one Null of the program: QVariant().
inline QVariant normalised(const QVariant& value)
{
    return value.isNull() ? QVariant() : value;
}

// An identifier from the program's own schema, quoted for SQL text.
QString quoted(const QString& identifier);

} // namespace Statements
