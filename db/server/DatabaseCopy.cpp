#include "db/server/DatabaseCopy.h"

#include "db/DatabaseEngine.h"
#include "db/server/BoundedSession.h"
#include "db/server/ClientLibrary.h"
#include "db/server/CopyText.h"
#include "db/server/ServerConnection.h"
#include "db/SqliteEngine.h"
#include "db/Statements.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include <sys/socket.h>

namespace {

// The innermost Watch of this thread.
thread_local DatabaseCopy::Watch* innermostWatch = nullptr;

// Rows copied between two looks of the Watch.
constexpr qint64 RowsPerLook = 2000;

// Rows sent in one INSERT: few round trips to a server, well inside both engines' limits on
// bound values (26 columns at most here).
constexpr int RowsPerInsert = 200;

qint64 rowCount(const QString& connectionName, const QString& table)
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    Statements::Query q = Statements::run(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Statements::quoted(table)));
    const qint64 rows = Statements::nextRow(q, db, table) ? q.value(0).toLongLong() : 0;
    q.finish();
    return rows;
}

QString insertText(const QString& table, const QStringList& columns, int rows)
{
    const QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columns.join(QLatin1Char(',')), QStringList(rows, one).join(QLatin1Char(',')));
}

// A table both connections have, and the columns both have (names quoted, matched without
// regard to case), with the source's own types.
struct SharedTable
{
    QString target;
    QString source;
    QStringList targetColumns;
    QStringList readColumns;
    QStringList sourceTypes;
};

QList<SharedTable> sharedTables(const QString& fromConnection, const QString& toConnection)
{
    QHash<QString, QString> sourceTables; // lower -> as named there
    for (const QString& table : Statements::tables(fromConnection))
        sourceTables.insert(table.toLower(), table);
    QList<SharedTable> shared;
    for (const QString& table : Statements::tables(toConnection)) {
        const QString source = sourceTables.value(table.toLower());
        if (source.isEmpty())
            continue;
        QHash<QString, TableColumn> sourceColumns;
        for (const TableColumn& column : Statements::columns(fromConnection, source))
            sourceColumns.insert(column.name.toLower(), column);
        SharedTable both{table, source, {}, {}, {}};
        for (const TableColumn& column : Statements::columns(toConnection, table)) {
            const auto read = sourceColumns.constFind(column.name.toLower());
            if (read == sourceColumns.constEnd())
                continue;
            both.targetColumns << Statements::quoted(column.name);
            both.readColumns << Statements::quoted(read->name);
            both.sourceTypes << read->engineType;
        }
        if (!both.targetColumns.isEmpty())
            shared << both;
    }
    return shared;
}

void checkCopied(const SharedTable& table, const QString& toConnection, qint64 total, qint64 expected)
{
    const qint64 present = rowCount(toConnection, table.target);
    if (present != expected || total != expected)
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("Table %1: %2 rows were copied, %3 are there, the source has %4.")
                                .arg(table.target)
                                .arg(total)
                                .arg(present)
                                .arg(expected));
}

// A code a table's counter gave that another table keeps after its row went: a student's mark
// stays while his rows are on his stick (MARCA_ALUMNO, the program's own names), so his code is
// never given to another student.
struct HeldCode
{
    const char* table;
    const char* keptIn;
    const char* column;
};
constexpr HeldCode HeldCodes[] = {{"ALUMNOS", "MARCA_ALUMNO", "Alumno"}};

// The highest code of `table` that other tables of the connection keep (0: none).
qint64 highestHeldCode(const QString& connectionName, const QString& table)
{
    qint64 highest = 0;
    for (const HeldCode& held : HeldCodes) {
        if (table.compare(QLatin1String(held.table), Qt::CaseInsensitive) != 0
            || !Statements::hasTable(connectionName, QLatin1String(held.keptIn)))
            continue;
        const QSqlDatabase db = Statements::openConnection(connectionName);
        // Names from the list above.
        Statements::Query q = Statements::run(
            db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(held.column), QLatin1String(held.keptIn)));
        if (Statements::nextRow(q, db, QLatin1String(held.keptIn)))
            highest = std::max(highest, q.value(0).toLongLong());
        q.finish();
    }
    return highest;
}

// The target's counters before any row comes, table by table: the rows written go through a
// server's counters, which a schema's earlier release may have moved back.
QList<qint64> countersBefore(const QList<SharedTable>& tables, const QString& toConnection)
{
    const DatabaseEngine& target = DatabaseEngine::of(toConnection);
    QList<qint64> before;
    for (const SharedTable& table : tables)
        before << target.lastCode(toConnection, table.target);
    return before;
}

