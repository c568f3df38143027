#pragma once

#include "administration/TransferFileHolder.h"
#include "administration/TransferSeal.h"
#include "core/FailureClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class Cliente;
struct ExpectedSchema;
namespace OutsideFile {
class CheckedCopy;
}

// A student's data on a removable volume: the transfer file "KX-<name>.MDB" (an SQLite
// database of this program holding ALUMNOS, EJER_ALUM and EJER_LETRAS with the main tables'
// columns and the student's rows; where the workstation has the school's transfer key, also
// sealed under it, TransferSeal, carrying that key's check code), its writing and its
// reading back.
namespace StudentTransfer {

// Why an export or import did not happen.
enum class Reason {
    NoVolume,         // no volume to choose
    VolumeFault,      // the volume failed (failureClass() says how: full, read-only, removed ...)
    CheckFailed,      // the file read back from the volume is not what was written
    OtherStudentsFile, // the file of that name on the volume holds another student's data
    StudentMissing,   // the student's row is not in the database
    ChangedMeanwhile, // another workstation changed his rows during the export
    Database,         // the program's own database failed
    FileMissing,
    FileUnreadable,
    TooLarge,
    NotTransferFile,
    NoStudentInFile,
    Modified,         // the seal: see Seal
    OtherKey,
    NoSchoolKeyHere,
    Unsealed,
    EarlierVersion,
    BadRow,           // a value the rules of ImportedRows refuse
    SeveralStudentsInFile,
    Damaged,          // the file fails the engine's integrity check
    WrongPassword,    // the password typed is not the file's student's
    OwnFileUnreadable, // the student's own file on the volume cannot be read whole, or does not verify
    StudentGone,      // the student's row is no longer in the database (his mark is, his code is not)
    OwnFileUnsealed,  // the student's own file on the volume is unsealed where this workstation has
                      // the school's key: written before the key was set
};

// A failure of an export or import: the number and the text the user is shown (in his
// language: what happened, what to do), why, and whether a retry may help (a locked database,
// a file not there yet).
class Error : public std::runtime_error
{
public:
    enum Kind { Other, PermissionDenied, NotFound };
    Error(int number, Reason reason, const QString& description, Kind kind = Other,
          FailureClass how = FailureClass::Other)
        : std::runtime_error(description.toStdString()), number_(number), reason_(reason),
          description_(description), kind_(kind), failureClass_(how)
    {
    }
    int Number() const { return number_; }
    QString Description() const { return description_; }
    // What the user is shown: the description is written in his language.
    QString UserText() const { return description_; }
    Reason reason() const { return reason_; }
    Kind kind() const { return kind_; }
    // For a VolumeFault: how the volume failed.
    FailureClass failureClass() const { return failureClass_; }
    // For an export that failed once its file was written whole on its volume (his rows could
    // not go, or the file he came from could not be removed): that file, which holds his work.
    const std::optional<TransferFileHolder::HeldFile>& written() const { return written_; }
    void setWritten(const TransferFileHolder::HeldFile& file) { written_ = file; }

private:
    int number_;
    Reason reason_;
    QString description_;
    Kind kind_;
    FailureClass failureClass_;
    std::optional<TransferFileHolder::HeldFile> written_;
};

// Error numbers, as users know them.
inline constexpr int FileNotFound = 53;
inline constexpr int DiskFull = 61;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int DeviceError = 57;
inline constexpr int PathNotFound = 76;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int NoTransferKey = 3265;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int ChangedByAnother = 3197;
inline constexpr int NotATransferFile = 3343;
inline constexpr int NotValidPassword = 3029;

// The largest transfer file read: a student's rows take a few hundred KB.
inline constexpr qint64 MaxFileBytes = qint64(32) * 1024 * 1024;

// "KX-" + the first five characters of the name (blanks and characters a FAT name cannot hold
// become "_"), upper-cased, + ".MDB".
QString FileName(const QString& cNombreAlumno);
// "KX-" + 0 to 5 characters + ".MDB", case ignored.
bool IsTransferFileName(const QString& name);
// The transfer files of a volume's root (regular files only), by name; throws Error when the
// root cannot be read.
QStringList TransferFiles(const QString& root);
// The files of a volume's root whose names end in `suffix` (case ignored), by name; throws
// Error when the root cannot be read.
QStringList FilesEndingIn(const QString& root, const QString& suffix);

// What a transfer file holds, definition for definition: its three tables with the main
// tables' columns and declared types and nothing else (the columns later releases added may be
// missing), the seal (none in the files of the earliest versions, no check code in those of
// later ones), the mark and the records it has gone with (none in the files of earlier
// releases).
const ExpectedSchema& FileSchema();

// A transfer file through the gate (OutsideFile::CheckedCopy): its private copy, a save into it
// cut short rolled back there, checked whole against FileSchema before a row of it is read, no
// larger than MaxFileBytes; the file itself is only read. Throws Error naming the file, ending
// with "nothing imported": NotTransferFile (what is wrong with its schema said), Damaged,
// TooLarge, FileMissing, FileUnreadable, and NotClosedProperly for a journal that cannot be
// rolled back in a copy.
std::unique_ptr<OutsideFile::CheckedCopy> CheckedFile(const QString& file);

// Progress: called once per step of the work.
using Step = std::function<void()>;

// What an export is asked to do.
struct ExportRequest
{
    int code = 0;          // the student's code; below 1 the teacher, who has no row
    QString cNombreAlumno; // his name as the session shows it (the teacher's file is named by it)
    QString root;          // the volume's root
    bool removeRows = false;
    Step step = {};
    // Replace a file of his name that holds another student's data, or no student's, or his own
    // that cannot be read whole (never taking anything of it).
    bool replaceAnother = false;
    // In a key-diskette session, the file he came from (or his last save wrote).
    std::optional<TransferFileHolder::HeldFile> cameFrom = {};
};

// What an export did.
struct Exported
{
    TransferFileHolder::HeldFile file; // the file written, on its volume, and the student it holds
    bool rowsRemoved = false;          // his rows are gone from the database
    bool keptForAnotherSession = false; // asked to go, they stay: he is inside on another
                                        // workstation too (or that cannot be told now)
    bool insideElsewhereUnknown = false; // they stay since whether he is inside elsewhere could
                                         // not be told now

