/*
 * Compares the schema of a database from outside with the schema its reader expects, and completes
 * a database made by an earlier release. The expected side is made by running CREATE statements in
 * an in-memory database and reading it back with the same functions that read the copy, so both
 * sides are texts of one form that can be compared for equality. problemOf has to pass before
 * counterProblemOf, which reads rows of tables whose shape it takes as settled. LaterAdditions is
 * shared by both jobs: it makes objects optional in the expected schema and says which of them
 * addMissingObjects creates.
 */
#include "db/outside/SchemaCheck.h"

#include "db/ConnectionTeardown.h"
#include "db/outside/SqlTokens.h"
#include "db/server/ServerSchema.h"
#include "db/SqliteEngine.h"
#include "db/Statements.h"

#include <QAtomicInt>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace {

// What earlier releases of this program lacked and the program makes itself when it first
// needs it: the language mark (made at the database's open by the language mark's own code),
// the table of transfer keys with its Centro and KeyFile columns (made when a key is first
// stored or the keys an earlier version kept there move out), the
// students' marks, the record kept beside each, the records each mark has gone with and the
// moment each student's password was set, the record of the backups of the day (made at the
// open with the program's indexes, addMissingObjects). A copy without them is still whole.
struct LaterAddition
{
    const char* table;
    const char* column; // nullptr: the whole table
    // Entries left at false are only tolerated when absent; tablesMadeAtOpen, columnsMadeAtOpen
    // and addMissingObjects pass over them.
    bool madeAtOpen = false;
};
// A table and its columns are separate entries, because a copy may lack the whole table or hold it
// without the newer columns. The order of a table's columns here is the order in which
// addMissingObjects adds them, and ALTER TABLE puts each at the end. They must therefore stand
// last, and in this same order, in the program's CREATE text, or problemOf would answer
// ChangedTable for a completed database.
constexpr LaterAddition LaterAdditions[] = {
    {"MARCA_IDIOMA", nullptr},
    {"CLAVE_TRASPASO", nullptr},
    {"CLAVE_TRASPASO", "Centro"},
    {"CLAVE_TRASPASO", "KeyFile"},
    {"MARCA_ALUMNO", nullptr, true},
    {"MARCA_ALUMNO", "Nombre", true},
    {"MARCA_ALUMNO", "Clave", true},
    {"MARCA_ALUMNO", "Fecha_Alta", true},
    {"MARCA_REGISTRO", nullptr, true},
    {"ALUMNOS", "PasswordSet", true},
    {"DAY_BACKUPS", nullptr, true},
};

// The program's own CREATE TABLE text of `table` (data/schema/pulsoria.sql), or empty.
QString createText(const QString& table)
{
    // The name is escaped and must be followed by the opening parenthesis, so looking for
    // MARCA_ALUMNO cannot stop at a table whose name merely begins with it.
    const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+%1\s*\()").arg(QRegularExpression::escape(table)),
                                    QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : ServerSchema::fileStatements())
        if (create.match(statement).hasMatch())
            return statement;
    return QString();
}

// The engine's own tables, which any database of the program may hold (counters, statistics),
// each as the engine itself defines it.
struct EngineTable
{
    const char* name;
    const char* sql;
};
// problemOf compares a table under one of these names with its text here, token by token, and
// refuses it on any difference. These tables are not looked up in the expected schema.
constexpr EngineTable EngineTables[] = {
    {"sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    {"sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)"},
    {"sqlite_stat2", "CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)"},
    {"sqlite_stat3", "CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)"},
    {"sqlite_stat4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"},
};

// The pointer is into the constant array above, so it stays valid for the whole run; null means
// the name is not one of the engine's.
const EngineTable* engineTable(const QString& name)
{
    for (const EngineTable& table : EngineTables)
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasTable(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                                  {table});
    const bool found = Statements::nextRow(q, db, table);
    // Ends the SELECT although its rows may not all have been read, so it does not keep a read
    // open on the database.
    q.finish();
    return found;
}

bool hasColumn(const QSqlDatabase& db, const QString& table, const QString& column)
{
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE"),
                                  {table, column});
    const bool found = Statements::nextRow(q, db, table);
    q.finish();
    return found;
}

