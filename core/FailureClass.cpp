/*
 * Turns error codes of SQLite, the system, Qt files, libzip, curl and the database layer into one
 * small set of failure classes, and each class into a sentence for the user. A Failure keeps the
 * raw code with its source and place; ClassOf picks the table for that source and, when the code
 * says too little, examines the place on disk. WrongFolderOn examines a folder by itself, without
 * any error code.
 */
#include "core/FailureClass.h"

#include "db/DatabaseError.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <curl/curl.h>
#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <unistd.h>

namespace {

// Below this, a write that failed without saying why is taken for a full disk.
constexpr qint64 AlmostFull = 1024 * 1024;

// When set, replaces the measurement of free space for every place examined, so a full disk can be
// simulated.
qint64 (*freeSpaceProbe)(const QString&) = nullptr;

qint64 freeBytes(const QString& folder)
{
    if (freeSpaceProbe)
        return freeSpaceProbe(folder);
    return FreeBytesAt(folder);
}

FailureClass ofSqlite(int code)
{
    // Extended codes keep the primary code in their low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is
    // 5, SQLITE_BUSY. Codes left to the default, such as SQLITE_IOERR, are then judged by their
    // place in ClassOf.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return FailureClass::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return FailureClass::ReadOnly;
    case SQLITE_CANTOPEN:
        return FailureClass::NotFound;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return FailureClass::InUse;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return FailureClass::Damaged;
    case SQLITE_NOMEM:
        return FailureClass::OutOfResources;
    default:
        return FailureClass::Other;
    }
}

FailureClass ofErrno(int error)
{
    switch (error) {
    // A spent quota and a file size limit count as a full disk: in each case the place takes no
    // more bytes.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FailureClass::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return FailureClass::ReadOnly;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return FailureClass::NotFound;
    case EBUSY:
    case ETXTBSY:
    // On Linux EWOULDBLOCK is the same number as EAGAIN, so it is covered here and a case of its
    // own would not compile.
    case EAGAIN:
        return FailureClass::InUse;
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ECONNREFUSED:
    case ECONNRESET:
    case ETIMEDOUT:
        return FailureClass::Unreachable;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return FailureClass::OutOfResources;
    case ENOLCK:
        return FailureClass::NoLocks;
    default:
        return FailureClass::Other;
    }
}

FailureClass ofZip(int code, int systemError)
{
    // The zip code decides first; the system's number counts only for codes not listed.
    // ZIP_ER_OPEN with EACCES becomes ReadOnly, and with 0 it stays Other, which sends ClassOf to
    // the place.
    switch (code) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    // Encrypted entries and unsupported compression count as damaged too, since the archive cannot
    // be read either way.
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_COMPRESSED_DATA:
        return FailureClass::Damaged;
    case ZIP_ER_NOENT:
        return FailureClass::NotFound;
    case ZIP_ER_RDONLY:
        return FailureClass::ReadOnly;
    case ZIP_ER_MEMORY:
        return FailureClass::OutOfResources;
    default:
        // Opening, reading, writing, renaming and removing carry the system's cause.
        return systemError != 0 ? ofErrno(systemError) : FailureClass::Other;
    }
}

FailureClass ofCurl(int code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_SSL_CONNECT_ERROR:
        return FailureClass::Unreachable;
    case CURLE_LOGIN_DENIED:
        return FailureClass::AccountRefused;
    // A folder the server refused to change to, missing or not to be entered: the account itself
    // was taken at the login.
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return FailureClass::NotFound;
    case CURLE_REMOTE_DISK_FULL:
        return FailureClass::DiskFull;
    case CURLE_OUT_OF_MEMORY:
        return FailureClass::OutOfResources;
    default:
        return FailureClass::Other;
    }
}

