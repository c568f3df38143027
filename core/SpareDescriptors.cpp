#include "core/SpareDescriptors.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Taken for a moment and given back: descriptors of no file, so closing them drops no lock of
// the engine's.
int DescriptorsShort(int wanted)
{
    std::vector<int> taken;
    taken.reserve(wanted > 0 ? wanted : 0);
    int cause = 0;
    while (int(taken.size()) < wanted) {
        const int fd = taken.empty() ? ::eventfd(0, EFD_CLOEXEC) : ::fcntl(taken.front(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            cause = errno;
            break;
        }
        taken.push_back(fd);
    }
    for (const int fd : taken)
        ::close(fd);
    return cause;
}
