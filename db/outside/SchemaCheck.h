#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// What a file from outside (a backup being restored, a transfer file, a previous version's
// database) may hold before a row of it is read. A schema the program writes itself (its own
// database, a transfer file) is matched definition for definition: each table's columns in
// order with their types, keys, AUTOINCREMENT, NOT NULL, DEFAULT, COLLATE, CHECK, UNIQUE and
// generated columns, its table constraints, STRICT and WITHOUT ROWID, each index's uniqueness
// and columns. Both what the engine reports of each (its pragmas and column metadata) and the
// tokens of each CREATE text (SqlTokens) must be the program's own. A previous version's schema
// is matched by names: plain tables only. Never a view, trigger or virtual table.
struct ExpectedSchema
{
    struct Table
    {
        QString name;
        QStringList columns;           // every one expected, in order; empty: any plain columns
        QStringList optionalColumns;   // of those, the ones a copy of an earlier release may lack
        bool optional = false;         // a copy of an earlier release may lack the whole table
        QStringList columnTypes;       // one per column: its declared type, upper-cased
        QStringList columnDefinitions; // one per column, what the engine reports and its tokens; empty: by names
        QString definition;            // the table's own: kind, options, table constraints, key indexes
        bool counter = false;          // a column of it is AUTOINCREMENT
    };
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
        QString definition; // empty: any index on plain columns (otherIndexes)
        QString sql;        // the program's own CREATE INDEX text, which makes it where it is missing
    };
    QList<Table> tables;
    // Matched where present; one that is missing is made as the program opens the database
    // (SchemaCheck::addMissingObjects), as a copy of an earlier release lacks the later ones.
    QList<Index> indexes;
    bool otherTables = false; // plain tables beyond the list are allowed (and never read)
    bool otherIndexes = false; // plain indexes (on columns, whole tables) beyond the list too

    const Table* table(const QString& name) const;
    Table* table(const QString& name);
};

// One thing a file holds against the schema, to be told to the user.
struct SchemaProblem
{
    enum class Kind {
        MissingTable,  // `object` is missing
        NotATable,     // `object` is there as a view or a virtual table
        MissingColumn, // `object` lacks the column `detail`
        UnknownColumn, // `object` has the column `detail`, which the program does not know
        View,          // a view `object`
        Trigger,       // a trigger `object`
        OtherObject,   // a table, index or other object `object` the program does not know
        ChangedColumn, // the column `detail` of `object` is defined otherwise than the program does
        ChangedTable,  // `object` has constraints or options the program never gives it
        ChangedIndex,  // the index `object` is defined otherwise than the program does
        CounterAtEnd,  // the key counter of `object` stands at `detail`, past what the program's keys reach
        TextEncoding,  // its texts are kept in the encoding `detail`, not UTF-8
        TooManyObjects, // it holds `detail` objects, far more than any file of its kind
    };
    Kind kind = Kind::OtherObject;
    QString object;
    QString detail;
};

// A file refused for its schema (NotThisProgramsDatabase), with the first thing found wrong.
class SchemaMismatch : public DatabaseError
{
public:
    SchemaMismatch(const SchemaProblem& problem, const QString& file);
    SchemaProblem problem() const { return problem_; }

private:
    SchemaProblem problem_;
};

namespace SchemaCheck {

// The program's own schema (data/schema/pulsoria.sql, built in), definition for definition. The
// tables and columns that later releases added, and that the program adds itself when it first
// needs them, are optional, so a copy of an earlier release passes.
const ExpectedSchema& program();

// The schema `statements` (the program's own CREATE TABLE and CREATE INDEX texts) make,
// definition for definition, read from an empty database in memory.
ExpectedSchema fromStatements(const QStringList& statements);

// The most objects (tables, indexes, views, triggers) a file from outside may hold: far more than
// the program's own files (some forty) or the previous version's database hold. Every check
// after the count asks the engine about each object, in work that grows faster than their number.
inline constexpr int MaxObjects = 1000;

// The first thing the file of that open connection holds against `expected`, or none. Reads
// only the file's schema (sqlite_schema, the engine's pragmas and column metadata), never a row,
// and runs nothing the file defines. Objects past MaxObjects are refused before any is looked
// at (TooManyObjects).
std::optional<SchemaProblem> problemOf(const QSqlDatabase& db, const ExpectedSchema& expected);

// Makes what the open database lacks of the program's own (program()): the tables and columns
// later releases added that the program makes at the open (the students' marks, the record kept
// beside each), and the indexes on tables it has, with the program's own texts, in one
// transaction. False when none could be made now (another workstation writing, no room): the
// next open tries again. Only for the program's database.
bool addMissingObjects(const QSqlDatabase& db);
// The tables later releases added that the program makes itself as it opens a database (a
// server's owner makes them on the server: other logins cannot).
QStringList tablesMadeAtOpen();
// The columns later releases added to tables of earlier ones, which the program adds itself as
// it opens a database (on a server, its owner).
struct LaterColumn
{
    QString table;
    QString column;
};
QList<LaterColumn> columnsMadeAtOpen();

// The program's codes are 32-bit numbers: a counter at or past this gives no new key.
inline constexpr qint64 KeyCeiling = 2147483647;

// After problemOf found nothing (it reads rows of the engine's own table), for a schema matched
// definition for definition: a key counter, or a key, of a table with AUTOINCREMENT at or past
// KeyCeiling (rows deleted after their insert leave a counter above the largest key, which is
// normal), or a counter of a table the program keeps none for.
std::optional<SchemaProblem> counterProblemOf(const QSqlDatabase& db, const ExpectedSchema& expected);

} // namespace SchemaCheck
