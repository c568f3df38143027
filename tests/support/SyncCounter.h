#pragma once

// Counts the syncs SQLite asks of the disk in this process: every file sync, and every sync of
// a folder (the unix VFS syncs the folder that gained a new journal, from inside the journal's
// first sync, after opening the folder). A VFS laid around the default one, made the default,
// counts the first; the default VFS's own folder opening, replaced, counts the second.
//
//   SyncCounter::install();           // before the connections to count are opened
//   const int before = SyncCounter::syncs();
//   ... save ...
//   SyncCounter::syncs() - before     // syncs of the save
//
// Writes and syncs are the moments a save can be cut at: killAt(n) ends the process at the
// n-th of them from then on, and moments() lists them so far ('w' a write, 's' a sync).
#include <sqlite3.h>

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <csignal>
#include <cstring>

namespace SyncCounter {

namespace detail {

inline std::atomic<int>& counted()
{
    static std::atomic<int> n{0};
    return n;
}

inline std::atomic<int>& killAt()
{
    static std::atomic<int> n{0};
    return n;
}

inline QMutex& momentsLock()
{
    static QMutex lock;
    return lock;
}

inline QByteArray& moments()
{
    static QByteArray kinds;
    return kinds;
}

// A write or a sync is about to reach the disk: noted, or the process ends here.
inline void moment(char kind)
{
    QMutexLocker hold(&momentsLock());
    moments().append(kind);
    if (killAt() > 0 && moments().size() >= killAt())
        std::raise(SIGKILL);
}

inline sqlite3_vfs*& inner()
{
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
}

inline sqlite3_syscall_ptr& innerOpenDirectory()
{
    static sqlite3_syscall_ptr call = nullptr;
    return call;
}

// A file of the counting VFS: the default VFS's file follows it in the same allocation.
struct File
{
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

inline int xClose(sqlite3_file* f)
{
    sqlite3_file* r = real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    moment('w');
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
inline int xSync(sqlite3_file* f, int flags)
{
    ++counted();
    moment('s');
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
inline int xLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
inline int xUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
inline int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
inline int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
inline void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

inline const sqlite3_io_methods& methods()
{
    static const sqlite3_io_methods m = {3,        xClose,      xRead,  xWrite,   xTruncate,
                                         xSync,    xFileSize,   xLock,  xUnlock,  xCheckReservedLock,
                                         xFileControl, xSectorSize, xDeviceCharacteristics,
                                         xShmMap,  xShmLock,    xShmBarrier, xShmUnmap, xFetch, xUnfetch};
    return m;
}

inline int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    f->pMethods = nullptr;
    const int rc = inner()->xOpen(inner(), name, file->real, flags, outFlags);
    if (file->real->pMethods)
        f->pMethods = &methods();
    return rc;
}

inline int openDirectory(const char* path, int* fd)
{
    ++counted();
    moment('s');
    return reinterpret_cast<int (*)(const char*, int*)>(innerOpenDirectory())(path, fd);
}

} // namespace detail

// Lays the counting VFS around the default one, once per process.
inline void install()
{
    static const bool done = [] {
        using namespace detail;
        inner() = sqlite3_vfs_find(nullptr);
        innerOpenDirectory() = inner()->xGetSystemCall(inner(), "openDirectory");
        if (innerOpenDirectory())
            inner()->xSetSystemCall(inner(), "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(openDirectory));
        static sqlite3_vfs counting;
        std::memcpy(&counting, inner(), sizeof counting);
        counting.pNext = nullptr;
        counting.zName = "sync-counting";
        counting.szOsFile = int(sizeof(File)) + inner()->szOsFile;
        counting.xOpen = xOpen;
        sqlite3_vfs_register(&counting, 1);
        return true;
    }();
    (void)done;
}

// From now on: the moments start again, and the process ends at the n-th (0: never).
inline void killAt(int n)
{
    QMutexLocker hold(&detail::momentsLock());
    detail::moments().clear();
    detail::killAt() = n;
}

// The writes ('w') and syncs ('s') since the last killAt().
inline QByteArray moments()
{
    QMutexLocker hold(&detail::momentsLock());
    return detail::moments();
}

// Syncs counted so far in this process.
inline int syncs()
{
    return detail::counted().load();
}

} // namespace SyncCounter
