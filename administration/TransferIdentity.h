#pragma once

#include "administration/StudentMark.h"
#include "administration/TransferFileHolder.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Cliente;

// Who a transfer file's student is in this database: by the mark his file carries
// (StudentMark), by the records his mark has gone with, or by his very row; and, his row found,
// which of the two records holds now (his row's, or his file's, set later or on a database the
// restore of an older backup knows nothing of). The import (StudentTransfer::ImportFile) asks it
// before anything is written, and keeps what it tells in its transaction.
namespace TransferIdentity {

// A transfer file's student as the import reads him.
struct InFile
{
    TransferFileHolder::Student student; // as the file holds him, his mark among it
    QVariant passwordSet;                // when the file's password was set (Null: not told)
    // The records his mark had gone with on the database that wrote the file (none in a file of
    // an earlier release).
    QList<StudentMark::Record> carried;
    bool vouched = false; // the seal verifies: nobody but a workstation of the school wrote it

    // His record as the file holds it, then the ones it carries.
    QList<StudentMark::Record> records() const;
};

// The database's student the file's is.
struct Found
{
    int code = 0;
    bool rowHere = false;   // his student row is here (not only his mark: his rows went to his stick)
    QString passwordRecord; // the password hash that opens him once his file is in
    // His row is a record his mark had before his file's (a restore older than his first exit
    // brought it back): his file's name and password replace it.
    bool takesFileRecord = false;
    // His file's password was set later than his row's (on another database, or in a session
    // whose rows stayed there): it replaces his row's.
    bool takesFilePassword = false;
    // His file's records are his by the records kept of him here, not only by a mark a seal
    // vouches for: what they carry is kept beside his mark.
    bool hisByRecords = false;
};

// What the file's student is here.
struct Match
{
    // The mark his file brings: its own, or none where it names another student here while the
    // file's records are not hers (a classmate's copy of her mark).
    QString mark;
    std::optional<Found> found; // none: he comes in as a new student
};

// Finds the file's student. A mark the database knows is his, unless nobody vouches for it and
// none of the file's records (its own and those it carries) is the student of a record kept of
// her (TransferFileHolder::IsHisRecord): then he is looked for by his very row, as in a file
// without a mark (his name, registration date and password hash as written, the first such
// student). A mark it does not know (a restore older than his first exit brought his record back
// without it) finds the unmarked row that one of the file's records, or one of the records kept
// of that mark, describes as written; the kept ones only where the file is his by them or the seal
// vouches for it; else his very row, bearing a mark of its own, under that mark. Found by another
// record than his file's while his file's is kept of his mark, his row is older than his file,
// whose record then holds. His row found here, his file's password holds where it was set later
// than his row's and the file is his by his records.
Match Find(Cliente& main, const InFile& file);

// Keeps in the caller's transaction what Find told of the student now under `code` with `mark`:
// his file's record or password where it holds (`found`), and beside his mark the record his file
// was taken in with and, where it is his by his records, the records it carries.
void Keep(Cliente& main, int code, const QString& mark, const std::optional<Found>& found, const InFile& file);

} // namespace TransferIdentity