// Once every table is in: each counter of the target goes on past the keys copied, past the
// source's own counter (codes given there to rows deleted since), past the codes other tables
// keep (HeldCodes), past where it stood before, and never back, so that no code is given to a
// second row.
void continueCounters(const QList<SharedTable>& tables, const QString& fromConnection, const QString& toConnection,
                      const QList<qint64>& before)
{
    const DatabaseEngine& source = DatabaseEngine::of(fromConnection);
    const DatabaseEngine& target = DatabaseEngine::of(toConnection);
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const SharedTable& table = tables.at(t);
        target.continueCounters(toConnection, table.target,
                                std::max({source.lastCode(fromConnection, table.source),
                                          highestHeldCode(toConnection, table.target), before.at(t)}));
    }
}

// A server session bulk-copying a table's rows out, waited on within the connection's answer
// bound. A copy left before its end (a failure of the file, a stop) is read to its end and
// dropped, so the session is the caller's again, its transaction to end; a server silent past
// the bound gets its session shut instead, so that nothing more waits on it.
class BulkCopyOut
{
public:
    BulkCopyOut(PGconn* session, int boundMs) : session_(session), boundMs_(boundMs) {}
    ~BulkCopyOut()
    {
        pq().freemem(row_);
        row_ = nullptr;
        if (!copying_ || silent_)
            return;
        try {
            int length = 0;
            while (nextRow(&length)) {
            }
        } catch (const DatabaseError&) {
            // Silent meanwhile (shut), or failed: nothing more to read.
        }
    }
    BulkCopyOut(const BulkCopyOut&) = delete;
    BulkCopyOut& operator=(const BulkCopyOut&) = delete;

    // Runs a statement of the program's own text (no values) and waits for its end.
    void run(const QByteArray& sql, ExecStatusType expected)
    {
        if (!pq().sendQuery(session_, sql.constData()))
            fail(QStringLiteral("The server's session failed"));
        BoundedSession::Wait why = BoundedSession::Wait::Failed;
        const std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            BoundedSession::answer(session_, deadline(), &why), pq().clear);
        if (expected == PGRES_COPY_OUT)
            copying_ = pq().resultStatus(result.get()) == PGRES_COPY_OUT;
        silent_ = why == BoundedSession::Wait::Silent;
        if (pq().resultStatus(result.get()) != expected)
            fail(silent_ ? QStringLiteral("The server did not answer within %1 ms").arg(boundMs_)
                         : QStringLiteral("The server refused the copy"));
    }

    // The next row of the copy (freed by the next call), or nullptr at its end.
    const char* nextRow(int* length)
    {
        pq().freemem(row_);
        row_ = nullptr;
        for (;;) {
            *length = pq().getCopyData(session_, &row_, 1);
            if (*length > 0)
                return row_;
            if (*length == -1)
                break;
            if (*length < -1)
                fail(QStringLiteral("The server's copy failed"));
            const BoundedSession::Wait waited = BoundedSession::until(pq().socket(session_), false, deadline());
            silent_ = waited == BoundedSession::Wait::Silent;
            if (waited != BoundedSession::Wait::Ready || !pq().consumeInput(session_))
                fail(silent_ ? QStringLiteral("The server did not answer within %1 ms").arg(boundMs_)
                             : QStringLiteral("The server's session failed"));
        }
        // The copy's own end: its result, then nothing more.
        copying_ = false;
        BoundedSession::Wait why = BoundedSession::Wait::Failed;
        const std::unique_ptr<PGresult, void (*)(PGresult*)> end(BoundedSession::answer(session_, deadline(), &why),
                                                                 pq().clear);
        silent_ = why == BoundedSession::Wait::Silent;
        if (pq().resultStatus(end.get()) != PGRES_COMMAND_OK)
            fail(QStringLiteral("The server's copy failed"));
        return nullptr;
    }

private:
    BoundedSession::Clock::time_point deadline() const
    {
        return BoundedSession::Clock::now() + std::chrono::milliseconds(boundMs_);
    }
    [[noreturn]] void fail(const QString& what)
    {
        if (silent_)
            ::shutdown(pq().socket(session_), SHUT_RDWR);
        const QString detail = QString::fromUtf8(pq().errorMessage(session_)).trimmed();
        const bool lost = pq().status(session_) != CONNECTION_OK || silent_;
        throw DatabaseError(lost ? DatabaseError::ConnectionLost : DatabaseError::EngineError,
                            detail.isEmpty() ? what : what + QStringLiteral(": ") + detail);
    }

    PGconn* session_;
    int boundMs_;
    char* row_ = nullptr;
    bool copying_ = false;
    bool silent_ = false; // the server said nothing within the bound
};

} // namespace

