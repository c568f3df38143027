#pragma once

#include "db/FreeSpace.h"

#include <QFileDevice>
#include <QString>

#include <optional>

class DatabaseError;

// What kind of failure a user is told about. Each class has one sentence saying what happened
// and what to do, naming the user's file or folder (FailureSentence); the library's own text
// goes to standard error only.
enum class FailureClass {
    DiskFull,       // no space left where the file is written
    ReadOnly,       // the disk, folder or file cannot be written, or no permission
    NotFound,       // the folder or file is not there (a removed disk, a path through a file,
                    // a server's folder it refuses to change to)
    InUse,          // another workstation or program holds it
    Damaged,        // damaged, or not a file of this program
    Unreachable,    // the network or the server cannot be reached
    AccountRefused, // the server refused the account
    OutOfResources, // this computer had no file descriptor or memory left: nothing wrong with the file
    NotAFolder,     // a file stands where a folder is needed
    NoLocks,        // the disk or shared folder refuses file locks, without which nothing there is safe
    Other,
};

// One failure as a library or the toolkit reported it, and the user's file or folder it
// concerns (looked at when the report gives no cause).
class Failure
{
public:
    enum class Source { Sqlite, System, File, Zip, Curl, Database, None };

    // An SQLite result code (primary or extended).
    static Failure sqlite(int resultCode, const QString& place = QString());
    // An errno value.
    static Failure system(int errnoValue, const QString& place = QString());
    // A Qt file error; most carry no cause, so the place is looked at.
    static Failure file(QFileDevice::FileError error, const QString& place);
    // A libzip error code and, for the codes that have one, the system error behind it.
    static Failure zip(int zipError, int systemError, const QString& place);
    // A libcurl result code.
    static Failure curl(int curlCode, const QString& place = QString());
    // A database error, by its engine number.
    static Failure database(const DatabaseError& error, const QString& place = QString());
    // No cause known at all: only the place tells.
    static Failure at(const QString& place);

    Source source() const { return source_; }
    int code() const { return code_; }
    int systemCode() const { return systemCode_; }
    QString place() const { return place_; }

private:
    Failure(Source source, int code, int systemCode, const QString& place)
        : source_(source), code_(code), systemCode_(systemCode), place_(place)
    {
    }

    Source source_;
    int code_;
    int systemCode_;
    QString place_;
};

// The class of a failure. Where the report names no cause, the place is looked at: a missing
// folder (or a file where a folder should be) is NotFound, a folder that cannot be written
// ReadOnly, a disk with almost no free space DiskFull; otherwise Other.
FailureClass ClassOf(const Failure& failure);

// The class the place alone suggests (see ClassOf), Other when nothing is wrong with it.
FailureClass ClassOfPlace(const QString& place);

// A folder on the way to a place, and what is wrong with it.
struct WrongFolder
{
    FailureClass failureClass;
    QString folder;
};
// What keeps `folder` from being there to write in, made with what is missing of its way:
// the first of its way that exists being a file (NotAFolder), the folder itself, or the last
// of its way that exists while folders below it are still to be made, that cannot be written
// (ReadOnly), or a link on its way that leads nowhere (NotFound). Nothing when the way is clear.
std::optional<WrongFolder> WrongFolderOn(const QString& folder);

// The sentence of a class naming `place` (shown as the user knows it: native separators), in
// the running program's language or in `language`.
QString FailureSentence(FailureClass failureClass, const QString& place);
QString FailureSentenceIn(int language, FailureClass failureClass, const QString& place);

// Writes what failed and the library's own text to standard error, for whoever supports the
// school.
void LogFailureDetail(const QString& what, const QString& detail);

// Tests stand in for the free space of a disk (bytes available at a path; below 0: ask the
// system). nullptr restores the system's answer.
void setFreeSpaceProbe(qint64 (*probe)(const QString& path));
