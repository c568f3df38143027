#include "core/BackupWorkFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const WorkFolder = "TMP";
// For whoever looks into "TMP": nothing is recognised by these names.
const char* const JobNames[] = {"copia-", "recupera-"};

// The mark of a job's folder. It is written under another name, locked first, and renamed into
// place once whole, so that while its job lives it is never seen unlocked nor half written.
const char* const MarkName = ".pulsoria-trabajo";
const char* const NewMarkName = ".pulsoria-trabajo.nuevo";
constexpr char MarkText[] = "Pulsoria: work folder of a backup or a restore, locked while its job runs.\n";
constexpr ssize_t MarkSize = sizeof(MarkText) - 1;

// A job that ends removes "TMP" once it is empty; a job making its folder in the meantime makes
// "TMP" again, this many times at most.
constexpr int MakeAttempts = 100;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// An exclusive lock of the whole file, held by this open file description (not by the
// process): 0, or the errno. Another description's lock conflicts even within this program.
int lockWhole(int fd)
{
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Removes everything in the folder open as `folder` but the entry `keep`, links as links: only
// what is inside the folder opened is reached, whatever its name leads to meanwhile. Takes
// `folder` (closes it).
bool emptyFolder(int folder, const char* keep = nullptr)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool emptied = true;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || (keep && !std::strcmp(name, keep)))
            continue;
        if (::unlinkat(folder, name, 0) == 0)
            continue;
        const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0 || !emptyFolder(inner) || ::unlinkat(folder, name, AT_REMOVEDIR) != 0)
            emptied = false;
    }
    ::closedir(listing);
    return emptied;
}

// Whether `mark` is the program's mark, still in its folder, and no job holds it. Leaves it
// locked when so: no other clean-up empties the folder meanwhile.
bool deadMark(int mark)
{
    struct stat status{};
    if (::fstat(mark, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != MarkSize)
        return false;
    if (lockWhole(mark) != 0)
        return false;
    char text[MarkSize];
    return ::pread(mark, text, MarkSize, 0) == MarkSize && std::memcmp(text, MarkText, MarkSize) == 0;
}

// Empties the folder open as `folder` of everything but its mark, held as `mark`, and then the
// mark of its text while it is held, so that no other clean-up takes the folder for a killed
// job's once it is let go. Takes `folder` (-1: none could be opened).
bool emptyAllButMark(int folder, int mark)
{
    return folder >= 0 && emptyFolder(folder, MarkName) && ::ftruncate(mark, 0) == 0;
}

// Removes the folder `name` of the work folder open as `work` when a killed job left it. The
// mark goes last, once let go: a file still open is not removed at once everywhere (a network
// folder keeps it under another name until it is closed).
bool removeLeftover(int work, const char* name)
{
    const int folder = ::openat(work, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    bool removed = false;
    const int mark = ::openat(folder, MarkName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (mark >= 0) {
        const bool emptied = deadMark(mark) && emptyAllButMark(::fcntl(folder, F_DUPFD_CLOEXEC, 0), mark);
        ::close(mark);
        removed = emptied && ::unlinkat(folder, MarkName, 0) == 0 && ::unlinkat(work, name, AT_REMOVEDIR) == 0;
    }
    ::close(folder);
    return removed;
}

} // namespace

QString BackupWorkFolder::rootIn(const QString& carpetaCopia)
{
    return QDir(carpetaCopia).filePath(QLatin1String(WorkFolder));
}

BackupWorkFolder::BackupWorkFolder(const QString& carpetaCopia, Job job) : root_(rootIn(carpetaCopia))
{
    const QByteArray root = native(root_);
    const QByteArray pattern = native(QDir(root_).filePath(QLatin1String(JobNames[job]))) + "XXXXXX";
    QDir().mkpath(carpetaCopia);
    QByteArray folder;
    for (int attempt = 1;; ++attempt) {
        if (::mkdir(root.constData(), 0777) != 0 && errno != EEXIST) {
            fail(errno);
            return;
        }
        folder = pattern;
        if (::mkdtemp(folder.data()))
            break;
        if (errno != ENOENT || attempt == MakeAttempts) {
            fail(errno);
            return;
        }
    }
    const QByteArray fresh = folder + '/' + NewMarkName;
    const int mark = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int cause = mark < 0 ? errno : lockWhole(mark);
    if (cause == 0) {
        const ssize_t written = ::write(mark, MarkText, MarkSize);
        if (written != MarkSize)
            cause = written < 0 ? errno : ENOSPC;
    }
    if (cause == 0 && ::rename(fresh.constData(), (folder + '/' + MarkName).constData()) != 0)
        cause = errno;
    if (cause != 0) {
        if (mark >= 0)
            ::close(mark);
        ::unlink(fresh.constData());
        ::rmdir(folder.constData());
        fail(cause);
        return;
    }
    marker_ = mark;
    path_ = QFile::decodeName(folder);
}

void BackupWorkFolder::fail(int cause)
{
    if (const std::optional<WrongFolder> wrong = WrongFolderOn(root_)) {
        failureClass_ = wrong->failureClass;
        failedAt_ = wrong->folder;
    } else {
        failureClass_ = ClassOf(Failure::system(cause, root_));
        failedAt_ = root_;
    }
}

// Everything but the mark goes while it is held: no other job touches the folder meanwhile.
BackupWorkFolder::~BackupWorkFolder()
{
    if (marker_ < 0)
        return;
    const QByteArray folder = native(path_);
    const bool emptied =
        emptyAllButMark(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), marker_);
    ::close(marker_);
    if (emptied) {
        ::unlink((folder + '/' + MarkName).constData());
        ::rmdir(folder.constData());
    }
    // Only when no other job is using it and nobody put anything else there; a link stays.
    ::rmdir(native(root_).constData());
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

QStringList NetejarRestesCopia(const QString& carpetaCopia)
{
    QStringList removed;
    const QString root = BackupWorkFolder::rootIn(carpetaCopia);
    // A link is followed: its folder is the work folder. Nothing below it is.
    const int work = ::open(native(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (work < 0)
        return removed;
    QList<QByteArray> names;
    const int listingFd = ::fcntl(work, F_DUPFD_CLOEXEC, 0);
    if (DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr) {
        while (const dirent* entry = ::readdir(listing))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(listing);
    } else if (listingFd >= 0) {
        ::close(listingFd);
    }
    for (const QByteArray& name : names)
        if (removeLeftover(work, name.constData()))
            removed << QDir(root).filePath(QFile::decodeName(name));
    ::close(work);
    return removed;
}
