#include "core/SharedFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char NameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The owner and group first: a change of group may clear the set-group bit, which the mode
// then sets again where the maker may set it.
void takeOwnerAndGroup(int fd, const struct stat& made, const struct stat& parent)
{
    // Best effort: an account outside the parent's group cannot give it, and the mode still
    // tells what the folder lets others do.
    int given = 0;
    if (::geteuid() == 0 && made.st_uid != parent.st_uid)
        given = ::fchown(fd, parent.st_uid, parent.st_gid);
    else if (made.st_gid != parent.st_gid)
        given = ::fchown(fd, uid_t(-1), parent.st_gid);
    static_cast<void>(given);
}

} // namespace

int MakeFolderLikeItsParent(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(clean);
    const QByteArray parentName = QFile::encodeName(QFileInfo(clean).path());
    struct stat parent{};
    if (::stat(parentName.constData(), &parent) != 0)
        return errno;
    struct stat there{};
    if (::lstat(name.constData(), &there) == 0)
        return EEXIST;
    // Made under a name of its own, private, given its owner, group and mode there, and only
    // then put in place: nobody finds it with its maker's umask or group. A maker killed
    // meanwhile leaves an empty folder under that name, and the folder's place free.
    QByteArray made;
    for (int attempt = 0; attempt < 10 && made.isEmpty(); ++attempt) {
        QByteArray candidate = QFile::encodeName(
            QDir(QFileInfo(clean).path()).filePath(QStringLiteral(".%1-").arg(QFileInfo(clean).fileName())));
        for (int i = 0; i < 6; ++i)
            candidate += NameLetters[QRandomGenerator::system()->bounded(int(sizeof(NameLetters) - 1))];
        if (::mkdir(candidate.constData(), 0700) == 0)
            made = candidate;
        else if (errno != EEXIST)
            return errno;
    }
    if (made.isEmpty())
        return EEXIST;
    const int fd = ::open(made.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        GiveFolderModeOf(fd, parent);
        ::close(fd);
    }
    if (::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    // A disk that cannot rename so: the place looked at first.
    if (error == EINVAL || error == ENOSYS)
        error = ::lstat(name.constData(), &there) == 0                 ? EEXIST
                : ::rename(made.constData(), name.constData()) == 0 ? 0
                                                                      : errno;
    if (error != 0)
        ::rmdir(made.constData());
    return error;
}

void GiveFolderModeOf(int fd, const struct stat& parent)
{
    struct stat made{};
    if (::fstat(fd, &made) != 0)
        return;
    takeOwnerAndGroup(fd, made, parent);
    const mode_t wanted = parent.st_mode & 07777;
    if (::fstat(fd, &made) == 0 && (made.st_mode & 07777) != wanted)
        (void)::fchmod(fd, wanted);
}

void CorrectFolderLikeItsParent(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    struct stat parent{};
    if (::stat(QFile::encodeName(QFileInfo(clean).path()).constData(), &parent) != 0)
        return;
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status{};
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid()
        && ((status.st_mode & 07777) != (parent.st_mode & 07777) || status.st_gid != parent.st_gid))
        GiveFolderModeOf(fd, parent);
    ::close(fd);
}

std::optional<QString> ForeignLinkAt(const QString& path, const QString& trusted)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat link{};
    if (::lstat(QFile::encodeName(clean).constData(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == 0)
        return std::nullopt;
    struct stat owner{};
    if (::stat(QFile::encodeName(trusted).constData(), &owner) == 0 && owner.st_uid == link.st_uid)
        return std::nullopt;
    return clean;
}

std::optional<QString> ForeignThingAt(const QString& path, const QString& trusted)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QByteArray name = QFile::encodeName(clean);
    struct stat there{};
    if (::lstat(name.constData(), &there) != 0)
        return std::nullopt;
    if (S_ISLNK(there.st_mode))
        return ForeignLinkAt(clean, trusted);
    if (there.st_uid == ::geteuid())
        return std::nullopt;
    if (S_ISDIR(there.st_mode) && ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return std::nullopt;
    return clean;
}

int OpenFolderHeld(const QString& path, const QString& trusted)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // What is at the name now, held: a folder is opened through it, a link read through it.
    const int at = ::open(QFile::encodeName(clean).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return -1;
    struct stat there{};
    if (::fstat(at, &there) != 0) {
        const int error = errno;
        ::close(at);
        errno = error;
        return -1;
    }
    if (!S_ISLNK(there.st_mode)) {
        const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::close(at);
        errno = error;
        return fd;
    }
    struct stat owner{};
    const bool followed = there.st_uid == 0
                          || (::stat(QFile::encodeName(trusted).constData(), &owner) == 0 && owner.st_uid == there.st_uid);
    char target[PATH_MAX];
    const ssize_t length = followed ? ::readlinkat(at, "", target, sizeof(target)) : -1;
    ::close(at);
    if (!followed) {
        errno = ELOOP;
        return -1;
    }
    if (length <= 0 || size_t(length) >= sizeof(target)) {
        errno = length < 0 ? errno : ENAMETOOLONG;
        return -1;
    }
    const QString led = QDir(QFileInfo(clean).path()).filePath(QFile::decodeName(QByteArray(target, int(length))));
    return ::open(QFile::encodeName(led).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int MakeFoldersLikeTheirParents(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return 0;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean)
        if (const int error = MakeFoldersLikeTheirParents(parent))
            return error;
    const int error = MakeFolderLikeItsParent(clean);
    // Another program may have made it meanwhile.
    if (error == EEXIST && QFileInfo(clean).isDir())
        return 0;
    return error;
}

void GiveFileModeOf(int fd, const struct stat& folder)
{
    struct stat made{};
    if (::fstat(fd, &made) != 0)
        return;
    takeOwnerAndGroup(fd, made, folder);
    // Others read it, and only its maker writes it: no classmate empties a teacher's archive.
    const mode_t wanted = (folder.st_mode & 0444) | 0200;
    if ((made.st_mode & 07777) != wanted)
        (void)::fchmod(fd, wanted);
}
