#pragma once

// For a test run as the super-user, whom no permission bit stops: while it lives, the test process
// is an ordinary account's, a user and group number nobody uses here (support/OtherAccount.h), as
// its real and effective user and group and its only group, so that a file or folder that account
// owns is closed to it by its permission bits as to any user (access() included, which asks as the
// real user). The super-user is kept as the saved user and taken back when it ends, a failed
// check of the test included. For a test not run as the super-user it changes nothing: the test's
// own account is the ordinary one.
// Header-only: any test includes "support/OrdinaryAccount.h".

#include "support/OtherAccount.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

class OrdinaryAccount
{
public:
    OrdinaryAccount()
    {
        if (::geteuid() != 0)
            return;
        const std::optional<uid_t> id = OtherAccount::UnusedId(64980);
        if (!id)
            return;
        id_ = *id;
        groups_.resize(size_t(std::max(0, ::getgroups(0, nullptr))));
        groups_.resize(size_t(std::max(0, ::getgroups(int(groups_.size()), groups_.data()))));
    }
    ~OrdinaryAccount() { leave(); }
    OrdinaryAccount(const OrdinaryAccount&) = delete;
    OrdinaryAccount& operator=(const OrdinaryAccount&) = delete;

    // Whether the test runs as the super-user and an unused number was found: the account
    // exists to be taken.
    bool available() const { return id_ != uid_t(-1); }

    // Gives `path` (a file or folder the test made) to the account, when there is one to give.
    bool own(const QString& path) const
    {
        return !available() || ::chown(QFile::encodeName(path).constData(), id_, gid_t(id_)) == 0;
    }

    // The test process becomes the account; whether it did (always, without one).
    bool enter()
    {
        if (!available())
            return true;
        const gid_t group = gid_t(id_);
        entered_ = true;
        if (::setgroups(1, &group) != 0 || ::setresgid(group, group, 0) != 0 || ::setresuid(id_, id_, 0) != 0) {
            leave();
            return false;
        }
        return true;
    }

    // The super-user again (the saved user allows it).
    void leave()
    {
        if (!available() || !entered_)
            return;
        entered_ = false;
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0
            || ::setgroups(groups_.size(), groups_.data()) != 0)
            qFatal("the test could not take the super-user back");
    }

private:
    uid_t id_ = uid_t(-1);
    std::vector<gid_t> groups_;
    bool entered_ = false;
};