namespace DatabaseCopy {

Watch::Watch(Callback go) : go_(std::move(go)), outer_(innermostWatch)
{
    innermostWatch = this;
}

Watch::~Watch()
{
    innermostWatch = outer_;
}

bool Watch::tell(qint64 copied, qint64 total)
{
    return !innermostWatch || innermostWatch->go_(copied, total);
}

QList<TableRows> copyRows(const QString& fromConnection, const QString& toConnection)
{
    const QSqlDatabase from = Statements::openConnection(fromConnection);

    QList<TableRows> copied;
    const QList<SharedTable> tables = sharedTables(fromConnection, toConnection);
    const QList<qint64> before = countersBefore(tables, toConnection);
    for (const SharedTable& table : tables) {
        const QString quotedTable = Statements::quoted(table.target);
        Statements::Query rows = Statements::run(
            from, QStringLiteral("SELECT %1 FROM %2").arg(table.readColumns.join(QLatin1Char(',')),
                                                         Statements::quoted(table.source)));
        QVariantList batch;
        int batchRows = 0;
        qint64 total = 0;
        const auto flush = [&] {
            if (batchRows == 0)
                return;
            Statements::runChange(toConnection, insertText(quotedTable, table.targetColumns, batchRows), batch);
            batch.clear();
            batchRows = 0;
        };
        // A failed step throws: a table is never copied short.
        while (Statements::nextRow(rows, from, table.source)) {
            for (int i = 0; i < table.targetColumns.size(); ++i)
                batch << Statements::normalised(rows.value(i));
            ++total;
            if (++batchRows == RowsPerInsert)
                flush();
        }
        rows.finish();
        flush();
        checkCopied(table, toConnection, total, rowCount(fromConnection, table.source));
        copied.append({table.target, total});
    }
    // Rows came with their own keys.
    continueCounters(tables, fromConnection, toConnection, before);
    return copied;
}

QList<TableRows> copyOutOfServer(pg_conn* session, const QString& fromConnection, const QString& toConnection)
{
    const QSqlDatabase to = Statements::openConnection(toConnection);
    sqlite3* file = SqliteEngine::handle(to);
    if (!session || !file)
        return copyRows(fromConnection, toConnection);
    const QSqlDatabase from = Statements::openConnection(fromConnection);
    const DatabaseEngine& target = DatabaseEngine::of(toConnection);
    const QList<SharedTable> tables = sharedTables(fromConnection, toConnection);
    const QList<qint64> before = countersBefore(tables, toConnection);
    // The rows there are, in the caller's snapshot: the measure of the progress, and of the copy.
    QList<qint64> expected;
    qint64 all = 0;
    for (const SharedTable& table : tables)
        all += expected.emplace_back(rowCount(fromConnection, table.source));

    BulkCopyOut server(session, ServerConnection::AnswerBoundOf(from.driver()));
    // Numbers and bytes in the forms the copy reads back exactly, for this transaction only.
    server.run("SET LOCAL bytea_output = 'hex'", PGRES_COMMAND_OK);
    server.run("SET LOCAL extra_float_digits = 3", PGRES_COMMAND_OK);
    QList<TableRows> copied;
    qint64 done = 0;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const SharedTable& table = tables.at(t);
        std::vector<CopyText::Kind> kinds;
        for (const QString& type : table.sourceTypes)
            kinds.push_back(CopyText::kindOf(type));
        const auto fileError = [&] {
            return target.errorFrom(to,
                                    QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(file)),
                                              QSqlError::StatementError, QString::number(sqlite3_extended_errcode(file))),
                                    table.target);
        };
        const QByteArray insert = insertText(Statements::quoted(table.target), table.targetColumns, 1).toUtf8();
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(file, insert.constData(), int(insert.size()), SQLITE_PREPARE_PERSISTENT, &prepared,
                               nullptr)
            != SQLITE_OK)
            throw fileError();
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
        // Names from the program's own schema, quoted.
        server.run(QStringLiteral("COPY %1 (%2) TO STDOUT")
                       .arg(Statements::quoted(table.source), table.readColumns.join(QLatin1Char(',')))
                       .toUtf8(),
                   PGRES_COPY_OUT);
        std::vector<std::string> scratch;
        qint64 total = 0;
        int length = 0;
        while (const char* row = server.nextRow(&length)) {
            if (!CopyText::bindRow(prepared, row, length, kinds, scratch))
                throw DatabaseError(DatabaseError::EngineError,
                                    QStringLiteral("Table %1: row %2 of the server's copy cannot be read.")
                                        .arg(table.target)
                                        .arg(total + 1));
            if (sqlite3_step(prepared) != SQLITE_DONE) {
                const DatabaseError failure = fileError();
                sqlite3_reset(prepared);
                throw failure;
            }
            sqlite3_reset(prepared);
            if (++total % RowsPerLook == 0 && !Watch::tell(done + total, all))
                throw Stopped();
        }
        done += total;
        if (!Watch::tell(done, all))
            throw Stopped();
        checkCopied(table, toConnection, total, expected.at(t));
        copied.append({table.target, total});
    }
    continueCounters(tables, fromConnection, toConnection, before);
    return copied;
}

void emptyTables(const QString& connectionName)
{
    for (const QString& table : Statements::tables(connectionName))
        Statements::runChange(connectionName, QStringLiteral("DELETE FROM %1").arg(Statements::quoted(table)));
}

QList<TableRows> countRows(const QString& connectionName)
{
    QList<TableRows> counts;
    for (const QString& table : Statements::tables(connectionName))
        counts.append({table, rowCount(connectionName, table)});
    return counts;
}

} // namespace DatabaseCopy
