#pragma once

#include <QString>

// Bytes an ordinary user may still write on the disk holding `path`, or -1 when the system
// cannot tell. Asked of the file system itself (statvfs), so it answers where no mount table is
// readable (a chroot without /proc, a namespace with an empty mount table).
qint64 FreeBytesAt(const QString& path);

// Tests stand in for the disks' free space as every room check sees it (bytes available at a
// path; below 0: the system cannot tell). nullptr gives the system's answer back.
void setFreeBytesProbe(qint64 (*probe)(const QString& path));
