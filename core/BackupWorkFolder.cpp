#include "core/BackupWorkFolder.h"

#include "core/Backup.h"
#include "core/DayBackupFolders.h"
#include "core/SharedFolders.h"
#include "db/FileLock.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const WorkFolder = "TMP";
// For whoever looks into "TMP": nothing is recognised by these names alone.
const char* const JobNames[] = {"copia-", "recupera-"};
const char NameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int NameRandomLength = 6;

// The mark of a job's folder, and how the program makes both: only their maker may enter the
// one and read or write the other.
const char* const MarkName = ".pulsoria-trabajo";
// The previous release wrote its mark under this name first, locked, and renamed it once whole.
const char* const OldNewMarkName = ".pulsoria-trabajo.nuevo";
constexpr char MarkText[] = "Pulsoria: work folder of a backup or a restore, locked while its job runs.\n";
constexpr ssize_t MarkSize = sizeof(MarkText) - 1;
constexpr mode_t FolderMode = 0700;
constexpr mode_t MarkMode = 0600;

// A job that ends removes "TMP" once it is empty, and a clean-up may take a job's folder in the
// instant before its mark is held: a job making its folder meanwhile begins again, this many
// times at most. So does a job that finds "TMP" closed to it in the instant between another
// account's making it and giving it the backup folder's permissions.
constexpr int MakeAttempts = 100;
constexpr useconds_t ClosedRootPauseUs = 1000;

// The copy of a file across disks goes in pieces of this size; a stop is asked between them.
constexpr size_t CopyPiece = 1 << 20;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openFolderAt(int at, const char* name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int duplicate(int fd)
{
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray newJobName(const char* prefix)
{
    QByteArray name(prefix);
    for (int i = 0; i < NameRandomLength; ++i)
        name += NameLetters[QRandomGenerator::system()->bounded(int(sizeof(NameLetters) - 1))];
    return name;
}

// Whether `name` is one a job gives its folder.
bool isJobName(const char* name)
{
    for (const char* prefix : JobNames) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(name, prefix, length) != 0 || std::strlen(name) != length + NameRandomLength)
            continue;
        const char* rest = name + length;
        return std::strspn(rest, NameLetters) == size_t(NameRandomLength);
    }
    return false;
}

// The names in the folder open as `folder` (not "." and ".."), read through a descriptor of
// its own. False when they cannot be read.
bool entriesOf(int folder, QList<QByteArray>* names)
{
    const int fd = duplicate(folder);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // A duplicate shares its position with the folder's other descriptors.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            *names << QByteArray(entry->d_name);
    ::closedir(listing);
    return true;
}

// Removes everything in the folder open as `folder` but the entry `keep`, links as links: only
// what is inside the folder opened is reached, whatever its name leads to meanwhile. Takes
// `folder` (closes it; -1: none could be opened).
bool emptyFolder(int folder, const char* keep = nullptr)
{
    QList<QByteArray> names;
    const bool listed = folder >= 0 && entriesOf(folder, &names);
    bool emptied = listed;
    for (const QByteArray& name : std::as_const(names)) {
        if (keep && name == keep)
            continue;
        // What another account put there is neither removed nor entered.
        struct stat entry{};
        if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || entry.st_uid != ::geteuid()) {
            emptied = false;
            continue;
        }
        if (::unlinkat(folder, name.constData(), 0) == 0)
            continue;
        const int inner = openFolderAt(folder, name.constData());
        if (inner < 0 || !emptyFolder(inner) || ::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0)
            emptied = false;
    }
    if (folder >= 0)
        ::close(folder);
    return emptied;
}

// Whether the folder open as `folder` holds nothing but `name`.
bool holdsOnly(int folder, const char* name)
{
    QList<QByteArray> names;
    return entriesOf(folder, &names) && names == QList<QByteArray>{QByteArray(name)};
}

// What a mark open as `mark`, in a folder private to its maker (`folder`), tells.
enum class Left {
    Nothing, // a job holds it, or it is not one the program made
    Whole,   // a whole mark nobody holds: its job was killed
    Begun,   // a mark begun and never finished, or emptied by a clean-up that could not end
};

