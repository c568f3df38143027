/*
 * Wraps the fcntl calls for open-file-description locks; Set and FirstConflict both describe their
 * bytes through range.
 */
#include "db/FileLock.h"

#include <cerrno>

#include <fcntl.h>

namespace FileLock {

namespace {

struct flock range(short type, off_t start, off_t length)
{
    // Zeroed so that l_pid is 0: the F_OFD commands fail with EINVAL otherwise.
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

} // namespace

int Set(int fd, short type, off_t start, off_t length)
{
    struct flock lock = range(type, start, length);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool IsConflict(int error)
{
    // POSIX lets a system report a held lock with either.
    return error == EAGAIN || error == EACCES;
}

bool FirstConflict(int fd, short type, off_t start, off_t length, struct flock* found)
{
    *found = range(type, start, length);
    return ::fcntl(fd, F_OFD_GETLK, found) == 0;
}

} // namespace FileLock