FailureClass ofDatabase(int number)
{
    switch (number) {
    case DatabaseError::DiskFull:
        return FailureClass::DiskFull;
    case DatabaseError::ReadOnlyDatabase:
        return FailureClass::ReadOnly;
    case DatabaseError::InvalidPath:
    case DatabaseError::FileNotFound:
        return FailureClass::NotFound;
    case DatabaseError::DatabaseInUse:
    case DatabaseError::RecordLocked:
    case DatabaseError::LockHeldOutside:
    case DatabaseError::ServerUpdateHeld:
        return FailureClass::InUse;
    case DatabaseError::DatabaseDamaged:
    case DatabaseError::NotThisProgramsDatabase:
        return FailureClass::Damaged;
    // A server that answers but is full or not ready, or lacks the database, is classed with one
    // that cannot be reached.
    case DatabaseError::ServerUnreachable:
    case DatabaseError::ServerNotReady:
    case DatabaseError::ServerFull:
    case DatabaseError::ServerDatabaseMissing:
    case DatabaseError::ConnectionLost:
        return FailureClass::Unreachable;
    case DatabaseError::ServerLoginRefused:
    case DatabaseError::ServerAddressRefused:
    case DatabaseError::ServerDirectoryRefused:
    case DatabaseError::ServerRefused:
        return FailureClass::AccountRefused;
    case DatabaseError::OutOfResources:
        return FailureClass::OutOfResources;
    default:
        return FailureClass::Other;
    }
}

// Qt's file errors are coarse, so only two are taken at their word; the rest, OpenError and
// WriteError among them, become Other and are judged by the place.
FailureClass ofFile(int error)
{
    switch (static_cast<QFileDevice::FileError>(error)) {
    case QFileDevice::ResourceError: // what Qt reports for ENOSPC on a write
        return FailureClass::DiskFull;
    case QFileDevice::PermissionsError:
        return FailureClass::ReadOnly;
    default:
        return FailureClass::Other;
    }
}

} // namespace

Failure Failure::sqlite(int resultCode, const QString& place)
{
    return Failure(Source::Sqlite, resultCode, 0, place);
}

Failure Failure::system(int errnoValue, const QString& place)
{
    return Failure(Source::System, errnoValue, 0, place);
}

Failure Failure::file(QFileDevice::FileError error, const QString& place)
{
    return Failure(Source::File, int(error), 0, place);
}

Failure Failure::zip(int zipError, int systemError, const QString& place)
{
    // The one source with two codes; the other makers pass 0 as the system code.
    return Failure(Source::Zip, zipError, systemError, place);
}

Failure Failure::curl(int curlCode, const QString& place)
{
    return Failure(Source::Curl, curlCode, 0, place);
}

Failure Failure::database(const DatabaseError& error, const QString& place)
{
    // Only the number is kept, so the class and its sentence do not depend on the error's own
    // text.
    return Failure(Source::Database, error.Number(), 0, place);
}

Failure Failure::at(const QString& place)
{
    // For a failure known only by where it happened: without a code, ClassOf rests on the place
    // alone.
    return Failure(Source::None, 0, 0, place);
}

// The code's own class stands unless it is vague: Other, or an open that failed without telling
// why. Only then is the disk consulted, so a clear code such as SQLITE_FULL is never overruled by
// what the place looks like now.
FailureClass ClassOf(const Failure& failure)
{
    FailureClass found = FailureClass::Other;
    switch (failure.source()) {
    case Failure::Source::Sqlite:
        found = ofSqlite(failure.code());
        break;
    case Failure::Source::System:
        found = ofErrno(failure.code());
        break;
    case Failure::Source::File:
        found = ofFile(failure.code());
        break;
    case Failure::Source::Zip:
        found = ofZip(failure.code(), failure.systemCode());
        break;
    case Failure::Source::Curl:
        found = ofCurl(failure.code());
        break;
    case Failure::Source::Database:
        found = ofDatabase(failure.code());
        break;
    case Failure::Source::None:
        break;
    }
    // A place that cannot be opened may be missing or unreadable: the place tells which.
    const bool vague = found == FailureClass::Other
                       || (failure.source() == Failure::Source::Sqlite && (failure.code() & 0xff) == SQLITE_CANTOPEN)
                       || (failure.source() == Failure::Source::Database
                           && failure.code() == DatabaseError::InvalidPath);
    if (vague && !failure.place().isEmpty()) {
        const FailureClass atPlace = ClassOfPlace(failure.place());
        // A place where nothing is found wrong does not wipe out what the code said:
        // SQLITE_CANTOPEN on a writable folder with room stays NotFound, but on a folder closed to
        // writing becomes ReadOnly.
        if (atPlace != FailureClass::Other || found == FailureClass::Other)
            return atPlace;
    }
    return found;
}

