#include "core/SharedFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    const QByteArray name = QFile::encodeName(QDir::cleanPath(path));
    const QByteArray parentName = QFile::encodeName(QFileInfo(QDir::cleanPath(path)).path());
    struct stat parent{};
    if (::stat(parentName.constData(), &parent) != 0)
        return errno;
    const mode_t wanted = parent.st_mode & 07777;
    if (::mkdir(name.constData(), wanted & 0777) != 0)
        return errno;
    // Opened as the folder just made: a link put in its place meanwhile is not followed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made{};
    if (fd >= 0 && ::fstat(fd, &made) == 0) {
        takeOwnerAndGroup(fd, made, parent);
        if ((made.st_mode & 07777) != wanted)
            (void)::fchmod(fd, wanted);
    }
    if (fd >= 0)
        ::close(fd);
    return 0;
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
    const mode_t wanted = folder.st_mode & 0666;
    if ((made.st_mode & 07777) != wanted)
        (void)::fchmod(fd, wanted);
}
