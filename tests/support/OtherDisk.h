#pragma once

// A second disk for tests of what crosses disks: a small file system in memory (tmpfs) mounted
// on a folder of the test's own. The mount is made in a mount namespace the test process took
// for itself first thing (EnterPrivateMounts), whose mounts reach no
// other process and end with the process however it ends, killed included: nothing is left
// mounted on the host. That needs the super-user and a root whose mounts can be made private,
// which a chroot whose "/" is not a mount point cannot; elsewhere OtherDisk says why not, and the
// test skips. Header-only: any test includes "support/OtherDisk.h".

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace PrivateMountsDetail {

inline QString& unavailable()
{
    static QString reason = QStringLiteral("the test did not take a mount namespace of its own");
    return reason;
}

} // namespace PrivateMountsDetail

// In main(), before any thread starts (an offscreen QApplication starts none): a process with
// threads cannot take a mount namespace of its own. Ask for QCoreApplication::applicationFilePath
// before: from the new namespace the system may name the program by a path of the one it was
// started in, which a chroot does not reach, and the toolkit keeps its first answer.
inline void EnterPrivateMounts()
{
    QString& reason = PrivateMountsDetail::unavailable();
    if (::geteuid() != 0) {
        reason = QStringLiteral("mounting a second disk needs the super-user");
        return;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        reason = QStringLiteral("no mount namespace of its own%1: %2")
                     .arg(errno == EINVAL ? QStringLiteral(" (threads started before it)") : QString(),
                          QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Unless every mount is private to this namespace, one made here would reach the host.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        reason = QStringLiteral("the mounts cannot be made private to the test (\"/\" is not a mount point here, as in "
                                "a chroot of a plain folder): %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    reason.clear();
}

class OtherDisk
{
public:
    // Mounts the disk on `folder`, made when missing, with room for `bytes` (64 MiB unless told).
    explicit OtherDisk(const QString& folder, qint64 bytes = 64LL * 1024 * 1024) : folder_(QFile::encodeName(folder))
    {
        if (!PrivateMountsDetail::unavailable().isEmpty()) {
            why_ = PrivateMountsDetail::unavailable();
            return;
        }
        QDir().mkpath(folder);
        if (::mount("pulsoria-test", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    QByteArrayLiteral("size=").append(QByteArray::number(bytes)).append(",mode=0755").constData()) != 0)
            why_ = QStringLiteral("tmpfs cannot be mounted: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~OtherDisk()
    {
        if (why_.isEmpty())
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    OtherDisk(const OtherDisk&) = delete;
    OtherDisk& operator=(const OtherDisk&) = delete;

    bool mounted() const { return why_.isEmpty(); }
    // Why there is no second disk.
    QString why() const { return why_; }

private:
    QByteArray folder_;
    QString why_;
};
