#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// What a file from outside (a backup being restored, a transfer file, a previous version's
// database) must hold before a row of it is read: its tables, each a real table with its
// columns, and nothing the program does not know (no view, trigger or virtual table; an index
// only where allowed). Only what the program's own schema describes comes in.
struct ExpectedSchema
{
    struct Table
    {
        QString name;
        QStringList columns;         // every one expected; empty: any columns
        QStringList optionalColumns; // of those, the ones a copy of an earlier release may lack
        bool optional = false;       // a copy of an earlier release may lack the whole table
    };
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
    };
    QList<Table> tables;
    QList<Index> indexes;     // allowed where present, never required
    bool otherTables = false; // plain tables beyond the list are allowed (and never read)
    bool otherIndexes = false; // plain indexes (on columns, whole tables) beyond the list too

    const Table* table(const QString& name) const;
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

// The program's own schema (data/schema/pulsoria.sql, built in): every table with its columns
// and every index. The tables and columns that later releases added, and that the program
// adds itself when it first needs them, are optional, so a copy of an earlier release passes.
const ExpectedSchema& program();

// The first thing the file of that open connection holds against `expected`, or none. Reads
// only the file's schema (sqlite_schema and the tables' column lists), never a row.
std::optional<SchemaProblem> problemOf(const QSqlDatabase& db, const ExpectedSchema& expected);

} // namespace SchemaCheck
