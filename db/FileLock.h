#pragma once

#include <sys/types.h>

struct flock;

// The locks by which the program knows what is its own on a disk: the presence mark on a
// database (db/Presence.h), a backup's work folder (core/BackupWorkFolder.h) and an export's
// work file on a volume (administration/TransferVolume.h).
//
// Each is an open-file-description lock (F_OFD_SETLK). It belongs to the open file description
// that took it, not to the process: closing another descriptor of the same file never drops
// it, and two descriptions of one file conflict even inside one program (two of its jobs, two
// threads). The system lets it go when that description closes, so when the program ends
// however it ends, killed included, on whichever workstation: what a lock held is never known
// by a name, an age or a clock. It conflicts with the database engine's own record locks too,
// so on a file the engine uses it is taken only on bytes the engine never locks (BeyondData).
// On a network folder it reaches the other workstations only where the folder is mounted with
// locks that reach its server (NFS without `nolock` or `local_lock`, CIFS without `nobrl`);
// elsewhere each computer sees only its own. Where a folder refuses locks altogether, taking
// one fails with ENOLCK (told to the user as such).
namespace FileLock {

// Far past any byte of a database file that the engine writes or locks (SQLite's lock bytes sit
// at 1 GiB to 1 GiB + 511, its largest database ends below 2^48 bytes). The presence marks of a
// database take this byte and the ones after it (db/Presence.h); other marks on a file the
// engine may open sit just below it.
constexpr off_t BeyondData = off_t(1) << 62;

// Takes, changes or lets go (`type` F_RDLCK, F_WRLCK or F_UNLCK) this description's lock of
// `length` bytes from `start` (length 0: to the end of the file and past it), without waiting.
// A held lock turned into the other kind either is turned or stays as it was. Returns 0 or the
// errno: a conflict (IsConflict) while another description holds a lock there.
int Set(int fd, short type, off_t start, off_t length);

// Whether Set failed because another description holds a lock there.
bool IsConflict(int error);

// The first lock another description holds on `length` bytes from `start` that a lock of `type`
// by `fd` would conflict with (l_type F_UNLCK when none); false when the system cannot tell
// (errno set). Only asked: nothing is taken.
bool FirstConflict(int fd, short type, off_t start, off_t length, struct flock* found);

} // namespace FileLock
