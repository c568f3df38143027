/*
 * Runs a child program and cuts its standard output into length-prefixed records. The constructor
 * sets up the pipes and spawns it; next() takes whole records from received_, which wait() fills
 * by polling both pipes. All waiting draws on one budget, waitLeft_, which is never renewed. A bad
 * length, the end of the output or a spent budget leads next() to stop(), which reaps the child
 * and drops what was buffered. endedWell() is meant to follow the last record, before anything has
 * called stop().
 */
#include "HelperProcess.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Of what the helper writes to its standard error, the first bytes are passed on.
constexpr qsizetype ErrorHead = 4096;
constexpr qsizetype ReadChunk = 64 * 1024;

// Resetting the caller's variable makes a second call do nothing; a closed number may already
// belong to another file.
void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A copy of `fd` above the standard descriptors (which the helper's are made from), closed on
// exec; -1 on failure.
int aboveStandard(int fd)
{
    return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

} // namespace

HelperProcess::HelperProcess(const QByteArray& program, const QList<QByteArray>& arguments, int input,
                             qint64 waitMilliseconds)
    : waitLeft_(waitMilliseconds * 1'000'000)
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int in = aboveStandard(input);
    if (in >= 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0) {
        // A pipe end can land on 0 to 2 when a standard descriptor was closed. With err[1] at 1,
        // the dup2 of out[1] onto 1 would replace it before its own turn. A failed move leaves -1,
        // which the check below catches.
        for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) {
            const int moved = *fd < 3 ? aboveStandard(*fd) : *fd;
            if (moved != *fd)
                ::close(*fd);
            *fd = moved;
        }
    }
    if (in >= 0 && out[0] >= 0 && out[1] >= 0 && err[0] >= 0 && err[1] >= 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // Nothing of the program's (a database's descriptor above all: its locks) goes along.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // A spawned program inherits blocked and ignored signals; the helper starts with none
        // blocked and all at their defaults.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        QList<QByteArray> words{program};
        words += arguments;
        // The pointers lead into `words`, which must stay unchanged until posix_spawn has
        // returned.
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // No environment: libmdb takes its debugging and character set from it.
        char* environment[] = {nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environment) == 0)
            pid_ = pid;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    closeDescriptor(in);
    // While the program held a write end itself, reading would never come to the end of the
    // output.
    closeDescriptor(out[1]);
    closeDescriptor(err[1]);
    if (!started()) {
        closeDescriptor(out[0]);
        closeDescriptor(err[0]);
        return;
    }
    output_ = out[0];
    errors_ = err[0];
    // A read must not block past the wait left; endedWell() also calls readErrors() without
    // polling first.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    fcntl(errors_, F_SETFL, fcntl(errors_, F_GETFL) | O_NONBLOCK);
}

HelperProcess::~HelperProcess()
{
    stop();
    closeDescriptor(errors_);
    if (!errorHead_.isEmpty()) {
        std::fwrite(errorHead_.constData(), 1, size_t(errorHead_.size()), stderr);
        if (errorsDropped_ > 0)
            std::fprintf(stderr, "\n[%lld more bytes of the Access reader's messages left out]\n",
                         static_cast<long long>(errorsDropped_));
    }
}

std::optional<QByteArray> HelperProcess::next(qint64 longest)
{
    for (;;) {
        if (received_.size() >= 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(received_.constData());
            const quint32 length = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
            // The length counts the kind byte, so 0 is invalid and with `longest` 100 a length of
            // 101 still passes. Checked before the body is awaited, so a false length cannot make
            // the buffer grow.
            if (length == 0 || qint64(length) > longest + 1) {
                stop();
                return std::nullopt;
            }
            // One read may bring several records or part of one. Length bytes 05 00 00 00 need 9
            // bytes in the buffer; what follows them stays for the next call.
            if (received_.size() >= 4 + qsizetype(length)) {
                QByteArray record = received_.mid(4, qsizetype(length));
                received_.remove(0, 4 + qsizetype(length));
                return record;
            }
        }
        if (outputEnded_ || !wait()) {
            stop();
            return std::nullopt;
        }
    }
}