// Tests run from the most basic up: the folder exists, it can be written, it has room. The answer
// is about writing: a missing file in a good folder gives Other, not NotFound.
FailureClass ClassOfPlace(const QString& place)
{
    if (place.isEmpty())
        return FailureClass::Other;
    const QFileInfo info(place);
    // The folder the place is in (the place itself when it is a folder).
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return FailureClass::NotFound;
    // access() asks for the process's real user and also fails on a file system mounted read-only.
    // An existing file is tested as well, since it can be closed to writing in a writable folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0
        || (info.exists() && !info.isDir() && !info.isWritable()))
        return FailureClass::ReadOnly;
    const qint64 free = freeBytes(folder);
    // A negative figure means the space is not known and proves nothing. From 0 to 1048575 bytes
    // counts as full; 1048576 does not.
    if (free >= 0 && free < AlmostFull)
        return FailureClass::DiskFull;
    return FailureClass::Other;
}

// Climbs from the folder to its nearest existing ancestor and judges that one, because missing
// folders can still be made below it. For /srv/a/b/c where only /srv/a exists, /srv/a is tested
// and firstMissing ends as /srv/a/b. The result names the path at fault, which may be an ancestor
// of the one asked for; nullopt means no obstacle was found.
std::optional<WrongFolder> WrongFolderOn(const QString& folder)
{
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString firstMissing;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        // The root is its own parent: without this stop the loop would not end when even the root
        // is not found.
        if (parent == existing)
            return WrongFolder{FailureClass::NotFound, folder};
        firstMissing = existing;
        existing = parent;
    }
    // A file in the middle of the path ends the climb as well: it exists, but nothing can be made
    // below it.
    if (!QFileInfo(existing).isDir())
        return WrongFolder{FailureClass::NotAFolder, existing};
    if (::access(QFile::encodeName(existing).constData(), W_OK) != 0)
        return WrongFolder{FailureClass::ReadOnly, existing};
    // exists() follows links, so a link whose target is gone counts as missing above, though its
    // name is taken and no folder can be made there. Only the topmost missing part can be such a
    // link, as nothing exists below it.
    if (!firstMissing.isEmpty() && QFileInfo(firstMissing).isSymLink())
        return WrongFolder{FailureClass::NotFound, firstMissing};
    return std::nullopt;
}

QString FailureSentenceIn(int language, FailureClass failureClass, const QString& place)
{
    const QString shown = QDir::toNativeSeparators(place);
    switch (failureClass) {
    case FailureClass::DiskFull:
        return MsgTextIn(language, Msg::FailureDiskFull, shown);
    case FailureClass::ReadOnly:
        return MsgTextIn(language, Msg::FailureReadOnly, shown);
    case FailureClass::NotFound:
        return MsgTextIn(language, Msg::FailureNotFound, shown);
    case FailureClass::InUse:
        return MsgTextIn(language, Msg::FailureInUse, shown);
    case FailureClass::Damaged:
        return MsgTextIn(language, Msg::FailureDamaged, shown);
    case FailureClass::Unreachable:
        return MsgTextIn(language, Msg::FailureUnreachable, shown);
    case FailureClass::AccountRefused:
        return MsgTextIn(language, Msg::FailureAccountRefused, shown);
    case FailureClass::OutOfResources:
        return MsgTextIn(language, Msg::FailureOutOfResources, shown);
    case FailureClass::NotAFolder:
        return MsgTextIn(language, Msg::FailureNotAFolder, shown);
    case FailureClass::NoLocks:
        return MsgTextIn(language, Msg::FailureNoLocks, shown);
    case FailureClass::Other:
        break;
    }
    // Reached by Other, and by any class without a case above, so the user always gets a sentence.
    return MsgTextIn(language, Msg::FailureOther, shown);
}

QString FailureSentence(FailureClass failureClass, const QString& place)
{
    return FailureSentenceIn(runningLanguage(), failureClass, place);
}

void LogFailureDetail(const QString& what, const QString& detail)
{
    // Goes to standard error, apart from the sentence shown to the user; Qt::endl flushes, so the
    // line is out even if the program ends soon after.
    QTextStream(stderr) << "pulsoria: " << what << ": " << detail << Qt::endl;
}

void setFreeSpaceProbe(qint64 (*probe)(const QString& path))
{
    // nullptr brings back the real measurement. The setting holds for the whole process until
    // changed.
    freeSpaceProbe = probe;
}
