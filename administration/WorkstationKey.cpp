/*
 * Keeps two keys as hexadecimal text in a small INI file in the user's settings folder. Read
 * tightens the file's mode before decoding it, and Write puts the new content in a temporary file
 * that replaces the old one only once it is complete. A failed Write is logged with the system's
 * error text and returns false; Read answers trouble with empty keys.
 */
#include "administration/WorkstationKey.h"

#include "core/FailureClass.h"
#include "db/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("CLAVE_TRASPASO");
constexpr int KeyBytes = 32;
constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;

QByteArray keyOf(const QString& hex)
{
    // fromHex skips characters that are not hexadecimal, so the length check is what rejects a
    // damaged key: 64 digits give 32 bytes, 62 give 31 and the result is empty.
    const QByteArray key = QByteArray::fromHex(hex.trimmed().toLatin1());
    return key.size() == KeyBytes ? key : QByteArray();
}

void logFailure(const QString& path, int error)
{
    LogFailureDetail(QStringLiteral("transfer key file %1").arg(QDir::toNativeSeparators(path)),
                     QString::fromLocal8Bit(std::strerror(error)));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    // write may take fewer bytes than asked, so each round goes on from done. An interrupted call
    // is repeated; a result of zero counts as failure, which keeps the loop from spinning.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

namespace WorkstationKey {

QString Path()
{
    return QFileInfo(SettingsFile::UserPath()).absoluteDir().filePath(QStringLiteral("ClaveTraspaso.INI"));
}

Keys Read()
{
    const QString path = Path();
    const QByteArray native = QFile::encodeName(path);
    struct stat info{};
    // A file that cannot be found is not logged: it simply means no keys.
    if (::stat(native.constData(), &info) != 0)
        return {};
    // A copy restored or made by hand may be readable by others: private again before use.
    if ((info.st_mode & 0777) != OwnerOnly && ::chmod(native.constData(), OwnerOnly) != 0)
        logFailure(path, errno);
    return {keyOf(Llegir_INI(path, Section, QStringLiteral("CENTRO"))),
            keyOf(Llegir_INI(path, Section, QStringLiteral("PROPIA")))};
}

bool Write(const Keys& keys)
{
    const QString path = Path();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        logFailure(folder, EACCES);
        return false;
    }
    // Section and key names must match those in Read. A key must be 32 bytes or empty, since keyOf
    // turns any other length into an empty one.
    const QByteArray content = QByteArrayLiteral("[CLAVE_TRASPASO]\nCENTRO=") + keys.school.toHex()
                               + QByteArrayLiteral("\nPROPIA=") + keys.own.toHex() + '\n';
    // mkstemp makes the file with mode 0600: the key is never in a file others can read.
    QByteArray temporary = QFile::encodeName(path) + QByteArrayLiteral(".XXXXXX");
    // mkstemp puts the real name into temporary, which rename and unlink use later. The file sits
    // in the target's folder, so the rename stays within one file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        logFailure(path, errno);
        return false;
    }
    int error = 0;
    // Cleared so that a failure which sets no errno, such as a write of zero bytes, is reported as
    // EIO.
    errno = 0;
    if (::fchmod(fd, OwnerOnly) != 0 || !writeAll(fd, content) || ::fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    // The descriptor is closed in any case, but an earlier error is the one kept.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        logFailure(path, error);
        return false;
    }
    // Syncing the folder makes the rename itself survive a crash. Its failure changes nothing in
    // the result, as the new file is already in place.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace WorkstationKey
