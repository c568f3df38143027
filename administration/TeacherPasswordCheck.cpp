#include "administration/TeacherPasswordCheck.h"

#include "administration/Passwords.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TeacherPasswordCheck {

namespace {

// The verifications on threads of this process: the fallback when no worker process can be
// started.
bool AnyMatchesOnThreads(const QString& typed, const QStringList& hashes, int workers, std::atomic<int>* checked,
                         const std::atomic<bool>* cancel)
{
    std::atomic<int> next{0};
    std::atomic<bool> found{false};
    auto work = [&] {
        for (int i = next++; i < hashes.size(); i = next++) {
            if (found || (cancel && *cancel))
                return;
            if (Passwords::Verify(typed, hashes[i]))
                found = true;
            if (checked)
                ++*checked;
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return found;
}

// What a worker process writes to the shared pipe: one byte per hash checked, another when
// the password matched. Single bytes, so the workers' writes never interleave.
constexpr char CheckedByte = '.';
constexpr char MatchByte = '!';

void writeByte(int fd, char byte)
{
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// The verifications in worker processes, one per core. Each verification maps and unmaps its
// own working memory; threads of one process contend for its address space while doing so,
// separate processes do not, and the whole check runs several times faster. False in
// `started` when no process could be started (nothing was checked then).
bool AnyMatchesInProcesses(const QString& typed, const QStringList& hashes, int workers, std::atomic<int>* checked,
                           const std::atomic<bool>* cancel, bool* started)
{
    *started = false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<pid_t> children;
    for (int k = 0; k < workers; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            for (qsizetype i = k; i < hashes.size(); i += workers) {
                if (Passwords::Verify(typed, hashes[i])) {
                    writeByte(fds[1], MatchByte);
                    ::_exit(0);
                }
                writeByte(fds[1], CheckedByte);
            }
            ::_exit(0);
        }
        if (pid < 0)
            break;
        children.push_back(pid);
    }
    ::close(fds[1]);
    if (children.empty()) {
        ::close(fds[0]);
        return false;
    }
    *started = true;

    // Hashes the started workers did not take (a fork failed part of the way) are checked here.
    std::vector<qsizetype> leftOver;
    for (qsizetype i = 0; i < hashes.size(); ++i)
        if (i % workers >= qsizetype(children.size()))
            leftOver.push_back(i);

    bool found = false;
    bool stop = false;
    while (!stop) {
        if (cancel && *cancel)
            break;
        pollfd reader{fds[0], POLLIN, 0};
        const int ready = ::poll(&reader, 1, 50);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char bytes[256];
        const ssize_t n = ::read(fds[0], bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // every worker has finished
        for (ssize_t b = 0; b < n; ++b) {
            if (bytes[b] == MatchByte)
                found = stop = true;
            else if (checked)
                ++*checked;
        }
    }
    for (const pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : children)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    ::close(fds[0]);

    for (const qsizetype i : leftOver) {
        if (found || (cancel && *cancel))
            break;
        found = Passwords::Verify(typed, hashes[i]);
        if (checked)
            ++*checked;
    }
    return found;
}

} // namespace

bool AnyMatches(const QString& typed, const QStringList& hashes, int threads, std::atomic<int>* checked,
                const std::atomic<bool>* cancel)
{
    if (typed.trimmed().isEmpty() || hashes.isEmpty())
        return false;
    const int workers = std::clamp(threads > 0 ? threads : int(std::thread::hardware_concurrency()), 1,
                                   int(hashes.size()));
    bool started = false;
    bool found = AnyMatchesInProcesses(typed, hashes, workers, checked, cancel, &started);
    if (!started)
        found = AnyMatchesOnThreads(typed, hashes, workers, checked, cancel);
    return found && !(cancel && *cancel);
}

QStringList StudentHashes()
{
    QStringList hashes;
    Recordset students = oCliente->ObrirRecordset(QStringLiteral("SELECT CLAVE FROM ALUMNOS"));
    for (; !students.Eof(); students.MoveNext())
        hashes << students.Fields(QStringLiteral("CLAVE")).toString();
    return hashes;
}

Outcome CheckWithProgress(const QString& typed, QWidget* parent)
{
    if (typed.trimmed().isEmpty())
        return Free;
    const QStringList hashes = StudentHashes();
    if (hashes.isEmpty())
        return Free;

    QProgressDialog progress(MsgText(Msg::CheckingStudentPasswords), MsgText(Msg::ButtonCancel), 0,
                             int(hashes.size()), parent);
    progress.setObjectName(QStringLiteral("TeacherPasswordProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setValue(0);

    std::atomic<int> checked{0};
    std::atomic<bool> cancel{false};
    bool taken = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { taken = AnyMatches(typed, hashes, 0, &checked, &cancel); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] { progress.setValue(checked); });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    tick.start(50);
    worker->start();
    loop.exec();
    worker->wait();
    progress.reset();
    if (cancel)
        return Cancelled;
    return taken ? Taken : Free;
}

} // namespace TeacherPasswordCheck
