#include "administration/TeacherPasswordCheck.h"

#include "administration/Passwords.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"

#include <QEventLoop>
#include <QScopeGuard>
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
#include <sys/mman.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TeacherPasswordCheck {

namespace {

std::atomic<Verifier> g_verifier{nullptr};

bool verify(const QString& typed, const QString& hash)
{
    const Verifier verifier = g_verifier.load();
    return verifier ? verifier(typed, hash) : Passwords::Verify(typed, hash);
}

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
            if (verify(typed, hashes[i]))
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

// What the workers share, mapped before the fork: the next hash to take and whether one has
// matched. Each worker takes the next hash as it finishes one, so all end within one
// verification of each other, and all stop at the first match.
struct SharedWork
{
    std::atomic<qsizetype> next{0};
    std::atomic<bool> found{false};
};
static_assert(std::atomic<qsizetype>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "shared between processes");

// The verifications in worker processes, one per core. Each verification maps and unmaps its
// own working memory; threads of one process contend for its address space while doing so,
// separate processes do not, and the whole check runs several times faster. False in
// `started` when no process could be started (nothing was checked then).
bool AnyMatchesInProcesses(const QString& typed, const QStringList& hashes, int workers, std::atomic<int>* checked,
                           const std::atomic<bool>* cancel, bool* started)
{
    *started = false;
    void* memory = ::mmap(nullptr, sizeof(SharedWork), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    auto* shared = new (memory) SharedWork;
    const auto unmap = qScopeGuard([&] {
        shared->~SharedWork();
        ::munmap(memory, sizeof(SharedWork));
    });
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<pid_t> children;
    for (int k = 0; k < workers; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            for (qsizetype i = shared->next++; i < hashes.size() && !shared->found; i = shared->next++) {
                if (verify(typed, hashes[i])) {
                    shared->found = true;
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
    return found;
}

} // namespace

void setVerifier(Verifier verifier)
{
    g_verifier = verifier;
}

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

struct Check::Run
{
    QString typed;
    int total = 0;
    std::atomic<int> checked{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool taken = false;
    std::unique_ptr<QThread> worker;
};

Check::Check() = default;

Check::~Check()
{
    stop();
}

void Check::stop()
{
    if (!run_)
        return;
    run_->cancel = true;
    run_->worker->wait();
    run_.reset();
}

QString Check::started() const
{
    return run_ ? run_->typed : QString();
}

void Check::start(const QString& typed)
{
    if (run_ && run_->typed == typed && !run_->cancel)
        return;
    stop();
    if (typed.trimmed().isEmpty())
        return;
    const QStringList hashes = StudentHashes();
    run_ = std::make_unique<Run>();
    Run* run = run_.get();
    run->typed = typed;
    run->total = int(hashes.size());
    run->worker.reset(QThread::create([run, hashes] {
        run->taken = AnyMatches(run->typed, hashes, 0, &run->checked, &run->cancel);
        run->done = true;
    }));
    run->worker->start();
}

Outcome Check::finish(const QString& typed, QWidget* parent)
{
    if (typed.trimmed().isEmpty())
        return Free;
    start(typed);
    if (!run_ || run_->total == 0)
        return Free;
    Run& run = *run_;
    if (!run.done) {
        QProgressDialog progress(MsgText(Msg::CheckingStudentPasswords), MsgText(Msg::ButtonCancel), 0, run.total,
                                 parent);
        progress.setObjectName(QStringLiteral("TeacherPasswordProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        progress.setValue(run.checked);
        QEventLoop loop;
        QObject::connect(run.worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &progress, [&] { progress.setValue(run.checked); });
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            run.cancel = true;
            loop.quit();
        });
        tick.start(50);
        if (!run.worker->isFinished())
            loop.exec();
        progress.reset();
    }
    if (run.cancel) {
        stop(); // a later finish checks afresh
        return Cancelled;
    }
    run.worker->wait();
    return run.taken ? Taken : Free;
}

Outcome CheckWithProgress(const QString& typed, QWidget* parent)
{
    Check check;
    return check.finish(typed, parent);
}

} // namespace TeacherPasswordCheck
