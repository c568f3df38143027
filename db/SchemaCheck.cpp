#include "db/SchemaCheck.h"

#include "db/ServerSchema.h"
#include "db/Statements.h"

#include <QAtomicInt>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace {

// What earlier releases of this program lacked and the program makes itself when it first
// needs it: the language mark (made at the database's open) and the table of transfer keys
// with its Centro column (made when a key is first stored). A copy without them is still whole.
struct LaterAddition
{
    const char* table;
    const char* column; // nullptr: the whole table
};
// CLAVE_TRASPASO stands here twice because a database may lack the whole table, or have it without
// Centro.
constexpr LaterAddition LaterAdditions[] = {
    {"MARCA_IDIOMA", nullptr},
    {"CLAVE_TRASPASO", nullptr},
    {"CLAVE_TRASPASO", "Centro"},
};

// The engine's own tables, which any database of the program may hold (counters, statistics).
bool isEngineTable(const QString& name)
{
    // A fixed list, not a test of the prefix, so a table with any other name still goes through
    // the checks in problemOf.
    static const QStringList own{QStringLiteral("sqlite_sequence"), QStringLiteral("sqlite_stat1"),
                                 QStringLiteral("sqlite_stat2"), QStringLiteral("sqlite_stat3"),
                                 QStringLiteral("sqlite_stat4")};
    return own.contains(name, Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every column of a table, hidden and generated ones included, with whether it is a plain one.
struct FileColumn
{
    QString name;
    bool plain;
};

QList<FileColumn> columnsOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?) ORDER BY cid"),
                                     {table});
    QList<FileColumn> columns;
    while (Statements::nextRow(q, db, table))
        columns.append({q.value(0).toString(), q.value(1).toInt() == 0});
    q.finish();
    return columns;
}

// The key columns of an index, in order; an expression among them reads as an empty name.
QStringList indexColumns(const QSqlDatabase& db, const QString& index)
{
    // cid is negative for an expression and for the rowid, so both read as empty; key = 1 drops
    // the columns SQLite appends itself. An index on (a, lower(b)) gives "a" and "".
    QSqlQuery q = Statements::run(
        db, QStringLiteral("SELECT CASE WHEN cid >= 0 THEN name ELSE '' END FROM pragma_index_xinfo(?) "
                           "WHERE key = 1 ORDER BY seqno"),
        {index});
    return Statements::firstColumnTexts(q, db, index);
}

// An index with a WHERE clause covers only some rows, which its column list does not show. An
// index that is not found counts as not partial.
bool isPartial(const QSqlDatabase& db, const QString& table, const QString& index)
{
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE name = ?"),
                                     {table, index});
    const bool partial = Statements::nextRow(q, db, index) && q.value(0).toInt() != 0;
    q.finish();
    return partial;
}

// Order counts: an index on (a, b) is not the same as one on (b, a).
bool sameColumns(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!sameName(a[i], b[i]))
            return false;
    return true;
}

