#pragma once

#include "db/SchemaCheck.h"

#include <QSqlDatabase>
#include <QString>

// A database file that came from outside (a backup being restored, a transfer file, a previous
// version's database): checked whole before a row of it is read, and read under a bound of
// work, so that no file, damaged or crafted, can hang the program or pass for whole.
namespace OutsideFile {

// Bounds the work of every statement on the connection while it lives: what reading a file of
// `fileBytes` bytes whole takes, many times over. A statement past it stops, and its failure
// reads as a file that is not this program's (NotThisProgramsDatabase). Dropped before the
// connection closes.
class WorkLimit
{
public:
    WorkLimit(const QSqlDatabase& db, qint64 fileBytes);
    ~WorkLimit();
    WorkLimit(const WorkLimit&) = delete;
    WorkLimit& operator=(const WorkLimit&) = delete;

private:
    static int step(void* limit);
    QString connection_;
    qint64 stepsLeft_;
};

// The engine's full integrity check of the file, then its schema against `expected`, on a
// connection bounded by a WorkLimit. Throws DatabaseError: DatabaseDamaged for a file that
// fails the check (or cannot be read through), SchemaMismatch for one that holds anything
// else. `shownAs` is the user's file, named in the error.
void checkWhole(const QSqlDatabase& db, const QString& shownAs, const ExpectedSchema& expected);

} // namespace OutsideFile
