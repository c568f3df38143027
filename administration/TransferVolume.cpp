#include "administration/TransferVolume.h"

#include "core/FailureClass.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<int(TransferVolume::Step, const QString&)>& fault()
{
    static std::function<int(TransferVolume::Step, const QString&)> installed;
    return installed;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

int syncPath(const QString& path, int flags, bool dropCache)
{
    const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    // Only once the pages are written can they be dropped; a read then goes to the device.
    if (error == 0 && dropCache)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

namespace TransferVolume {

int faultFor(Step step, const QString& path)
{
    return fault() ? fault()(step, path) : 0;
}

void setFaultForTests(std::function<int(Step, const QString& path)> installed)
{
    fault() = std::move(installed);
}

int CreateTemporary(const QString& folder, QString* path)
{
    QByteArray name = native(QDir(folder).filePath(QStringLiteral(".kx-XXXXXX.tmp")));
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        return errno;
    ::close(fd);
    *path = QFile::decodeName(name);
    return 0;
}

int SyncFile(const QString& path)
{
    if (const int injected = faultFor(Step::Sync, path))
        return injected;
    return syncPath(path, O_RDONLY, true);
}

int SyncFolder(const QString& folder)
{
    if (const int injected = faultFor(Step::SyncFolder, folder))
        return injected;
    return syncPath(folder, O_RDONLY | O_DIRECTORY, false);
}

int Rename(const QString& from, const QString& to)
{
    if (const int injected = faultFor(Step::Rename, to))
        return injected;
    return std::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

int Remove(const QString& path)
{
    if (const int injected = faultFor(Step::Remove, path))
        return injected;
    if (::unlink(native(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

void RemoveWorkFile(const QString& path)
{
    Remove(path);
    Remove(path + QStringLiteral("-journal"));
}

void RemoveLeftovers(const QString& folder, int minutes)
{
    // Exactly what mkstemps makes of ".kx-XXXXXX.tmp", and the engine's journal of it.
    static const QRegularExpression workFile(QStringLiteral(R"(^\.kx-[A-Za-z0-9]{6}\.tmp(-journal)?$)"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60LL * minutes);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (!workFile.match(file.fileName()).hasMatch() || file.lastModified() > before)
            continue;
        if (const int error = Remove(file.absoluteFilePath()))
            LogFailureDetail(QStringLiteral("transfer volume %1").arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                             QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace TransferVolume