// Judges the CREATE text kept in sqlite_master: CREATE VIRTUAL TABLE fails the first pattern, and
// a text ending in WITHOUT ROWID is turned down by the second.
bool plainTableText(const QString& sql)
{
    static const QRegularExpression plain(QStringLiteral(R"(^\s*CREATE\s+TABLE\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression withoutRowid(QStringLiteral(R"(\bWITHOUT\s+ROWID\s*$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return plain.match(sql).hasMatch() && !withoutRowid.match(sql.trimmed()).hasMatch();
}

ExpectedSchema readProgramSchema()
{
    // Gives each call its own connection name, since addDatabase replaces a connection whose name
    // is already in use.
    static QAtomicInt counter;
    const QString name = QStringLiteral("pulsoria-schema-%1").arg(counter.fetchAndAddRelaxed(1));
    ExpectedSchema schema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw DatabaseError(DatabaseError::EngineError, QStringLiteral("The built-in schema cannot be read."));
        try {
            for (const QString& statement : ServerSchema::fileStatements())
                Statements::run(db, statement);
        } catch (const ServerSchema::SchemaRuleError& e) {
            // Rethrown so that a broken rule in the built-in statements reaches callers as the
            // same type as the failed open above.
            throw DatabaseError(DatabaseError::EngineError, e.message);
        }
        // Engine tables such as sqlite_sequence must stay out: problemOf skips them in the checked
        // database, so an expected one would be reported as missing.
        QSqlQuery tables = Statements::run(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
        for (const QString& table : Statements::firstColumnTexts(tables, db, QStringLiteral("schema"))) {
            ExpectedSchema::Table expected{table, {}, {}, false};
            for (const FileColumn& column : columnsOf(db, table))
                expected.columns << column.name;
            // There is no break after a match, so both CLAVE_TRASPASO entries apply: the table
            // becomes optional, and so does its Centro column.
            for (const LaterAddition& addition : LaterAdditions) {
                if (!sameName(QLatin1String(addition.table), table))
                    continue;
                if (addition.column)
                    expected.optionalColumns << QLatin1String(addition.column);
                else
                    expected.optional = true;
            }
            schema.tables << expected;
        }
        // sql is NULL for the indexes SQLite makes for a PRIMARY KEY or UNIQUE constraint, so only
        // those from CREATE INDEX are kept.
        QSqlQuery indexes = Statements::run(
            db, QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
        // Collected first, so that the pass over sqlite_master is finished before indexColumns
        // runs its own queries.
        QList<QPair<QString, QString>> named;
        while (Statements::nextRow(indexes, db, QStringLiteral("schema")))
            named.append({indexes.value(0).toString(), indexes.value(1).toString()});
        indexes.finish();
        for (const auto& [index, table] : named)
            schema.indexes.append({index, table, indexColumns(db, index)});
        Statements::forget(name);
        db.close();
    }
    // Qt wants no QSqlDatabase or query of a connection alive when it is removed; the block above
    // has ended theirs.
    QSqlDatabase::removeDatabase(name);
    return schema;
}

} // namespace

// The pointer leads into tables, so it is good only while this schema lives and that list is
// unchanged.
const ExpectedSchema::Table* ExpectedSchema::table(const QString& name) const
{
    for (const Table& t : tables)
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

SchemaMismatch::SchemaMismatch(const SchemaProblem& problem, const QString& file)
    : DatabaseError(NotThisProgramsDatabase,
                    QStringLiteral("'%1' does not hold the program's schema: %2 %3 %4")
                        .arg(QDir::toNativeSeparators(file))
                        .arg(int(problem.kind))
                        .arg(problem.object, problem.detail)),
      problem_(problem)
{
}

namespace SchemaCheck {

// Read on the first call and kept until the program ends. If the read throws, nothing is kept and
// the next call tries again.
const ExpectedSchema& program()
{
    static const ExpectedSchema schema = readProgramSchema();
    return schema;
}

// nullopt means no problem. A database without any objects gives MissingTable for the first
// expected table that is not optional.
std::optional<SchemaProblem> problemOf(const QSqlDatabase& db, const ExpectedSchema& expected)
{
    using K = SchemaProblem::Kind;
    struct Entry
    {
        QString type, name, table, sql;
    };
    QList<Entry> entries;
    {
        QSqlQuery q = Statements::run(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
        while (Statements::nextRow(q, db, QStringLiteral("sqlite_master")))
            entries.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        q.finish();
    }

    // What can run code on a read or a write comes first: views and triggers never come in.
    for (const Entry& entry : entries) {
        if (entry.type == QLatin1String("trigger"))
            return SchemaProblem{K::Trigger, entry.name, {}};
        // A view under the name of an expected table is told apart from a stray one, as it stands
        // where a table should be.
        if (entry.type == QLatin1String("view"))
            return SchemaProblem{expected.table(entry.name) ? K::NotATable : K::View, entry.name, {}};
        if (entry.type != QLatin1String("table") && entry.type != QLatin1String("index"))
            return SchemaProblem{K::OtherObject, entry.name, {}};
    }

    // Points into entries, which must not change from here on.
    QList<const Entry*> tables;
    for (const Entry& entry : entries) {
        if (entry.type != QLatin1String("table"))
            continue;
        // Comes before the name check, which would otherwise refuse sqlite_sequence as an
        // unexpected table.
        if (isEngineTable(entry.name))
            continue;
        // Tested before otherTables is looked at, so allowing further tables does not let a
        // virtual one in.
        if (!plainTableText(entry.sql))
            return SchemaProblem{expected.table(entry.name) ? K::NotATable : K::OtherObject, entry.name, {}};
        if (!expected.table(entry.name) && !expected.otherTables)
            return SchemaProblem{K::OtherObject, entry.name, {}};
        tables << &entry;
    }
    for (const ExpectedSchema::Table& table : expected.tables) {
        const auto found = std::find_if(tables.cbegin(), tables.cend(),
                                        [&](const Entry* entry) { return sameName(entry->name, table.name); });
        if (found == tables.cend()) {
            // Only absence is excused: an optional table that is present goes through the column
            // checks below.
            if (table.optional)
                continue;
            return SchemaProblem{K::MissingTable, table.name, {}};
        }
        const QList<FileColumn> columns = columnsOf(db, (*found)->name);
        for (const FileColumn& column : columns) {
            // An empty column list leaves the names unchecked, but a hidden or generated column is
            // still reported.
            const bool known = table.columns.isEmpty() || table.columns.contains(column.name, Qt::CaseInsensitive);
            if (!column.plain || !known)
                return SchemaProblem{K::UnknownColumn, table.name, column.name};
        }
        // The other direction, from the expected columns to those present: a missing Centro
        // passes, a missing column that is not optional gives MissingColumn.
        for (const QString& wanted : table.columns) {
            const bool present = std::any_of(columns.cbegin(), columns.cend(),
                                             [&](const FileColumn& column) { return sameName(column.name, wanted); });
            if (!present && !table.optionalColumns.contains(wanted, Qt::CaseInsensitive))
                return SchemaProblem{K::MissingColumn, table.name, wanted};
        }
    }
    // Any other table is plain (checked above); its columns are never read.

    for (const Entry& entry : entries) {
        if (entry.type != QLatin1String("index") || entry.sql.isEmpty())
            continue; // the engine's own index of a key or a UNIQUE column
        const QStringList columns = indexColumns(db, entry.name);
        // An expression reads as an empty name, and a null QString equals an empty one, so
        // contains finds it.
        const bool onColumns = !columns.contains(QString()) && !isPartial(db, entry.table, entry.name);
        const bool known = std::any_of(expected.indexes.cbegin(), expected.indexes.cend(), [&](const ExpectedSchema::Index& index) {
            return sameName(index.name, entry.name) && sameName(index.table, entry.table) && sameColumns(index.columns, columns);
        });
        // An index on an expression or with a WHERE clause is refused even when otherIndexes is
        // set. Others must match in name, table and columns unless otherIndexes allows them. Only
        // indexes present are looked at, so an absent one gives no problem.
        if (!onColumns || (!known && !expected.otherIndexes))
            return SchemaProblem{K::OtherObject, entry.name, {}};
    }
    return std::nullopt;
}

} // namespace SchemaCheck
