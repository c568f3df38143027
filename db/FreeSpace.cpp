/*
 * Answers from the installed probe when there is one, otherwise from statvfs; the pointer is
 * atomic, so threads may swap and read it.
 */
#include "db/FreeSpace.h"

#include <QFile>

#include <atomic>

#include <sys/statvfs.h>

namespace {

std::atomic<qint64 (*)(const QString&)> freeBytesProbe{nullptr};

} // namespace

qint64 FreeBytesAt(const QString& path)
{
    if (const auto probe = freeBytesProbe.load())
        return probe(path);
    struct statvfs disk {};
    if (statvfs(QFile::encodeName(path).constData(), &disk) != 0)
        return -1;
    // f_bavail counts units of f_frsize: 1000 of 4096 bytes give 4096000.
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

void setFreeBytesProbe(qint64 (*probe)(const QString& path))
{
    freeBytesProbe = probe;
}