// Only a mark as the program makes it counts (its folder's maker's, private, one name), and only
// once locked here: held, it stays so while the folder is taken, and a job making its folder now
// finds it gone when it gets the lock.
Left leftBy(int mark, const struct stat& folder)
{
    struct stat status{};
    if (::fstat(mark, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != folder.st_uid
        || (status.st_mode & 07777) != MarkMode || status.st_nlink != 1 || status.st_size > MarkSize)
        return Left::Nothing;
    if (FileLock::Set(mark, F_WRLCK, 0, 0) != 0 || ::fstat(mark, &status) != 0 || status.st_size > MarkSize)
        return Left::Nothing;
    char text[MarkSize];
    const ssize_t size = status.st_size;
    if (::pread(mark, text, size_t(size), 0) != size || std::memcmp(text, MarkText, size_t(size)) != 0)
        return Left::Nothing;
    return size == MarkSize ? Left::Whole : Left::Begun;
}

// Removes the folder `name` of the folder open as `work` when a killed job left it. A whole
// mark goes last, once let go: a file still open is not removed at once everywhere (a network
// folder keeps it under another name until it is closed). A mark begun goes while held, so
// that the job that may be making it finds it gone.
bool removeLeftover(int work, const char* name)
{
    const int folder = openFolderAt(work, name);
    if (folder < 0)
        return false;
    struct stat status{};
    bool removed = false;
    // Only a folder this account made: another's (the super-user's clean-up included) is
    // neither entered nor removed.
    if (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 07777) == FolderMode) {
        bool marked = false;
        for (const char* markName : {MarkName, OldNewMarkName}) {
            const int mark = ::openat(folder, markName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (mark < 0)
                continue;
            marked = true;
            const Left left = leftBy(mark, status);
            if (left == Left::Whole && markName == MarkName) {
                const bool emptied = emptyFolder(duplicate(folder), MarkName);
                ::close(mark);
                removed = emptied && ::unlinkat(folder, MarkName, 0) == 0;
            } else if (left != Left::Nothing && holdsOnly(folder, markName)) {
                removed = ::unlinkat(folder, markName, 0) == 0;
                ::close(mark);
            } else {
                ::close(mark);
            }
            break;
        }
        // A job killed before it made its mark leaves its folder empty, which nothing else
        // makes under such a name; removing an empty folder loses nothing.
        if (marked ? removed : isJobName(name))
            removed = ::unlinkat(work, name, AT_REMOVEDIR) == 0;
    }
    ::close(folder);
    return removed;
}

QStringList removeLeftoversIn(const QString& root, const QString& trusted)
{
    QStringList removed;
    // A link is followed when the database folder's owner or the super-user made it: its folder
    // is the work folder. Nothing below it is.
    if (ForeignLinkAt(root, trusted))
        return removed;
    const int work = ::open(native(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (work < 0)
        return removed;
    QList<QByteArray> names;
    entriesOf(work, &names);
    for (const QByteArray& name : std::as_const(names))
        if (removeLeftover(work, name.constData()))
            removed << QDir(root).filePath(QFile::decodeName(name));
    ::close(work);
    return removed;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

QString BackupWorkFolder::rootIn(const QString& backupFolder)
{
    return QDir(backupFolder).filePath(QLatin1String(WorkFolder));
}

BackupWorkFolder::BackupWorkFolder(const QString& backupFolder, Job job)
    : root_(rootIn(backupFolder)), trusted_(DatabaseFolderOf(backupFolder)), job_(job)
{
    if (const int error = MakeFoldersLikeTheirParents(backupFolder)) {
        fail(error, QStringLiteral("the backup folder cannot be made"));
        return;
    }
    ownsRoot_ = true;
    make();
}

BackupWorkFolder::BackupWorkFolder(int folder, const QString& path, Job job)
    : root_(QDir::cleanPath(path)), job_(job), parent_(duplicate(folder))
{
    if (parent_ < 0) {
        fail(errno, QStringLiteral("the folder of the job's folder cannot be held"));
        return;
    }
    make();
}

// One attempt at making the job's folder: what it holds so far. Let go of (never removed) when
// the attempt ends without the folder.
struct BackupWorkFolder::Making
{
    int root = -1;
    bool madeRoot = false; // "TMP" made by this attempt
    QByteArray name;
    int folder = -1;
    int mark = -1;

    void close()
    {
        for (int* fd : {&mark, &folder, &root})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }
};

void BackupWorkFolder::make()
{
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt == MakeAttempts;
        Making making;
        Step step = openRoot(making, last);
        if (step == Step::Done)
            step = makeJobFolder(making, last);
        if (step == Step::Done)
            step = markJobFolder(making, last);
        if (step == Step::Again) {
            making.close();
            continue;
        }
        if (step == Step::Failed) {
            making.close();
            return;
        }
        rootFd_ = making.root;
        folder_ = making.folder;
        marker_ = making.mark;
        name_ = making.name;
        path_ = QDir(root_).filePath(QFile::decodeName(making.name));
        return;
    }
}

// "TMP" made when this job owns it and it is missing, then opened.
BackupWorkFolder::Step BackupWorkFolder::openRoot(Making& making, bool last)
{
    if (ownsRoot_) {
        const int error = MakeFolderLikeItsParent(root_);
        if (error != 0 && error != EEXIST) {
            fail(error, QStringLiteral("the work folder cannot be made"));
            return Step::Failed;
        }
        making.madeRoot = error == 0;
    }
    if (parent_ >= 0) {
        making.root = duplicate(parent_);
        if (making.root >= 0)
            return Step::Done;
        fail(errno, QStringLiteral("the folder of the job's folder cannot be held"));
        return Step::Failed;
    }
    // A link in its place is followed when the database folder's owner or the super-user made
    // it: "TMP" may lead to another disk.
    if (ForeignLinkAt(root_, trusted_)) {
        fail(EACCES, QStringLiteral("a link another account made is not followed"));
        return Step::Failed;
    }
    making.root = ::open(native(root_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (making.root < 0) {
        const int error = errno;
        if (error == ENOENT && ownsRoot_ && !last)
            return Step::Again;
        fail(error, QStringLiteral("the work folder cannot be opened"));
        return Step::Failed;
    }
    return Step::Done;
}

// The job's folder under a new name in "TMP", empty and private to this account.
BackupWorkFolder::Step BackupWorkFolder::makeJobFolder(Making& making, bool last)
{
    making.name = newJobName(JobNames[job_]);
    if (::mkdirat(making.root, making.name.constData(), FolderMode) != 0) {
        const int error = errno;
        // "TMP" removed by a job that ended, another account's "TMP" an instant before it
        // takes the backup folder's permissions, or a name taken.
        if (!last && (error == ENOENT || error == EEXIST || (error == EACCES && !making.madeRoot && parent_ < 0))) {
            if (error == EACCES)
                ::usleep(ClosedRootPauseUs);
            return Step::Again;
        }
        fail(error, QStringLiteral("no job's folder can be made in the work folder"));
        return Step::Failed;
    }
    making.folder = openFolderAt(making.root, making.name.constData());
    struct stat status{};
    QList<QByteArray> inside;
    // Only the empty folder this job made: a clean-up may have taken it already.
    if (making.folder < 0 || ::fstat(making.folder, &status) != 0 || !entriesOf(making.folder, &inside)
        || !inside.isEmpty()) {
        const int error = making.folder < 0 ? errno : EEXIST;
        if (!last)
            return Step::Again;
        fail(error, QStringLiteral("the job's folder went as it was made"));
        return Step::Failed;
    }
    ::fchmod(making.folder, FolderMode);
    return Step::Done;
}

// The mark made in the job's folder, locked, and written whole. A mark taken by a clean-up in
// the instant before the lock begins the attempt again (that clean-up removes the folder); a
// mark that cannot be made, locked or written takes the job's folder with it.
BackupWorkFolder::Step BackupWorkFolder::markJobFolder(Making& making, bool last)
{
    making.mark =
        ::openat(making.folder, MarkName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, MarkMode);
    int cause = making.mark < 0 ? errno : 0;
    if (cause == 0) {
        ::fchmod(making.mark, MarkMode);
        cause = FileLock::Set(making.mark, F_WRLCK, 0, 0);
    }
    struct stat held{};
    struct stat named{};
    const bool taken = (making.mark < 0 && cause == ENOENT) || FileLock::IsConflict(cause)
                       || (cause == 0
                           && (::fstat(making.mark, &held) != 0
                               || ::fstatat(making.folder, MarkName, &named, AT_SYMLINK_NOFOLLOW) != 0
                               || !sameFile(held, named)));
    if (taken && !last)
        return Step::Again;
    if (cause == 0 && !writeAll(making.mark, MarkText, size_t(MarkSize)))
        cause = errno;
    if (cause != 0 || taken) {
        if (making.mark >= 0) {
            ::unlinkat(making.folder, MarkName, 0);
            ::close(making.mark);
            making.mark = -1;
        }
        ::close(making.folder);
        making.folder = -1;
        ::unlinkat(making.root, making.name.constData(), AT_REMOVEDIR);
        fail(cause != 0 ? cause : EAGAIN, QStringLiteral("the job's folder cannot be marked"));
        return Step::Failed;
    }
    return Step::Done;
}

void BackupWorkFolder::fail(int cause, const QString& what)
{
    if (const std::optional<WrongFolder> wrong = WrongFolderOn(root_))
        failAt(cause, wrong->folder, what, wrong->failureClass);
    else
        failAt(cause, root_, what, ClassOf(Failure::system(cause, root_)));
}

void BackupWorkFolder::failAt(int cause, const QString& place, const QString& what, FailureClass failureClass)
{
    failureClass_ = failureClass;
    failedAt_ = place;
    failure_ = QStringLiteral("%1 ('%2'): %3").arg(what, QDir::toNativeSeparators(place), systemText(cause));
}

void BackupWorkFolder::failSystem(int cause, const QString& place, const QString& what)
{
    failAt(cause, place, what, ClassOf(Failure::system(cause, place)));
}

QByteArray BackupWorkFolder::whereNow() const
{
    struct stat held{};
    struct stat there{};
    if (::fstat(folder_, &held) != 0)
        return QByteArray();
    if (::fstatat(rootFd_, name_.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, there))
        return native(path_);
    // Moved away: where the system says the folder held now is.
    char link[PATH_MAX];
    const ssize_t length =
        ::readlink(QByteArrayLiteral("/proc/self/fd/").append(QByteArray::number(folder_)).constData(), link, sizeof(link));
    if (length <= 0 || size_t(length) >= sizeof(link) || link[0] != '/')
        return QByteArray();
    const QByteArray moved(link, int(length));
    return ::lstat(moved.constData(), &there) == 0 && sameFile(held, there) ? moved : QByteArray();
}

bool BackupWorkFolder::inPlace() const
{
    return marker_ >= 0 && whereNow() == native(path_);
}

// Everything goes while the mark is held, through the folder held since its making: nothing
// else is touched, and no clean-up touches the folder meanwhile. The folder itself goes where it
// is now; one that cannot be found keeps its mark, let go, for the next clean-up.
BackupWorkFolder::~BackupWorkFolder()
{
    if (parent_ >= 0)
        ::close(parent_);
    if (marker_ < 0) {
        // A "TMP" made for a folder that could not be: gone again when empty.
        if (ownsRoot_)
            ::rmdir(native(root_).constData());
        return;
    }
    const bool emptied = emptyFolder(duplicate(folder_), MarkName);
    const QByteArray where = whereNow();
    const auto removeFolder = [&] {
        return where == native(path_) ? ::unlinkat(rootFd_, name_.constData(), AT_REMOVEDIR) == 0
                                      : ::rmdir(where.constData()) == 0;
    };
    const bool unmarked = emptied && !where.isEmpty() && ::unlinkat(folder_, MarkName, 0) == 0;
    const bool removed = unmarked && removeFolder();
    ::close(marker_);
    // A network folder keeps a file removed while open under another name until it is closed.
    if (unmarked && !removed)
        removeFolder();
    ::close(folder_);
    ::close(rootFd_);
    // Only when no other job is using it and nobody put anything else there; a link stays.
    if (ownsRoot_)
        ::rmdir(native(root_).constData());
}

std::unique_ptr<BackupWorkFolder> BackupWorkFolder::forRestore(const QString& backupFolder)
{
    auto below = std::make_unique<BackupWorkFolder>(backupFolder, Restore);
    const QString database = DatabaseFolderOf(backupFolder);
    if (below->isValid()
        || (below->failureClass() != FailureClass::ReadOnly && !ForeignThingAt(below->root(), database)))
        return below;
    const int folder = ::open(native(database).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return below;
    auto beside = std::make_unique<BackupWorkFolder>(folder, database, Restore);
    ::close(folder);
    return beside;
}

bool BackupWorkFolder::isValid() const
{
    return marker_ >= 0;
}

QString BackupWorkFolder::path() const
{
    return path_;
}

QString BackupWorkFolder::filePath(const QString& name) const
{
    return QDir(path_).filePath(name);
}

BackupWorkFolder::Moved BackupWorkFolder::moveOut(const QString& name, int targetFolder, const QString& target,
                                                  const std::function<bool(const QString&)>& whole,
                                                  const std::function<bool()>& stop,
                                                  const std::function<void(double)>& progress)
{
    const QByteArray file = QFile::encodeName(name);
    struct stat folderStatus{};
    if (::fstat(targetFolder, &folderStatus) != 0) {
        const int error = errno;
        const QString folder = QFileInfo(target).absolutePath();
        failAt(error, folder, QStringLiteral("the archive's folder cannot be reached"),
               ClassOf(Failure::system(error, folder)));
        return Moved::Failed;
    }
    const int source = ::openat(folder_, file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) {
        const int error = errno;
        failAt(error, path_, QStringLiteral("the archive is not in the job's folder"), ClassOf(Failure::system(error, path_)));
        return Moved::Failed;
    }
    Moved moved = Moved::Failed;
    // Whole on its disk before it gets its name: a power cut leaves the old name or the whole file.
    if (::fsync(source) != 0) {
        failSystem(errno, path_, QStringLiteral("the archive cannot be written to its disk"));
    } else {
        GiveFileModeOf(source, folderStatus);
        moved = putInPlace(folder_, file, targetFolder, target, whole);
        if (moved == Moved::Failed && errno == EXDEV)
            moved = copyAcross(source, file, targetFolder, target, folderStatus, whole, stop, progress);
    }
    ::close(source);
    return moved;
}

namespace {

// Renames `file` of the folder open as `from` to `target` of the folder open as `to` unless
// something is there already (EEXIST). Where the disk cannot rename so, a second name is made
// and the first removed; where it has no second names either, the target is looked at first.
int renameNoReplace(int from, const char* file, int to, const char* target)
{
    if (::renameat2(from, file, to, target, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::linkat(from, file, to, target, 0) == 0) {
        ::unlinkat(from, file, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return errno;
    struct stat there{};
    if (::fstatat(to, target, &there, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(from, file, to, target) == 0 ? 0 : errno;
}

// The file `name` of the folder open as `folder`, by a path that reaches that folder whatever
// is at its name now.
QString heldPath(int folder, const QByteArray& name)
{
    return QFile::decodeName(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(folder) + '/' + name);
}

} // namespace

// Puts the file `file` of the folder open as `from` at `target`, in the folder open as `into`,
// never over a file `whole` accepts (made by another job meanwhile), always over any other, then
// writes that folder to its disk. Failed with errno set (EXDEV: another disk).
BackupWorkFolder::Moved BackupWorkFolder::putInPlace(int from, const QByteArray& file, int into, const QString& target,
                                                     const std::function<bool(const QString&)>& whole)
{
    const QByteArray to = QFile::encodeName(QFileInfo(target).fileName());
    int error = renameNoReplace(from, file.constData(), into, to.constData());
    if (error == EEXIST) {
        if (whole && whole(heldPath(into, to)))
            return Moved::AlreadyThere;
        // Not a whole file of the program's: the job's takes its place.
        error = ::renameat(from, file.constData(), into, to.constData()) == 0 ? 0 : errno;
        // In a folder only owners may remove from, another account's file stays: told as
        // what it is, not a backup of the program's.
        if (error == EPERM || error == EACCES) {
            failAt(error, target, QStringLiteral("another account's file that is no whole archive has the archive's name"),
                   FailureClass::Damaged);
            errno = error;
            return Moved::Failed;
        }
    }
    if (error != 0) {
        if (error != EXDEV)
            failSystem(error, target, QStringLiteral("the archive cannot be put in its place"));
        errno = error;
        return Moved::Failed;
    }
    // Written to its disk; a disk that cannot is no failure of the file.
    ::fsync(into);
    return Moved::InPlace;
}

// Another disk: the file open as `source` copied beside its place, in a folder of this job's
// own there, written to that disk as it goes, then put in place.
BackupWorkFolder::Moved BackupWorkFolder::copyAcross(int source, const QByteArray& file, int into,
                                                     const QString& target, const struct stat& folderStatus,
                                                     const std::function<bool(const QString&)>& whole,
                                                     const std::function<bool()>& stop,
                                                     const std::function<void(double)>& progress)
{
    const BackupWorkFolder beside(into, QFileInfo(target).absolutePath(), job_);
    if (!beside.isValid()) {
        failureClass_ = beside.failureClass_;
        failedAt_ = beside.failedAt_;
        failure_ = beside.failure_;
        return Moved::Failed;
    }
    const int copy = ::openat(beside.folder_, file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              MarkMode);
    if (copy < 0) {
        failSystem(errno, target, QStringLiteral("the archive cannot be copied to its disk"));
        return Moved::Failed;
    }
    QString place = target;
    int error = copyPieces(source, copy, stop, progress, &place);
    if (error == 0 && ::fsync(copy) != 0)
        error = errno;
    if (error == 0)
        GiveFileModeOf(copy, folderStatus);
    if (::close(copy) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        failSystem(error, place, QStringLiteral("the archive cannot be copied to its disk"));
        return Moved::Failed;
    }
    return putInPlace(beside.folder_, file, into, target, whole);
}

// Copies what `source` holds from its start into `copy`, a piece at a time, each written to its
// disk before the next, so that the last write to the disk is short; `stop` is asked before
// each piece and `progress` told the share copied after it. 0 when copied whole, else the errno
// (ECANCELED: stopped); a piece that cannot be read sets `place` to this job's folder.
int BackupWorkFolder::copyPieces(int source, int copy, const std::function<bool()>& stop,
                                 const std::function<void(double)>& progress, QString* place) const
{
    struct stat status{};
    const off_t size = ::fstat(source, &status) == 0 ? status.st_size : 0;
    QByteArray piece(int(CopyPiece), Qt::Uninitialized);
    off_t copied = 0;
    for (;;) {
        if (stop && stop())
            return ECANCELED;
        const ssize_t read = ::pread(source, piece.data(), CopyPiece, copied);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            *place = path_;
            return errno;
        }
        if (read == 0)
            return 0;
        if (!writeAll(copy, piece.constData(), size_t(read)))
            return errno;
        ::sync_file_range(copy, copied, read, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        copied += read;
        if (progress && size > 0)
            progress(std::min(1.0, double(copied) / double(size)));
    }
}

QStringList RemoveBackupLeftovers(const QString& backupFolder)
{
    const QString trusted = DatabaseFolderOf(backupFolder);
    QStringList removed = removeLeftoversIn(BackupWorkFolder::rootIn(backupFolder), trusted);
    // A job copies the day's archive across disks in a folder of its own in the weekday folder,
    // and works there when "TMP" is another account's.
    for (int day = 0; day < 7; ++day)
        for (const QString& folder :
             FoldersOfWeekday(backupFolder, WeekdayFolderName(QDate(2023, 1, 1).addDays(day))))
            removed << removeLeftoversIn(folder, trusted);
    // A restore works in the database's folder when the backup folder cannot be written.
    removed << removeLeftoversIn(trusted, trusted);
    return removed;
}