bool sameColumns(const QStringList& a, const QStringList& b)
{
    // The sizes are compared first because this form of std::equal reads as many items from b as a
    // has, and would run past a shorter b.
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), sameName);
}

// A CREATE TABLE text in tokens: its name, the items between its parentheses (columns and table
// constraints) and the options after them. `plain` only for "CREATE TABLE name (…)" of the file
// itself: no virtual table, no other schema's name, no "AS SELECT".
struct CreateTable
{
    bool plain = false;
    QList<QStringList> items;
    QStringList options;
};

// Walks the tokens once, counting parentheses; only commas at depth 1 separate items. "CREATE
// TABLE T (a INTEGER, b TEXT CHECK (b IN (1, 2))) STRICT" gives two items, since the comma between
// 1 and 2 stands at depth 3, and the one option STRICT. Whatever does not fit the form returns
// with `plain` false, and factsOf then asks the engine nothing about it.
CreateTable splitCreateTable(const QString& sql)
{
    const QStringList tokens = SqlTokens::of(sql);
    CreateTable create;
    if (tokens.size() < 5 || tokens[0] != QLatin1String("K:CREATE") || tokens[1] != QLatin1String("K:TABLE")
        || SqlTokens::nameOf(tokens[2]).isEmpty() || tokens[3] != QLatin1String("P:("))
        return create;
    int depth = 0;
    QStringList item;
    qsizetype i = 3;
    for (; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        // Only the outermost parenthesis is dropped. Inner ones fall through and are kept in the
        // item, so that the definitions compared later are complete.
        if (token == QLatin1String("P:(") && depth++ == 0)
            continue;
        if (token == QLatin1String("P:)") && --depth == 0)
            break;
        if (token == QLatin1String("P:,") && depth == 1) {
            create.items << item;
            item.clear();
            continue;
        }
        item << token;
    }
    // The list was never closed: `plain` stays false, though some items may already have been
    // collected.
    if (i >= tokens.size())
        return create;
    // No comma follows the last item, so the loop leaves it to be added here.
    create.items << item;
    create.options = tokens.mid(i + 1);
    create.plain = true;
    return create;
}

bool isTableConstraint(const QStringList& item)
{
    static const QStringList starts{QStringLiteral("K:CONSTRAINT"), QStringLiteral("K:PRIMARY"),
                                    QStringLiteral("K:UNIQUE"), QStringLiteral("K:CHECK"), QStringLiteral("K:FOREIGN")};
    // An empty item, as a list with nothing in it would give, counts as a constraint. factsOf
    // relies on this: it takes the first token of every item that is not one.
    return item.isEmpty() || starts.contains(item.first());
}

// One table of an open database as this check compares it: each column's definition in tokens
// with what the engine reports of it, and the table's own definition.
struct TableFacts
{
    bool created = false;    // a plain CREATE TABLE text (see CreateTable)
    bool rowidTable = false; // no WITHOUT ROWID; no option but STRICT
    // The lists of columns, types, definitions and computed flags run in parallel, one entry per
    // column in the table's order; the same index must mean the same column in all of them.
    QStringList columns;
    QStringList columnTypes;
    QStringList columnDefinitions;
    QList<bool> computed;    // per column: generated, read by evaluating an expression
    // Holds what belongs to no single column: kind, options, constraints, key indexes and the
    // number of foreign key rows. It is compared as one text, so a difference in any of these is
    // told as ChangedTable.
    QString definition;
    // True when a column is AUTOINCREMENT. In the expected schema it tells counterProblemOf which
    // tables may have a row in sqlite_sequence.
    bool counter = false;
};

// One text for all the columns of an index, as cid:name:desc:collation:key. The engine also lists
// the rowid that ends each entry of an ordinary table's index, with cid -1 and no name. An index
// on the second column NOMBRE reads as "1:NOMBRE:0:BINARY:1,-1::0:BINARY:0".
QString indexKeys(const QSqlDatabase& db, const QString& index)
{
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT cid, name, \"desc\", coll, key FROM pragma_index_xinfo(?) "
                                                     "ORDER BY seqno"),
                                  {index});
    QStringList keys;
    while (Statements::nextRow(q, db, index))
        keys << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(q.value(0).toString(), q.value(1).toString().toUpper(), q.value(2).toString(),
                         q.value(3).toString().toUpper(), q.value(4).toString());
    q.finish();
    return keys.join(QLatin1Char(','));
}

