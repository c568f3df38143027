#pragma once

// Other accounts of this computer, for a test run as the super-user: user and group numbers
// nobody uses here (no entry in the system's account lists), and a child process started as one
// of them (QProcess::setChildProcessModifier), with the groups it is given and the usual umask
// (022). Header-only: any test includes "support/OtherAccount.h".

#include <QProcess>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace OtherAccount {

// A number from `from` down that no account and no group of this computer has, other than the
// numbers in `taken`.
inline std::optional<uid_t> UnusedId(uid_t from, const std::vector<uid_t>& taken = {})
{
    for (uid_t id = from; id > from - 1000; --id) {
        bool known = ::getpwuid(id) != nullptr || ::getgrgid(gid_t(id)) != nullptr;
        for (const uid_t other : taken)
            known = known || other == id;
        if (!known)
            return id;
    }
    return std::nullopt;
}

// Why another account cannot be had here; empty when it can.
inline QString Unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("two accounts need the super-user to start one of them");
    return QString();
}

// Makes `process`, when started, run as the user `uid` with the main group `gid` and the
// further groups `groups`. A child that cannot take them ends with 126 before anything runs.
inline void RunAs(QProcess& process, uid_t uid, gid_t gid, std::vector<gid_t> groups)
{
    process.setChildProcessModifier([uid, gid, groups] {
        ::umask(022);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
}

} // namespace OtherAccount
