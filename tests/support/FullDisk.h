#pragma once

// Makes the disk look full for as long as it lives: no file of this process may grow past a
// few bytes (a write then fails as on a full disk) and every disk reports no free space to the
// program's look at the place. Header-only: any test includes "support/FullDisk.h".

#include "core/FailureClass.h"

#include <csignal>

#include <sys/resource.h>

class FullDisk
{
public:
    FullDisk()
    {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit tight = previous_;
        tight.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tight);
        setFreeSpaceProbe([](const QString&) { return qint64(0); });
    }
    ~FullDisk()
    {
        setFreeSpaceProbe(nullptr);
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};