// The key columns of an index, in order; an expression among them reads as an empty name.
QStringList indexColumns(const QSqlDatabase& db, const QString& index)
{
    QSqlQuery q = Statements::run(
        db, QStringLiteral("SELECT CASE WHEN cid >= 0 THEN name ELSE '' END FROM pragma_index_xinfo(?) "
                           "WHERE key = 1 ORDER BY seqno"),
        {index});
    return Statements::firstColumnTexts(q, db, index);
}

struct IndexListing
{
    QString name;
    QString unique;
    QString origin;
    QString partial;
};

// Sorting by name makes the list independent of the order in which the indexes were created, so
// that the key texts built from it can be compared between two databases.
QList<IndexListing> indexesOf(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?) "
                                                     "ORDER BY name"),
                                  {table});
    QList<IndexListing> indexes;
    while (Statements::nextRow(q, db, table))
        indexes.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    q.finish();
    return indexes;
}

// Serves both sides of the comparison: readSchema calls it on the in-memory database, problemOf on
// the copy. `sql` must be the table's own text from sqlite_master. The token text shows what was
// written, the engine's answers show how it was understood, and the definitions hold both. The
// expected texts are built at run time, so a change of format here reaches both sides together.
TableFacts factsOf(const QSqlDatabase& db, const QString& table, const QString& sql)
{
    TableFacts facts;
    const CreateTable create = splitCreateTable(sql);
    if (!create.plain)
        return facts; // nothing more is asked of the engine about it
    facts.created = true;
    // No options at all also passes. "STRICT, WITHOUT ROWID" fails, as any token other than STRICT
    // does.
    facts.rowidTable = std::all_of(create.options.cbegin(), create.options.cend(),
                                   [](const QString& token) { return token == QLatin1String("K:STRICT"); });

    QHash<QString, QStringList> columnTokens;
    QStringList constraints;
    for (const QStringList& item : create.items) {
        if (isTableConstraint(item))
            constraints << item.join(QLatin1Char(' '));
        else
            columnTokens.insert(SqlTokens::nameOf(item.first()), item.mid(1));
    }

    sqlite3* handle = SqliteEngine::handle(db);
    if (!handle)
        throw DatabaseError(DatabaseError::EngineError, QStringLiteral("No engine handle."));
    const QByteArray tableName = table.toUtf8();
    // table_xinfo also lists generated and hidden columns, which table_info leaves out; without it
    // a computed column would go unnoticed. `hidden` is 0 for an ordinary column.
    QSqlQuery columns = Statements::run(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                                           "FROM pragma_table_xinfo(?) ORDER BY cid"),
                                        {table});
    while (Statements::nextRow(columns, db, table)) {
        const QString name = columns.value(0).toString();
        const char* collation = nullptr;
        int autoincrement = 0;
        const QByteArray columnName = name.toUtf8();
        // "main" keeps the lookup to the file's own tables. A column the engine has just listed
        // but cannot describe is told as damage, with the engine's own message.
        if (sqlite3_table_column_metadata(handle, "main", tableName.constData(), columnName.constData(), nullptr,
                                          &collation, nullptr, nullptr, &autoincrement)
            != SQLITE_OK)
            throw DatabaseError(DatabaseError::DatabaseDamaged, QString::fromUtf8(sqlite3_errmsg(handle)));
        const int hidden = columns.value(5).toInt();
        const auto tokens = columnTokens.constFind(name.toUpper());
        facts.columns << name;
        facts.columnTypes << columns.value(1).toString().toUpper();
        facts.computed << (hidden != 0);
        facts.counter = facts.counter || autoincrement != 0;
        // A column declared TEXT NOT NULL COLLATE NOCASE ends in "type=TEXT notnull=1 default=none
        // key=0 hidden=0 collate=NOCASE autoincrement=0". A column the engine reports but the text
        // does not show gets "?" for its tokens. All the values go in through one call of arg, so
        // a "%1" inside a default is not taken for a place to fill.
        facts.columnDefinitions
            << QStringLiteral("%1 | type=%2 notnull=%3 default=%4 key=%5 hidden=%6 collate=%7 autoincrement=%8")
                   .arg(tokens == columnTokens.cend() ? QStringLiteral("?") : tokens->join(QLatin1Char(' ')),
                        columns.value(1).toString().toUpper(), columns.value(2).toString(),
                        columns.value(3).isNull() ? QStringLiteral("none") : columns.value(3).toString(),
                        columns.value(4).toString(), QString::number(hidden),
                        QString::fromUtf8(collation ? collation : "").toUpper(), QString::number(autoincrement));
    }
    columns.finish();

    QString kind, withoutRowid, strict;
    QSqlQuery listed = Statements::run(db, QStringLiteral("SELECT type, wr, strict FROM pragma_table_list(?) "
                                                          "WHERE schema = 'main'"),
                                       {table});
    if (Statements::nextRow(listed, db, table)) {
        kind = listed.value(0).toString();
        withoutRowid = listed.value(1).toString();
        strict = listed.value(2).toString();
    }
    listed.finish();
    // The engine's own indexes of the table's keys and UNIQUE constraints.
    QStringList keyIndexes;
    // Origin "c" marks an index made by CREATE INDEX. Those are left out because problemOf
    // compares them one by one, and a copy that lacks one still matches its table's definition.
    for (const IndexListing& index : indexesOf(db, table))
        if (index.origin != QLatin1String("c"))
            keyIndexes << QStringLiteral("%1/%2/%3(%4)").arg(index.origin, index.unique, index.partial, indexKeys(db, index.name));
    // The count is enough here, since the text of each reference is already among the column or
    // constraint tokens. It counts rows, so a foreign key over two columns adds 2.
    QSqlQuery references = Statements::run(db, QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_list(?)"), {table});
    const QString referenceCount = Statements::nextRow(references, db, table) ? references.value(0).toString() : QString();
    references.finish();
    facts.definition = QStringLiteral("kind=%1 withoutRowid=%2 strict=%3 | options: %4 | constraints: %5 | keys: %6 | references=%7")
                           .arg(kind, withoutRowid, strict, create.options.join(QLatin1Char(' ')),
                                constraints.join(QStringLiteral(" ; ")), keyIndexes.join(QLatin1Char(' ')), referenceCount);
    return facts;
}

