#pragma once

#include "administration/StudentMark.h"
#include "administration/TransferMerge.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Cliente;
class Recordset;

// The database half of a student's transfer: a transfer file's student added to the program's
// database, or what his file holds taken into his rows there (TransferMerge's rules: each
// exercise once, his later attempt), and his rows removed once his file is safe. The tables are
// the program's ALUMNOS, EJER_ALUM and EJER_LETRAS, in that order; the writes of AddStudent and
// MergeInto go into the caller's transaction. Each takes a time linear in the rows of both sides.
namespace TransferRecords {

using TransferMerge::TableRows;

// The tables a student's transfer carries, in this order: a transfer file's, and a FileRows'.
inline const QStringList Tables = {QStringLiteral("ALUMNOS"), QStringLiteral("EJER_ALUM"), QStringLiteral("EJER_LETRAS")};

// A table's rows as a record set gives them, from where it stands to its end.
TableRows RowsOf(Recordset& rs);

// Inserts one row into `table` (one of the three) of that database; the column names are the
// program schema's own.
void InsertRow(Cliente& cliente, const QString& table, const QStringList& names, const QVariantList& values);

// What a transfer file brings in: its three tables, rows in file order, and the mark of who its
// student is (empty: none, or one that does not name him here).
struct FileRows
{
    QList<TableRows> tables;
    QString mark;

    TransferMerge::Results results() const { return {tables[1], tables[2]}; }
};

// Adds the file's student with every result of his file: under `code` when the database keeps
// his mark from an earlier stay (0: a new code), else given the file's mark or a new one.
// Returns his code.
int AddStudent(Cliente& main, const FileRows& file, int code);

// Takes into the student's rows what his file holds that they lack: the exercises whose attempt
// in the file is later, or that he has no attempt of here, each with its letters; his place in
// the courses when the file's latest attempt is the latest of all; the file's mark when he has
// none yet. Returns how many exercises came in.
int MergeInto(Cliente& main, int code, const FileRows& file);

// Deletes the student's rows, in one transaction, unless a table now holds another number of
// his rows than `counts` (his rows of each table when they were read), or his name, password
// hash or registration date is no longer what his file was written with (`written`: the teacher
// saved a new name or password meanwhile, which the file lacks): every row then stays, and it
// answers false. Otherwise only the numbers are compared: a result changed in place since (an
// exercise done again, his place in the courses) goes with the rest. What keeps another
// workstation's work is the caller's check before it that he is inside on no other workstation
// (Cliente::StudentInsideElsewhere). His mark stays, with the record his file was written with
// kept beside it (StudentMark::KeepRecord).
bool RemoveStudent(Cliente& main, int code, const QList<int>& counts, const StudentMark::Record& written);

} // namespace TransferRecords