    // The file's path.
    QString path() const;
};

// Writes the student's transfer file into the request's `root` and, with `removeRows`, deletes
// his ALUMNOS, EJER_ALUM and EJER_LETRAS rows from the main database. In this order, so that no
// fault of the volume loses a row: his rows are read (a student code of 1 or more without its
// ALUMNOS row is refused before the volume is touched) and his mark made when he has none
// (StudentMark); a file of his already on the volume is read whole, so that the new file holds
// what it held together with what the workstation holds, each exercise once (TransferMerge: his
// later attempt), and its password where it was set later than his row's (taken into his row
// here too); work files an export cut short left on the volume go; the file is written
// beside the old one under a temporary name, with his mark and the records it has gone with
// (StudentMark::RecordsOf), sealed where this workstation has
// the school's key, synced, read back from the volume and checked whole as the import takes it
// (seal, mark, row counts, every value under the rules of ImportedRows: BadRow otherwise),
// renamed over the target and its folder synced; last the rows go, in one transaction that
// refuses when another workstation changed them meanwhile, unless he is inside on another
// workstation too (Exported). The file is named after the name his row holds now (the
// teacher's, `cNombreAlumno`). The other students' files on the volume are never touched; a file
// of his name that holds another student's data (two names alike in their first five letters,
// or a namesake's) or no student's data is replaced only with `replaceAnother`, else refused
// (OtherStudentsFile) before anything is written; so is a file of his that cannot be read whole
// or does not verify (OwnFileUnreadable; OwnFileUnsealed when it is unsealed where this
// workstation has the key), which `replaceAnother` replaces without taking anything of it. `cameFrom` is his file whatever was changed in his record since; when his name
// now gives another file name and that file is in the same folder, the new file takes in what
// it holds, and it is then removed (when it is still as it was read), so that one file of his
// stays there. A failure once the file is in place (the file he came from not removed, his rows
// not deleted) names it (Error::written): his work is there, and here too.
Exported Export(Cliente& main, const ExportRequest& request);

// How a transfer file's seal compares with this workstation's keys (TransferSeal).
using Seal = TransferSeal::Verdict;

// The outcome of reading a transfer file.
struct Import
{
    int code = 0;     // the student's code: his own when the database held him already
    bool verified = false;
    Seal seal = Seal::Modified;
    TransferFileHolder::Student holder; // the file's student as the file held him
    bool known = false; // the database held his row already: nobody was added
    int added = 0;      // the exercises taken from the file
};

// The MAC (in hex) of a transfer database's three tables and its mark's table where it has one,
// columns and rows in file order, under `key`: what its KX_FIRMA table holds.
QByteArray Mac(Cliente& transfer, const QByteArray& key);

// The mark of who the transfer file's student is (StudentMark), empty in a file without one (of
// an earlier release, the teacher's). Throws Error (NotTransferFile, naming `file`) when its
// table holds anything but one mark.
QString MarkOf(Cliente& transfer, const QString& file);

// Asked when a file's seal does not verify, with the refusal that follows a No (its text says
// why); true takes the file in all the same.
using AcceptUnverified = std::function<bool(const Error& refusal)>;

// Whether the password typed opens the file's student, given his stored password hash (the
// file's ALUMNOS Clave as it is).
using Admits = std::function<bool(const QString& passwordRecord)>;

// Takes the transfer file's student in with his results, in one transaction. A student the
// database holds already is not added again: found as TransferIdentity::Find tells (by the mark
// his file carries, where the seal does not vouch for it only when one of the file's records,
// its own or one it carries, is the student of a record kept of her; in a file without a mark,
// by his row exactly as the file holds it; with a mark the database does not know, after a
// restore older than his first exit, by the unmarked row one of those records describes), he
// goes on under his own code, with the exercises of the file that the database lacks or holds
// an earlier attempt of (TransferMerge), his place in the courses from the file when the file's
// latest attempt is the latest of all, and his file's password where it was set later than his
// row's (his file's name too where his row is older than his first exit). A student whose mark
// the database keeps but whose row went (to his stick, at a key-diskette exit) comes back under
// the same code, so his rows left behind are his again. Anybody else is added as a new student,
// given the file's mark or a new one.
// A file over MaxFileBytes is refused unread; every row is checked (ImportedRows: each value,
// and every result the one student's; the records the file carries by the rules of those kept
// beside the marks) first. With `admits`, the password typed must open the record the file
// finds here as it will be (his row's password, or his file's where that one holds), or, for a
// file that finds no row here, the file's own (WrongPassword otherwise), before anything is
// written.
// `acceptUnverified` is asked when the seal does not verify (missing: refused); an unsealed
// file is taken without asking where this workstation has no school key either. The file is
// read from a temporary copy, so a write-protected volume imports too.
Import ImportFile(Cliente& main, const QString& file, const AcceptUnverified& acceptUnverified,
                  const Step& step = {}, const Admits& admits = {});

} // namespace StudentTransfer
