#pragma once

#include <QList>
#include <QString>

#include <optional>

class Cliente;

// Who a student is, whatever changes in his record (his name, password or class, by him or by
// the teacher): a mark of 32 random hexadecimal digits, made at his first export or when his
// transfer file is first taken in here, kept in MARCA_ALUMNO beside his code and carried by his
// transfer file. His file finds him by it on any workstation of the database, under the code he
// had there, so his rows left behind (tests, attendance) are his again. It is drawn at random
// (128 bits), never made from what is typed, so two students, namesakes registered on one day
// included, never share one. Beside it the database keeps his record as it was when the mark
// was made and when he last left for his stick (his name, password hash and registration date),
// and every record a file of his was written or taken in with since (and those his file carried
// from the database that wrote it), so that a file carrying his mark can be told his or not
// whatever his name and password became since, here or on another database of the school. A
// database that keeps no marks (a server schema of an earlier release, until its owner opens it)
// has none: files are then told apart as before.
namespace StudentMark {

// A student's record as his mark keeps it.
struct Record
{
    QString name;
    QString passwordRecord; // his password hash
    QString registered;     // his registration date as his record holds it

    // The same record, each value as written.
    bool operator==(const Record&) const = default;
};

// A new mark.
QString New();
// Whether a text is a mark as New makes them.
bool IsWellFormed(const QString& mark);

// Whether the database keeps students' marks.
bool Kept(Cliente& cliente);
// The student's mark; empty when he has none.
QString Of(Cliente& cliente, int code);
// The code the mark was given on this database, whether his student row is here or not (his
// rows go to his stick at the key-diskette exit; his mark stays).
std::optional<int> StudentOf(Cliente& cliente, const QString& mark);
// Gives the student the mark, his record kept beside it (in the caller's transaction, if any).
// Throws DatabaseError (DuplicateKey when another student has it meanwhile: a second workstation
// taking the same file in at the same moment).
void Give(Cliente& cliente, int code, const QString& mark);
// Keeps beside the student's mark his record as it is now (in the caller's transaction, if any),
// among the records his mark has gone with too (Remember); nothing when he has no mark or no
// record here, or where the database keeps no record beside the marks (a server schema of an
// earlier release, until its owner opens it).
void KeepRecord(Cliente& cliente, int code);
// The same with his record as a file of his was just written with it (what went into the file).
void KeepRecord(Cliente& cliente, int code, const Record& written);
// His record as his mark keeps it: none for a mark kept before the database kept records beside
// the marks, or where it keeps none.
std::optional<Record> RecordOf(Cliente& cliente, int code);
// Adds `record` to the records the mark has gone with (a file of his written or taken in with
// it), once; nothing where the database keeps none (a schema of an earlier release until its
// owner opens it) or for an ill-formed mark. In the caller's transaction, if any.
void Remember(Cliente& cliente, const QString& mark, const Record& record);
// Every record kept of the student whose code it is: the one beside his mark and every one his
// mark has gone with since it was made. Empty when none is kept.
QList<Record> RecordsOf(Cliente& cliente, int code);
// The records the mark has gone with (a file of his written or taken in with each), whether a
// student here bears the mark or not: a restore older than his first exit brings his record back
// without it, and keeps these. Empty when none is kept.
QList<Record> RecordsOfMark(Cliente& cliente, const QString& mark);
// The student's mark, made and kept when he has none; empty where no marks are kept.
QString Ensure(Cliente& cliente, int code);
// The student is deleted: his mark goes with him (his stick then makes a new student).
void Forget(Cliente& cliente, int code);
// The records of marks no student has any more (their marks went in bulk, as at the previous
// version's import) go too, in the caller's transaction.
void ForgetRecordsWithoutMark(Cliente& cliente);
// Every student record here is about to be deleted (a new school year): their marks go with
// them, in the caller's transaction; a student whose rows are on his stick keeps his.
void ForgetStudentsHere(Cliente& cliente);

} // namespace StudentMark