// An index made by a CREATE INDEX text: its tokens with what the engine reports of it.
QString indexDefinition(const QSqlDatabase& db, const QString& table, const QString& index, const QString& sql)
{
    // Stays as it is when the table does not list the index, which then cannot equal a definition
    // read from a listed one.
    QString listing = QStringLiteral("unlisted");
    for (const IndexListing& listed : indexesOf(db, table))
        if (listed.name == index)
            listing = QStringLiteral("unique=%1 origin=%2 partial=%3").arg(listed.unique, listed.origin, listed.partial);
    return QStringLiteral("%1 keys=%2 | %3").arg(listing, indexKeys(db, index), SqlTokens::of(sql).join(QLatin1Char(' ')));
}

// Builds an expected schema by letting the engine run the statements, in the order given, so a
// table must come before its indexes. Nothing is optional in the result; readProgramSchema loosens
// it afterwards.
ExpectedSchema readSchema(const QStringList& statements)
{
    // Gives each call a connection name of its own. Qt replaces a connection when the same name is
    // added again, so two calls at once would otherwise disturb each other.
    static QAtomicInt counter;
    const QString name = QStringLiteral("pulsoria-schema-%1").arg(counter.fetchAndAddRelaxed(1));
    ExpectedSchema schema;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw DatabaseError(DatabaseError::EngineError, QStringLiteral("The built-in schema cannot be read."));
        for (const QString& statement : statements)
            Statements::run(db, statement);
        // The name filter leaves out the engine's own tables, such as the sqlite_sequence that
        // appears with the first AUTOINCREMENT table; problemOf handles those separately.
        QSqlQuery tables = Statements::run(
            db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                               "ORDER BY rowid"));
        // The list is read to its end and closed before factsOf starts queries of its own on the
        // same connection.
        QList<QPair<QString, QString>> made;
        while (Statements::nextRow(tables, db, QStringLiteral("schema")))
            made.append({tables.value(0).toString(), tables.value(1).toString()});
        tables.finish();
        for (const auto& [table, sql] : made) {
            const TableFacts facts = factsOf(db, table, sql);
            schema.tables << ExpectedSchema::Table{table,         facts.columns,           {},
                                                   false,         facts.columnTypes,       facts.columnDefinitions,
                                                   facts.definition, facts.counter};
        }
        // An index without a text is the engine's own, for a key or a UNIQUE constraint, and is
        // already in its table's definition.
        QSqlQuery indexes = Statements::run(
            db, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
        QList<std::array<QString, 3>> named;
        while (Statements::nextRow(indexes, db, QStringLiteral("schema")))
            named.append({indexes.value(0).toString(), indexes.value(1).toString(), indexes.value(2).toString()});
        indexes.finish();
        // The original text is kept beside the definition because addMissingObjects runs it to
        // create the index.
        for (const auto& [index, table, sql] : named)
            schema.indexes.append({index, table, indexColumns(db, index), indexDefinition(db, table, index, sql), sql});
    }
    // Comes after the block so that the connection and its queries are already destroyed; Qt
    // requires that nothing still uses a connection when it is removed.
    tearDownConnection(name);
    return schema;
}

