#pragma once

// A signal sent only to a process that still runs and is known as one the test may signal: its
// own child (a QProcess it started), or a process of the pass's server (support/PassCluster.h). A
// number checked no further never gets one: `QProcess::processId()` is 0 once the QProcess has
// seen its child end, and kill(0, …) signals the sender's whole process group (CTest,
// scripts/test and every test beside it). The process is held by a descriptor of its own (pidfd)
// while it is checked and signalled, so its number cannot go to another process in between.
// Header-only: any test includes "support/OwnChild.h".

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

namespace OwnChild {

// The kernel's calls themselves: this C library's header of them declares them for C alone.
inline int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

inline bool pidfdSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// What /proc tells of a process: its state letter and its parent.
struct ProcessState
{
    char state = 0;
    pid_t parent = 0;
    bool running() const { return state != 0 && state != 'Z' && state != 'X'; }
};

inline ProcessState stateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // pid (name) state ppid …: the name may hold blanks and parentheses.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (after.size() < 2 || after.at(0).isEmpty())
        return {};
    return {after.at(0).at(0), pid_t(after.at(1).toInt())};
}

// Sends `signal` to `pid` if it has not ended (a process that ended and was not yet waited for,
// a zombie, counts as ended) and `owned(pid, state)` holds. Whether it was sent.
template <typename Owned>
bool signalIf(pid_t pid, int signal, Owned owned)
{
    if (pid <= 0)
        return false;
    const int held = pidfdOpen(pid);
    if (held < 0)
        return false;
    const ProcessState state = stateOf(pid);
    // Still there once read (signal 0): what was read is the held process's, not a later
    // process's under the same number.
    const bool sent = state.running() && owned(pid, state) && pidfdSignal(held, 0) && pidfdSignal(held, signal);
    ::close(held);
    return sent;
}

// Sends `signal` to `pid` if it is a child of `parent` that has not ended. Whether it was sent.
inline bool signalChildOf(pid_t parent, pid_t pid, int signal)
{
    return parent > 0 && signalIf(pid, signal, [parent](pid_t, const ProcessState& state) { return state.parent == parent; });
}

// Sends `signal` to the test's own child while it runs. Whether it was sent.
inline bool signal(const QProcess& child, int signal)
{
    return child.state() == QProcess::Running && signalChildOf(::getpid(), pid_t(child.processId()), signal);
}

} // namespace OwnChild
