#pragma once

#include <QString>

// Bytes an ordinary user may still write on the disk holding `path`, or -1 when the system
// cannot tell. Asked of the file system itself (statvfs), so it answers where no mount table is
// readable (a chroot without /proc, a namespace with an empty mount table).
qint64 FreeBytesAt(const QString& path);