ExpectedSchema readProgramSchema()
{
    QStringList statements;
    try {
        statements = ServerSchema::fileStatements();
    } catch (const ServerSchema::SchemaRuleError& e) {
        // Turned into a DatabaseError so that callers of program() have one kind of failure to
        // handle.
        throw DatabaseError(DatabaseError::EngineError, e.message);
    }
    ExpectedSchema schema = readSchema(statements);
    for (const LaterAddition& addition : LaterAdditions) {
        ExpectedSchema::Table* table = schema.table(QLatin1String(addition.table));
        if (!table)
            continue;
        // A table can get both marks: CLAVE_TRASPASO may be absent, and when present may lack
        // Centro or KeyFile.
        if (addition.column)
            table->optionalColumns << QLatin1String(addition.column);
        else
            table->optional = true;
    }
    return schema;
}

} // namespace

// Ignores case, as SQLite does for table names. The pointer goes into `tables`, so it is good only
// while that list is left unchanged; null means the schema does not know the table.
const ExpectedSchema::Table* ExpectedSchema::table(const QString& name) const
{
    for (const Table& t : tables)
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

ExpectedSchema::Table* ExpectedSchema::table(const QString& name)
{
    for (Table& t : tables)
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

// To a caller that knows only DatabaseError this is NotThisProgramsDatabase; the problem is kept
// whole for one that wants the exact object.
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

const ExpectedSchema& program()
{
    // Built on the first call and shared from then on. C++ makes other threads wait for that first
    // build, and if it throws, the next call tries again.
    static const ExpectedSchema schema = readProgramSchema();
    return schema;
}

ExpectedSchema fromStatements(const QStringList& statements)
{
    return readSchema(statements);
}

// Gives the first difference found, or nothing when the schema matches. The order is part of the
// rule: the number of objects, then kinds that can run code, then each table's text, then columns
// and definitions, and indexes last. It reads the schema and asks the engine about it, but reads
// no row of the file's own tables.
std::optional<SchemaProblem> problemOf(const QSqlDatabase& db, const ExpectedSchema& expected)
{
    using K = SchemaProblem::Kind;
    struct Entry
    {
        QString type, name, table, sql;
    };
    QList<Entry> entries;
    {
        // Counted first, under the connection's bound of work and time like every statement
        // here; each object below costs the engine work that grows with their number.
        QSqlQuery count = Statements::run(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        const qint64 objects = Statements::nextRow(count, db, QStringLiteral("sqlite_master")) ? count.value(0).toLongLong() : 0;
        count.finish();
        // Exactly MaxObjects objects still pass.
        if (objects > MaxObjects)
            return SchemaProblem{K::TooManyObjects, {}, QString::number(objects)};
        QSqlQuery q = Statements::run(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
        while (Statements::nextRow(q, db, QStringLiteral("sqlite_master")))
            entries.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        q.finish();
    }

    // What can run code on a read or a write comes first: views and triggers never come in.
    for (const Entry& entry : entries) {
        if (entry.type == QLatin1String("trigger"))
            return SchemaProblem{K::Trigger, entry.name, {}};
        // A view under the name of an expected table is told as that table being of the wrong
        // kind; any other is told as a view.
        if (entry.type == QLatin1String("view"))
            return SchemaProblem{expected.table(entry.name) ? K::NotATable : K::View, entry.name, {}};
        if (entry.type != QLatin1String("table") && entry.type != QLatin1String("index"))
            return SchemaProblem{K::OtherObject, entry.name, {}};
    }

    // Every table, before the engine is asked anything of it: a plain table of the file itself.
    QHash<QString, TableFacts> found;
    for (const Entry& entry : entries) {
        if (entry.type != QLatin1String("table"))
            continue;
        if (const EngineTable* own = engineTable(entry.name)) {
            // Compared as tokens rather than as raw text, and a match goes no further: the table
            // is not entered in `found`.
            if (SqlTokens::of(entry.sql) != SqlTokens::of(QLatin1String(own->sql)))
                return SchemaProblem{K::OtherObject, entry.name, {}};
            continue;
        }
        const ExpectedSchema::Table* wanted = expected.table(entry.name);
        if (!wanted && !expected.otherTables)
            return SchemaProblem{K::OtherObject, entry.name, {}};
        const TableFacts facts = factsOf(db, entry.name, entry.sql);
        if (!facts.created)
            return SchemaProblem{wanted ? K::NotATable : K::OtherObject, entry.name, {}};
        // An expected table without column definitions is matched by names only, and a table the
        // reader does not know has nothing to be compared with. For these the shape is checked
        // here. For the others the same facts are part of the definitions compared below.
        if (!wanted || wanted->columnDefinitions.isEmpty()) {
            // By names: a plain table whose rows are stored, never computed.
            if (!facts.rowidTable)
                return SchemaProblem{wanted ? K::NotATable : K::OtherObject, entry.name, {}};
            for (qsizetype i = 0; i < facts.columns.size(); ++i)
                if (facts.computed[i])
                    return SchemaProblem{K::UnknownColumn, entry.name, facts.columns[i]};
        }
        found.insert(entry.name.toUpper(), facts);
    }

    for (const ExpectedSchema::Table& table : expected.tables) {
        const auto file = found.constFind(table.name.toUpper());
        if (file == found.cend()) {
            if (table.optional)
                continue;
            return SchemaProblem{K::MissingTable, table.name, {}};
        }
        // Matching by names ignores order and types. An expected table with an empty column list
        // accepts whatever columns the file has.
        if (table.columnDefinitions.isEmpty()) {
            for (const QString& column : file->columns)
                if (!table.columns.isEmpty() && !table.columns.contains(column, Qt::CaseInsensitive))
                    return SchemaProblem{K::UnknownColumn, table.name, column};
            for (const QString& wanted : table.columns)
                if (!file->columns.contains(wanted, Qt::CaseInsensitive)
                    && !table.optionalColumns.contains(wanted, Qt::CaseInsensitive))
                    return SchemaProblem{K::MissingColumn, table.name, wanted};
            continue;
        }
        // Definition for definition, in order; a copy of an earlier release may lack the
        // optional columns.
        qsizetype at = 0;
        // `i` walks the expected columns and `at` the file's, which moves on only at a match. With
        // A, B, C expected and B optional, a file holding A, C passes: B is skipped and C is
        // compared with the second column. A file holding A, C, B is refused at B, which is there
        // but not in its place.
        for (qsizetype i = 0; i < table.columns.size(); ++i) {
            const QString& wanted = table.columns[i];
            if (at < file->columns.size() && sameName(file->columns[at], wanted)) {
                if (file->columnDefinitions[at] != table.columnDefinitions[i])
                    return SchemaProblem{K::ChangedColumn, table.name, wanted};
                ++at;
            } else if (file->columns.contains(wanted, Qt::CaseInsensitive)) {
                return SchemaProblem{K::ChangedTable, table.name, {}}; // in another order
            } else if (!table.optionalColumns.contains(wanted, Qt::CaseInsensitive)) {
                return SchemaProblem{K::MissingColumn, table.name, wanted};
            }
        }
        // All expected columns have been matched or skipped by now, so what remains in the file is
        // unknown. An unknown column in the middle is met earlier, when the next expected column
        // is found out of place, and told as ChangedTable.
        if (at < file->columns.size())
            return SchemaProblem{K::UnknownColumn, table.name, file->columns[at]};
        if (file->definition != table.definition)
            return SchemaProblem{K::ChangedTable, table.name, {}};
    }
    // Any other table is plain (checked above); its columns are never read.

    for (const Entry& entry : entries) {
        if (entry.type != QLatin1String("index") || entry.sql.isEmpty())
            continue; // the engine's own index of a key or a UNIQUE constraint: part of its table's definition
        const auto wanted = std::find_if(expected.indexes.cbegin(), expected.indexes.cend(),
                                         [&](const ExpectedSchema::Index& index) { return sameName(index.name, entry.name); });
        // An index known by definition must match it in full: uniqueness, key columns, collations
        // and text.
        if (wanted != expected.indexes.cend() && !wanted->definition.isEmpty()) {
            if (indexDefinition(db, entry.table, entry.name, entry.sql) != wanted->definition)
                return SchemaProblem{K::ChangedIndex, entry.name, {}};
            continue;
        }
        // An index known by name only, or not at all, must be on plain columns and cover every
        // row: an expression or a WHERE would be the file's own choice, evaluated by the engine.
        const QStringList columns = indexColumns(db, entry.name);
        const QList<IndexListing> listing = indexesOf(db, entry.table);
        const bool partial = std::any_of(listing.cbegin(), listing.cend(), [&](const IndexListing& listed) {
            return listed.name == entry.name && listed.partial != QLatin1String("0");
        });
        // indexColumns gives an empty name for an expression, and in Qt a null QString equals an
        // empty one, so this finds it.
        const bool onColumns = !columns.contains(QString()) && !partial;
        const bool known = wanted != expected.indexes.cend() && sameName(wanted->table, entry.table)
                           && sameColumns(wanted->columns, columns);
        if (!onColumns || (!known && !expected.otherIndexes))
            return SchemaProblem{K::OtherObject, entry.name, {}};
    }
    return std::nullopt;
}

// Finds counters and keys so high that new rows could run out of numbers, and counter rows the
// program could not have. It queries the tables by name, so problemOf must have accepted the
// schema first.
std::optional<SchemaProblem> counterProblemOf(const QSqlDatabase& db, const ExpectedSchema& expected)
{
    using K = SchemaProblem::Kind;
    // A schema matched by names (the previous version's) has keys the import gives anew.
    const bool byDefinitions = std::any_of(expected.tables.cbegin(), expected.tables.cend(),
                                           [](const ExpectedSchema::Table& table) { return !table.columnDefinitions.isEmpty(); });
    if (!byDefinitions || !hasTable(db, QStringLiteral("sqlite_sequence")))
        return std::nullopt;
    // The columns of sqlite_sequence have no declared type, so `seq` can hold a text or a
    // fraction. toLongLong alone would hide that, hence the typeof.
    QSqlQuery q = Statements::run(db, QStringLiteral("SELECT name, typeof(seq), seq FROM sqlite_sequence"));
    QStringList counted;
    std::optional<SchemaProblem> problem;
    while (!problem && Statements::nextRow(q, db, QStringLiteral("sqlite_sequence"))) {
        const QString name = q.value(0).toString();
        const ExpectedSchema::Table* table = expected.table(name);
        const bool whole = q.value(1).toString() == QLatin1String("integer");
        const qint64 value = q.value(2).toLongLong();
        // One answer covers every bad row: a table that is unknown or has no counter, a second row
        // for the same table, a value that is not an integer, is negative, or has reached
        // KeyCeiling.
        if (!table || !table->counter || counted.contains(name, Qt::CaseInsensitive) || !whole || value < 0
            || value >= KeyCeiling)
            problem = SchemaProblem{K::CounterAtEnd, name, q.value(2).toString()};
        counted << name;
    }
    q.finish();
    if (problem)
        return problem;
    // The keys themselves: the next one follows the largest.
    for (const ExpectedSchema::Table& table : expected.tables) {
        // An optional table may be absent from the copy, and selecting from it would fail.
        if (!table.counter || !hasTable(db, table.name))
            continue;
        // The name is the program's own.
        QSqlQuery largest = Statements::run(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(Statements::quoted(table.name)));
        const bool past = Statements::nextRow(largest, db, table.name) && !largest.value(0).isNull()
                          && largest.value(0).toLongLong() >= KeyCeiling;
        const QString value = largest.value(0).toString();
        largest.finish();
        if (past)
            return SchemaProblem{K::CounterAtEnd, table.name, value};
    }
    return std::nullopt;
}

// With the entries above this gives MARCA_ALUMNO, MARCA_REGISTRO and DAY_BACKUPS; CLAVE_TRASPASO
// is left out because it is not made at the open.
QStringList tablesMadeAtOpen()
{
    QStringList tables;
    for (const LaterAddition& addition : LaterAdditions)
        if (addition.madeAtOpen && !addition.column)
            tables << QLatin1String(addition.table);
    return tables;
}

QList<LaterColumn> columnsMadeAtOpen()
{
    QList<LaterColumn> columns;
    for (const LaterAddition& addition : LaterAdditions)
        if (addition.madeAtOpen && addition.column)
            columns.append({QLatin1String(addition.table), QLatin1String(addition.column)});
    return columns;
}

// Collects every needed statement first, in the order tables, columns, indexes, because an index
// may need a table or column added just before it. Then it runs them in one transaction. True also
// when nothing was needed; false on a database error, with the detail dropped. It must not be
// called inside a transaction, since BEGIN would fail there.
bool addMissingObjects(const QSqlDatabase& db)
{
    try {
        QSqlQuery listed = Statements::run(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')"));
        QStringList tables;
        QStringList indexes;
        while (Statements::nextRow(listed, db, QStringLiteral("sqlite_master")))
            (listed.value(0).toString() == QLatin1String("table") ? tables : indexes) << listed.value(1).toString();
        listed.finish();
        QStringList missing;
        QStringList made;
        for (const LaterAddition& addition : LaterAdditions)
            if (addition.madeAtOpen && !addition.column && !tables.contains(QLatin1String(addition.table), Qt::CaseInsensitive)) {
                const QString sql = createText(QLatin1String(addition.table));
                if (sql.isEmpty())
                    continue;
                missing << sql;
                // Counted as present from here on, so that the indexes of the new table are
                // created too.
                tables << QLatin1String(addition.table);
                // A table made from the current text already has its later columns; adding them
                // again would fail as duplicates and undo the whole transaction.
                made << QLatin1String(addition.table);
            }
        // The columns a later release added to a table an earlier one made.
        for (const LaterColumn& later : columnsMadeAtOpen()) {
            if (!tables.contains(later.table, Qt::CaseInsensitive) || made.contains(later.table, Qt::CaseInsensitive)
                || hasColumn(db, later.table, later.column))
                continue;
            const QString definition = ServerSchema::fileColumnDefinition(later.table, later.column);
            if (!definition.isEmpty())
                missing << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(later.table, definition);
        }
        // Only names are compared: an index that exists under the same name is left as it is,
        // whatever its definition.
        for (const ExpectedSchema::Index& index : program().indexes)
            if (!indexes.contains(index.name, Qt::CaseInsensitive) && tables.contains(index.table, Qt::CaseInsensitive))
                missing << index.sql;
        // Leaves before any transaction starts, so opening a complete database takes no write
        // lock.
        if (missing.isEmpty())
            return true;
        // Takes the write lock at once, so another writer makes this fail before anything has been
        // created. SQLite undoes CREATE and ALTER with the rest of a transaction, so the database
        // gets all the objects or none.
        Statements::run(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // The texts are the program's own (data/schema/pulsoria.sql).
            for (const QString& sql : std::as_const(missing))
                Statements::run(db, sql);
            Statements::run(db, QStringLiteral("COMMIT"));
        } catch (const DatabaseError&) {
            // Run directly through QSqlQuery, which reports failure by its return value: a
            // ROLLBACK that fails does not throw in place of the error being passed on.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

} // namespace SchemaCheck
