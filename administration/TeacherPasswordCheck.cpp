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

#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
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
// started or the workers could not finish.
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

// The worker processes are this program's own file started again with this one argument: a
// copy made by fork alone would carry the program's open files (a database's descriptor, and
// with it the database's locks, past a killed program's end) and the locks other threads held
// at that moment (the allocator's, the libraries'), which nobody in the copy would ever let go.
constexpr const char* WorkerArgument = "--pulsoria-password-worker";
// A worker's work, on this descriptor: the memory file of the check (WorkFile).
constexpr int WorkDescriptor = 3;

// What the workers share, in a memory file every worker maps: the next hash to take and
// whether one has matched, then the password typed and the hashes (each as UTF-8 after its
// length). Each worker takes the next hash as it finishes one, so all end within one
// verification of each other, and all stop at the first match.
struct SharedWork
{
    std::atomic<qint64> next{0};
    std::atomic<bool> found{false};
    quint32 typedBytes = 0;
    quint32 count = 0;
};
static_assert(std::atomic<qint64>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "shared between processes");

// The check's memory file, made by the program for its workers; its secret (the password typed)
// is wiped before the memory goes.
class WorkFile
{
public:
    WorkFile(const QString& typed, const QStringList& hashes)
    {
        const QByteArray password = typed.toUtf8();
        size_ = sizeof(SharedWork) + size_t(password.size());
        QList<QByteArray> texts;
        for (const QString& hash : hashes) {
            texts << hash.toUtf8();
            size_ += sizeof(quint32) + size_t(texts.last().size());
        }
        fd_ = ::memfd_create("pulsoria-password-check", MFD_CLOEXEC);
        if (fd_ < 0 || ::ftruncate(fd_, off_t(size_)) != 0)
            return;
        void* memory = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (memory == MAP_FAILED)
            return;
        memory_ = static_cast<char*>(memory);
        work_ = new (memory_) SharedWork;
        work_->typedBytes = quint32(password.size());
        work_->count = quint32(texts.size());
        char* at = memory_ + sizeof(SharedWork);
        at = std::copy(password.cbegin(), password.cend(), at);
        for (const QByteArray& text : std::as_const(texts)) {
            const quint32 length = quint32(text.size());
            at = std::copy_n(reinterpret_cast<const char*>(&length), sizeof length, at);
            at = std::copy(text.cbegin(), text.cend(), at);
        }
    }
    ~WorkFile()
    {
        if (memory_) {
            ::explicit_bzero(memory_ + sizeof(SharedWork), work_->typedBytes);
            work_->~SharedWork();
            ::munmap(memory_, size_);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    bool isValid() const { return work_ != nullptr; }
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    size_t size_ = 0;
    char* memory_ = nullptr;
    SharedWork* work_ = nullptr;
};

// A worker: checks the hashes of the memory file on WorkDescriptor, reporting on its standard
// output, until they are all taken or one matched. Nothing it is given is trusted to fit.
int runWorker()
{
    struct stat file{};
    if (::fstat(WorkDescriptor, &file) != 0 || file.st_size < off_t(sizeof(SharedWork)))
        return 1;
    const size_t size = size_t(file.st_size);
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, WorkDescriptor, 0);
    if (memory == MAP_FAILED)
        return 1;
    const char* const begin = static_cast<const char*>(memory);
    const char* const end = begin + size;
    auto* work = static_cast<SharedWork*>(memory);
    const char* at = begin + sizeof(SharedWork);
    if (size_t(end - at) < work->typedBytes)
        return 1;
    const QString typed = QString::fromUtf8(at, qsizetype(work->typedBytes));
    at += work->typedBytes;
    QStringList hashes;
    for (quint32 i = 0; i < work->count; ++i) {
        quint32 length = 0;
        if (size_t(end - at) < sizeof length)
            return 1;
        std::copy_n(at, sizeof length, reinterpret_cast<char*>(&length));
        at += sizeof length;
        if (size_t(end - at) < length)
            return 1;
        hashes << QString::fromUtf8(at, qsizetype(length));
        at += length;
    }
    for (qint64 i = work->next++; i < hashes.size() && !work->found; i = work->next++) {
        if (Passwords::Verify(typed, hashes[qsizetype(i)])) {
            work->found = true;
            writeByte(STDOUT_FILENO, MatchByte);
            return 0;
        }
        writeByte(STDOUT_FILENO, CheckedByte);
    }
    return 0;
}

// Run before anything else of the program, in a worker only.
__attribute__((constructor)) void startAsWorker(int argc, char** argv, char**)
{
    if (argc == 2 && argv && argv[1] && std::strcmp(argv[1], WorkerArgument) == 0)
        ::_exit(runWorker());
}

// Starts one worker on `work`, reporting on `reports`; 0 when none could be started. It keeps
// only its report pipe and the memory file, its signals as a new program's.
pid_t startWorker(const WorkFile& work, int reports)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    sigset_t none;
    sigset_t defaults;
    ::sigemptyset(&none);
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE); // a worker whose program has gone ends at its next report
    char name[] = "pulsoria";
    char argument[64];
    std::strncpy(argument, WorkerArgument, sizeof argument - 1);
    argument[sizeof argument - 1] = '\0';
    char* const arguments[] = {name, argument, nullptr};
    pid_t pid = 0;
    const bool ready = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
                       && ::posix_spawn_file_actions_adddup2(&actions, reports, STDOUT_FILENO) == 0
                       && ::posix_spawn_file_actions_adddup2(&actions, work.descriptor(), WorkDescriptor) == 0
                       && ::posix_spawn_file_actions_addclosefrom_np(&actions, WorkDescriptor + 1) == 0
                       && ::posix_spawnattr_setsigmask(&attributes, &none) == 0
                       && ::posix_spawnattr_setsigdefault(&attributes, &defaults) == 0
                       && ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    if (!ready || ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, arguments, environ) != 0)
        pid = 0;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The verifications in worker processes, one per core. Each verification maps and unmaps its
// own working memory; threads of one process contend for its address space while doing so,
// separate processes do not, and the whole check runs several times faster. False in
// `started` when no process could be started, or when the workers ended before every hash
// was checked (a worker killed): the check is then to be made again.
bool AnyMatchesInProcesses(const QString& typed, const QStringList& hashes, int workers, std::atomic<int>* checked,
                           const std::atomic<bool>* cancel, bool* started)
{
    *started = false;
    const WorkFile work(typed, hashes);
    if (!work.isValid())
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<pid_t> children;
    for (int k = 0; k < workers; ++k) {
        const pid_t pid = startWorker(work, fds[1]);
        if (pid <= 0)
            break;
        children.push_back(pid);
    }
    ::close(fds[1]);
    if (children.empty()) {
        ::close(fds[0]);
        return false;
    }

    bool found = false;
    bool stop = false;
    qsizetype done = 0;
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
            if (bytes[b] == MatchByte) {
                found = stop = true;
            } else {
                ++done;
                if (checked)
                    ++*checked;
            }
        }
    }
    for (const pid_t pid : children)
        ::kill(pid, SIGKILL);
    for (const pid_t pid : children)
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    ::close(fds[0]);
    *started = found || done == hashes.size() || (cancel && *cancel);
    if (!*started && checked)
        *checked = 0;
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
    // A verification a test puts in place is this process's own: it runs on its threads.
    bool found = !g_verifier.load() && AnyMatchesInProcesses(typed, hashes, workers, checked, cancel, &started);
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
