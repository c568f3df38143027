#include "db/EngineDescriptors.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file, whatever name it was reached by.
using FileKey = std::pair<dev_t, ino_t>;

struct Registry
{
    // Held while the counts change and while a descriptor of the program's closes: an engine
    // descriptor counted after such a close finds it gone, so no lock of the engine's can come
    // between the count read as zero and the close.
    std::mutex mutex;
    bool watching = false;
    std::map<int, FileKey> engineFile;                // each engine descriptor's file
    std::map<FileKey, int> engineOpen;                // how many the engine has open per file
    std::map<FileKey, std::vector<int>> keptBack;     // the program's, waiting for the engine's last
};

// Never destroyed: the engine may close a file while the program's statics are being torn down.
Registry& registry()
{
    static auto* const all = new Registry;
    return *all;
}

using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
OpenCall engineOpen = nullptr;
CloseCall engineClose = nullptr;

// The engine's unix file layer opens and closes every descriptor through these two calls (its
// database, journals, folders and the descriptors it keeps back itself while its locks are
// held), so the counts are exact whatever connection, thread or name opened the file.
int openCounted(const char* path, int flags, int mode)
{
    const int fd = engineOpen(path, flags, mode);
    struct stat file{};
    if (fd >= 0 && ::fstat(fd, &file) == 0) {
        Registry& all = registry();
        const std::lock_guard<std::mutex> hold(all.mutex);
        const FileKey key{file.st_dev, file.st_ino};
        all.engineFile[fd] = key;
        ++all.engineOpen[key];
    }
    return fd;
}

int closeCounted(int fd)
{
    Registry& all = registry();
    {
        const std::lock_guard<std::mutex> hold(all.mutex);
        if (const auto it = all.engineFile.find(fd); it != all.engineFile.end()) {
            const FileKey key = it->second;
            all.engineFile.erase(it);
            // The engine closes a descriptor only once no connection of the process holds a
            // lock on the file: with its last one gone, the program's own may close too.
            if (--all.engineOpen[key] == 0) {
                all.engineOpen.erase(key);
                if (const auto kept = all.keptBack.find(key); kept != all.keptBack.end()) {
                    for (const int own : kept->second)
                        ::close(own);
                    all.keptBack.erase(kept);
                }
            }
        }
    }
    // Still open until here, so its number cannot be given to another file while it is counted.
    return engineClose(fd);
}

// Sets the two calls in the engine's default file layer (shared by all its unix variants);
// false where it has no such calls to set.
bool countThroughEngineCalls()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
        return false;
    engineOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    engineClose = reinterpret_cast<CloseCall>(vfs->xGetSystemCall(vfs, "close"));
    if (!engineOpen || !engineClose)
        return false;
    if (vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(closeCounted)) != SQLITE_OK)
        return false;
    if (vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openCounted)) != SQLITE_OK) {
        vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(engineClose));
        return false;
    }
    return true;
}

void startCounting()
{
    if (!countThroughEngineCalls()) {
        std::fputs("pulsoria: the engine's open files cannot be counted; descriptors of database files the "
                   "program opens itself stay open until it ends\n",
                   stderr);
        return;
    }
    Registry& all = registry();
    const std::lock_guard<std::mutex> hold(all.mutex);
    all.watching = true;
}

} // namespace

namespace EngineDescriptors {

void watch()
{
    static std::once_flag once;
    std::call_once(once, startCounting);
}

void closeWhenEngineLetsGo(int fd)
{
    if (fd < 0)
        return;
    watch();
    Registry& all = registry();
    const std::lock_guard<std::mutex> hold(all.mutex);
    struct stat file{};
    if (!all.watching || ::fstat(fd, &file) != 0)
        return; // left open: closing it could drop a lock of the engine's
    const FileKey key{file.st_dev, file.st_ino};
    if (all.engineOpen.count(key) != 0)
        all.keptBack[key].push_back(fd);
    else
        ::close(fd);
}

} // namespace EngineDescriptors
