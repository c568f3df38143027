#pragma once

// Leaves this program `left` descriptors to open for as long as it lives: its limit is lowered
// to a little above the descriptors it holds and every free one below it but `left` is taken.
// The limit and the descriptors are given back when it goes. Header-only: any test includes
// "support/FewDescriptors.h".

#include <QDir>

#include <algorithm>
#include <vector>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

class FewDescriptors
{
public:
    explicit FewDescriptors(int left)
    {
        getrlimit(RLIMIT_NOFILE, &previous_);
        int highest = 0;
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = std::max(highest, name.toInt());
        rlimit tight = previous_;
        tight.rlim_cur = std::min<rlim_t>(previous_.rlim_cur, rlim_t(highest) + 64);
        setrlimit(RLIMIT_NOFILE, &tight);
        for (int fd = ::eventfd(0, EFD_CLOEXEC); fd >= 0; fd = ::eventfd(0, EFD_CLOEXEC))
            taken_.push_back(fd);
        for (int i = 0; i < left && !taken_.empty(); ++i) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }
    ~FewDescriptors()
    {
        for (const int fd : taken_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &previous_);
    }
    FewDescriptors(const FewDescriptors&) = delete;
    FewDescriptors& operator=(const FewDescriptors&) = delete;

private:
    rlimit previous_{};
    std::vector<int> taken_;
};