bool HelperProcess::endedWell()
{
    // Either the end of the output or one stray byte settles the matter.
    while (!outputEnded_ && received_.isEmpty())
        if (!wait())
            break;
    if (!outputEnded_ || !received_.isEmpty() || pid_ <= 0) {
        stop();
        return false;
    }
    for (;;) {
        // Asked before the budget is looked at, so a helper that has already exited counts even
        // with no wait left.
        if (reaped())
            return exitCode_ == 0;
        if (pid_ <= 0 || waitLeft_ <= 0) {
            stop();
            return false;
        }
        // Its output is closed; it is on its way out.
        constexpr timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
        waitLeft_ -= pause.tv_nsec;
        // A helper blocked on a full error pipe could not exit.
        readErrors();
    }
}

bool HelperProcess::reaped()
{
    // 0 means reaped earlier, -1 never started.
    if (pid_ <= 0)
        return pid_ == 0;
    int status = 0;
    pid_t got = -1;
    do
        got = waitpid(pid_, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    if (got == pid_) {
        pid_ = 0;
        // A helper ended by a signal leaves exitCode_ empty, which endedWell() takes as failure.
        if (WIFEXITED(status))
            exitCode_ = WEXITSTATUS(status);
        return true;
    }
    if (got < 0)
        pid_ = 0; // not ours to wait for any more
    return got < 0;
}

// True also when the output has just ended, with outputEnded_ set; callers look at the buffer and
// the flag again.
bool HelperProcess::wait()
{
    while (waitLeft_ > 0) {
        pollfd watched[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
        const nfds_t count = errors_ >= 0 ? 2 : 1;
        QElapsedTimer timer;
        timer.start();
        // Rounded up, since a timeout of 0 would spin: 2.5 ms left polls for 3. Longer waits go in
        // turns of at most a minute, which keeps the value within int.
        const int ready = poll(watched, count, int(std::min<qint64>(waitLeft_ / 1'000'000 + 1, 60'000)));
        waitLeft_ -= timer.nsecsElapsed();
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        if (count == 2 && watched[1].revents)
            readErrors();
        if (watched[0].revents) {
            const qsizetype had = received_.size();
            received_.resize(had + ReadChunk);
            const ssize_t got = ::read(output_, received_.data() + had, ReadChunk);
            received_.resize(had + std::max<qsizetype>(got, 0));
            if (got > 0)
                return true;
            if (got == 0 || errno != EAGAIN) {
                outputEnded_ = true;
                return true;
            }
        }
    }
    return false;
}

void HelperProcess::readErrors()
{
    if (errors_ < 0)
        return;
    static thread_local char chunk[ReadChunk];
    const ssize_t got = ::read(errors_, chunk, sizeof chunk);
    if (got > 0) {
        // With 4000 bytes kept and 500 read, 96 are added and 404 counted as dropped.
        const qsizetype kept = std::min<qsizetype>(got, ErrorHead - errorHead_.size());
        errorHead_.append(chunk, kept);
        errorsDropped_ += got - kept;
    } else if (got == 0 || errno != EAGAIN) {
        // Left open, an ended pipe would make every poll return at once.
        closeDescriptor(errors_);
    }
}

void HelperProcess::stop()
{
    // A helper that closed its output is on its way out: how it ends tells whether it ever ran.
    for (int tries = 0; outputEnded_ && tries < 50 && pid_ > 0 && !reaped(); ++tries) {
        // Fifty turns of 2 ms, about a tenth of a second in all.
        constexpr timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }
    closeDescriptor(output_);
    // Makes a later next() return nothing without polling the closed descriptor.
    outputEnded_ = true;
    received_.clear();
}
