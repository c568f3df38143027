/*
 * Moves rows between two open connections table by table, driven by the target's catalogue: names
 * are matched in lower case, rows are read from the source and gathered into multi-row INSERTs.
 * Both sides are then counted, and a mismatch throws. No transaction is begun here, so undoing a
 * failed copy or a half-done emptying rests on the caller's.
 */
#include "db/DatabaseCopy.h"

#include "db/DatabaseEngine.h"
#include "db/Statements.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// Rows sent in one INSERT: few round trips to a server, well inside both engines' limits on
// bound values (26 columns at most here).
constexpr int RowsPerInsert = 200;

// The name is quoted here, so it comes in as the catalogue gives it. The query is finished before
// returning, because on a file an unfinished read keeps its lock.
qint64 rowCount(const QString& connectionName, const QString& table)
{
    const QSqlDatabase db = Statements::openConnection(connectionName);
    Statements::Query q = Statements::run(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Statements::quoted(table)));
    const qint64 rows = Statements::nextRow(q, db, table) ? q.value(0).toLongLong() : 0;
    q.finish();
    return rows;
}

// Two columns and three rows give VALUES (?,?),(?,?),(?,?). The table and column names must come
// already quoted, as they go into the text unchanged.
QString insertText(const QString& table, const QStringList& columns, int rows)
{
    const QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columns.join(QLatin1Char(',')), QStringList(rows, one).join(QLatin1Char(',')));
}

} // namespace

namespace DatabaseCopy {

QList<TableRows> copyRows(const QString& fromConnection, const QString& toConnection)
{
    QHash<QString, QString> sourceTables; // lower -> as named there
    for (const QString& table : Statements::tables(fromConnection))
        sourceTables.insert(table.toLower(), table);
    const QSqlDatabase from = Statements::openConnection(fromConnection);
    const DatabaseEngine& target = DatabaseEngine::of(toConnection);

    QList<TableRows> copied;
    for (const QString& table : Statements::tables(toConnection)) {
        const QString source = sourceTables.value(table.toLower());
        // A target table the source lacks keeps its rows and does not appear in the result.
        if (source.isEmpty())
            continue;
        QHash<QString, QString> sourceColumns;
        for (const TableColumn& column : Statements::columns(fromConnection, source))
            sourceColumns.insert(column.name.toLower(), column.name);
        QStringList targetColumns, readColumns;
        for (const TableColumn& column : Statements::columns(toConnection, table)) {
            const QString read = sourceColumns.value(column.name.toLower());
            if (read.isEmpty())
                continue;
            // Both lists grow together, so value i of a row read belongs to target column i even
            // where the two tables order their columns differently.
            targetColumns << Statements::quoted(column.name);
            readColumns << Statements::quoted(read);
        }
        if (targetColumns.isEmpty())
            continue;

        const QString quotedTable = Statements::quoted(table);
        Statements::Query rows = Statements::run(
            from, QStringLiteral("SELECT %1 FROM %2").arg(readColumns.join(QLatin1Char(',')),
                                                         Statements::quoted(source)));
        // Values lie flat, row after row, in the order of the placeholders: 200 rows of 5 columns
        // make 1000 values.
        QVariantList batch;
        int batchRows = 0;
        qint64 total = 0;
        // 450 rows go out as 200, 200 and, from the call after the loop, 50. With 400 rows, or
        // none, that last call finds nothing to send.
        const auto flush = [&] {
            if (batchRows == 0)
                return;
            Statements::runChange(toConnection, insertText(quotedTable, targetColumns, batchRows), batch);
            batch.clear();
            batchRows = 0;
        };
        // A failed step throws: a table is never copied short.
        while (Statements::nextRow(rows, from, source)) {
            for (int i = 0; i < targetColumns.size(); ++i)
                batch << Statements::normalised(rows.value(i));
            ++total;
            if (++batchRows == RowsPerInsert)
                flush();
        }
        rows.finish();
        flush();
        // Rows came with their own keys: the target's counters go on after the highest.
        target.continueCounters(toConnection, table);
        const qint64 expected = rowCount(fromConnection, source);
        const qint64 present = rowCount(toConnection, table);
        // The row count read catches a source that changed before it was counted; the count in the
        // target catches rows already there: 10 copied onto 3 give 13 against 10.
        if (present != expected || total != expected)
            throw DatabaseError(DatabaseError::EngineError,
                                QStringLiteral("Table %1: %2 rows were copied, %3 are there, the source has %4.")
                                    .arg(table).arg(total).arg(present).arg(expected));
        copied.append({table, present});
    }
    return copied;
}

void emptyTables(const QString& connectionName)
{
    for (const QString& table : Statements::tables(connectionName))
        Statements::runChange(connectionName, QStringLiteral("DELETE FROM %1").arg(Statements::quoted(table)));
}

// Each table is counted by its own statement, so the counts agree with each other only while
// nobody writes in between.
QList<TableRows> countRows(const QString& connectionName)
{
    QList<TableRows> counts;
    for (const QString& table : Statements::tables(connectionName))
        counts.append({table, rowCount(connectionName, table)});
    return counts;
}

} // namespace DatabaseCopy
