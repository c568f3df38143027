#pragma once

#include "db/DatabaseError.h"
#include "db/outside/SchemaCheck.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A database file that came from outside: a backup being restored (the chosen file or the one
// unpacked from an archive), a student's transfer file (imported, read back after an export,
// or read for the names of its students), the previous version's SQLite database, a school's
// file moved to the server. Every reader of such a file goes through CheckedCopy and reads
// nothing but its private copy, and only once the copy has passed, in this order:
// 1. The file: a regular file (a FIFO or device is never opened for reading, nor waited on),
//    opened once, through any link, only for reading, so a read-only medium, a write-protected
//    file or another account's file is read like any other; no larger than the reader's bound.
//    Its rollback journal ("-journal") and write-ahead log ("-wal") are those beside the file
//    opened (never beside a link's name), taken when SQLite would read them, each bounded like
//    the file. The room for all of it is asked before a byte is written. It is copied into a
//    private folder, with the program's own permissions (a file the program itself unpacked
//    into the work folder is moved there instead).
// 2. Journal first: a save cut short is rolled back in the copy, the saves committed in a
//    write-ahead log are taken into it and the copy set back to the rollback journal; the
//    user's file is never touched. A journal that cannot be rolled back in a copy (unreadable,
//    not a file, naming another journal) is refused: NotClosedProperly. One whose rollback would
//    make the copy larger than the file's bound is refused as too large, and so is a copy that
//    grew past it.
// 3. Its header, whole: SQLite's, as the engine accepts it (page size, reserved bytes, payload
//    fractions, schema format), its texts in UTF-8 for the program's own kinds of files (what
//    the program writes, and what a restore can copy under its open connection), the program's
//    application id for those, in rollback-journal mode, not cut short.
// 4. Definitions before data: its schema against the reader's (SchemaCheck::problemOf), on a
//    read-only connection that runs nothing the file chooses (see confine).
// 5. The engine's full integrity check, then its key counters (SchemaCheck::counterProblemOf).
// Every bound of work and time comes from the bytes really read (the file and its journals),
// never from what a header claims.
// Failures throw DatabaseError naming the user's file: FileNotFound, InvalidPath (the work
// folder), NotThisProgramsDatabase (not a regular file, unreadable, not SQLite, not the
// program's; FileTooLarge past the bound), NotClosedProperly, DatabaseDamaged (fails the check,
// cut short, a header the engine does not take, more work than its size allows),
// SchemaMismatch (its texts in another encoding too), DiskFull (NoRoom, naming the work
// folder), DiskIoError, or OutOfResources when this computer had no descriptor or memory left
// (never told as the file's fault).
namespace OutsideFile {

// Bounds the work of the statements on a connection to a file from outside while it lives: what
// reading a file of `fileBytes` bytes whole takes, many times over, in all; with Timing::Checks
// also a time proportional to the size, for the checks, which run one after another with
// nothing in between. Both are looked at every thousand steps of the engine, so one call of an
// SQL function runs to its end: confine lets the file choose none. A statement past the bound
// stops: during the gate's own checks the file is then told as damaged (DatabaseDamaged, see
// above); a reader's statement after them fails as a file that is not this program's
// (NotThisProgramsDatabase, SqliteEngine::errorFrom). Dropped before the connection closes.
class WorkLimit
{
public:
    enum class Timing { Steps, Checks };
    WorkLimit(const QSqlDatabase& db, qint64 fileBytes, Timing timing = Timing::Steps);
    ~WorkLimit();
    WorkLimit(const WorkLimit&) = delete;
    WorkLimit& operator=(const WorkLimit&) = delete;

private:
    static int step(void* limit);
    QString connection_;
    qint64 stepsLeft_;
    QDeadlineTimer deadline_;
};

// Readies a connection to a copy of a file from outside, before its first statement: no trigger
// or view can be used, the schema is not trusted (the engine refuses functions with side effects
// in it), CHECK constraints are ignored, double-quoted texts are only names, every page's cells
// are checked as they are read, and texts, statements, expressions, columns and functions'
// arguments are bounded by the file's size or far below the engine's defaults. With the schema
// matched to the reader's before any row is read (SchemaCheck::problemOf), nothing the file
// chooses runs on it. Gives the connection's WorkLimit.
std::unique_ptr<WorkLimit> confine(const QSqlDatabase& db, qint64 fileBytes,
                                   WorkLimit::Timing timing = WorkLimit::Timing::Steps);

// The largest database of the program taken from outside (a backup, a school's file for the
// server): as much as a backup's archive may unpack to.
inline constexpr qint64 MaxDatabaseBytes = qint64(2) * 1024 * 1024 * 1024;

// How a reader takes its file.
struct Rules
{
    bool programFile = true;            // the program's own kind of file: UTF-8, its application id
    qint64 maxBytes = MaxDatabaseBytes; // the largest file, each journal and the copy after its rollback
    QString workFolder;                 // where the private copy is made; empty: the system's temporary folder
    // The file is the program's own work file in `workFolder` (a backup it unpacked there): it is
    // moved into the private folder, with its journals, rather than copied.
    bool moveIn = false;
};

// A file refused unread for its size (NotThisProgramsDatabase).
class FileTooLarge : public DatabaseError
{
public:
    FileTooLarge(const QString& file, qint64 limit);
    qint64 limit() const { return limit_; }

private:
    qint64 limit_;
};

// No room in the folder the private copy is made in, for everything the gate would write there
// (DiskFull): told with that folder, whose disk lacks the room, never with the user's file.
class NoRoom : public DatabaseError
{
public:
    NoRoom(const QString& folder, const QString& why);
    QString folder() const { return folder_; }

private:
    QString folder_;
};

// The private copy of a file from outside, checked as above, and a read-only connection to it
// that is confined and bounded (WorkLimit::Timing::Steps) for the reader's statements; removed
// with the copy when this goes.
class CheckedCopy
{
public:
    CheckedCopy(const QString& file, const ExpectedSchema& expected, const Rules& rules = {});
    ~CheckedCopy();
    CheckedCopy(const CheckedCopy&) = delete;
    CheckedCopy& operator=(const CheckedCopy&) = delete;

    // The user's file, as given.
    QString file() const { return file_; }
    // The private copy and its size.
    QString path() const { return path_; }
    qint64 size() const { return size_; }
    // The copy's connection.
    QSqlDatabase db() const;
    QString connectionName() const { return connection_; }
    // The language mark the copy holds (see LanguageMark); empty when it holds none.
    QString languageMark() const;

private:
    void takeCopy(const Rules& rules);
    void settleJournal();
    void checkHeader(bool programFile, bool settled) const;
    void check(const ExpectedSchema& expected);
    void close();

    QString file_;
    QString work_;
    QTemporaryDir folder_;
    QString path_;
    qint64 size_ = 0;
    qint64 bytesRead_ = 0;
    bool journalBeside_ = false;
    QString connection_;
    std::unique_ptr<WorkLimit> limit_;
};

} // namespace OutsideFile
