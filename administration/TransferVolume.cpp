#include "administration/TransferVolume.h"

#include "core/FailureClass.h"
#include "db/EngineDescriptors.h"
#include "db/FileLock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether `name` still names the file open as `fd`.
bool stillNamed(int fd, const QByteArray& name)
{
    struct stat held{};
    struct stat named{};
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

// The byte an export's lock holds on its work file: past the engine's, below the presence marks
// that the engine's connections to the file take.
constexpr off_t HeldByte = FileLock::BeyondData - 1;

// A clean-up may take a new work file in the instant before its export holds it: the export
// makes another, this many times at most.
constexpr int MakeAttempts = 100;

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

int CreateTemporary(const QString& folder, QString* path, int* held)
{
    for (int attempt = 1;; ++attempt) {
        QByteArray name = native(QDir(folder).filePath(QStringLiteral(".kx-XXXXXX.tmp")));
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0)
            return errno;
        const int error = FileLock::Set(fd, F_WRLCK, HeldByte, 1);
        // Another workstation's clean-up took it in the instant before it was held.
        if ((FileLock::IsConflict(error) || (error == 0 && !stillNamed(fd, name))) && attempt < MakeAttempts) {
            ::close(fd);
            continue;
        }
        if (error != 0 && !FileLock::IsConflict(error))
            LogFailureDetail(QStringLiteral("transfer volume %1").arg(QDir::toNativeSeparators(folder)),
                             QStringLiteral("work files cannot be locked here: %1").arg(systemText(error)));
        *path = QFile::decodeName(name);
        if (error == 0) {
            *held = fd;
        } else {
            *held = -1;
            ::close(fd);
        }
        return 0;
    }
}

void Release(int held)
{
    // The engine may still have the file open: its locks stay.
    if (held >= 0)
        EngineDescriptors::closeWhenEngineLetsGo(held);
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

void RemoveLeftovers(const QString& folder)
{
    // Exactly what mkstemps makes of ".kx-XXXXXX.tmp", and the engine's journal of it.
    static const QRegularExpression workFile(QStringLiteral(R"(^\.kx-[A-Za-z0-9]{6}\.tmp(-journal)?$)"));
    const auto remove = [](const QString& path) {
        if (const int error = Remove(path))
            LogFailureDetail(QStringLiteral("transfer volume %1").arg(QDir::toNativeSeparators(path)), systemText(error));
    };
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = workFile.match(file.fileName());
        if (!match.hasMatch())
            continue;
        const QString path = file.absoluteFilePath();
        if (!match.captured(1).isEmpty()) {
            // An export's journal never outlives its work file while it runs.
            if (!QFileInfo::exists(path.chopped(int(std::strlen("-journal")))))
                remove(path);
            continue;
        }
        const QByteArray name = native(path);
        const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        // Held while it goes, so that an export making its file in the same instant finds it gone.
        struct stat status{};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
            && FileLock::Set(fd, F_WRLCK, HeldByte, 1) == 0 && stillNamed(fd, name)) {
            remove(path + QStringLiteral("-journal"));
            remove(path);
        }
        EngineDescriptors::closeWhenEngineLetsGo(fd);
    }
}

} // namespace TransferVolume
