#include "core/OffThread.h"
#include "core/SpareDescriptors.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cstring>
#include <exception>
#include <memory>

namespace {

// A thread's start makes its event dispatcher, whose wake-up takes a descriptor or two; without
// one the toolkit ends the program there.
constexpr int ThreadStartDescriptors = 4;

// How long the painting threads are waited for to start, and each of them for the others.
constexpr int PaintingThreadsWaitMs = 5000;

// The window that waits repaints, and the toolkit spreads a large fill over its global thread
// pool, starting the pool's threads as it needs them and letting idle ones go after a while.
// A pool thread started while the work holds every descriptor (a transfer's sockets, a copy's
// files) would end the program like any other thread. So, for as long as the work runs, every
// thread the pool may have is started before it begins, and none of them goes.
class PaintingThreadsKept
{
public:
    PaintingThreadsKept() : pool_(QThreadPool::globalInstance()), expiry_(pool_->expiryTimeout())
    {
        pool_->setExpiryTimeout(-1);
        startAll();
    }
    ~PaintingThreadsKept() { pool_->setExpiryTimeout(expiry_); }
    PaintingThreadsKept(const PaintingThreadsKept&) = delete;
    PaintingThreadsKept& operator=(const PaintingThreadsKept&) = delete;

    static int count() { return QThreadPool::globalInstance()->maxThreadCount(); }

private:
    // As many tasks as the pool has threads, each held until all have begun: each is on a
    // thread of its own. A task that begins after the wait has ended passes straight through.
    void startAll()
    {
        struct Gate
        {
            QSemaphore arrived;
            QSemaphore open;
        };
        const auto gate = std::make_shared<Gate>();
        const int threads = count();
        for (int i = 0; i < threads; ++i)
            pool_->start([gate] {
                gate->arrived.release();
                gate->open.tryAcquire(1, PaintingThreadsWaitMs);
            });
        gate->arrived.tryAcquire(threads, PaintingThreadsWaitMs);
        gate->open.release(threads);
    }

    QThreadPool* pool_;
    int expiry_;
};

} // namespace

void RunOffThread(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    if (const int cause = DescriptorsShort(ThreadStartDescriptors + PaintingThreadsKept::count()))
        throw ThreadNotStarted(QString::fromLocal8Bit(std::strerror(cause)));
    const PaintingThreadsKept painting;
    std::exception_ptr failure;
    QThread* worker = QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Nothing of this thread's (a repaint opening a font) takes the descriptors until the
    // worker has started.
    QSemaphore started;
    QObject::connect(worker, &QThread::started, worker, [&started] { started.release(); }, Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isRunning() && !worker->isFinished()) {
        delete worker;
        throw ThreadNotStarted(QStringLiteral("the system made none"));
    }
    started.acquire();
    loop.exec(flags);
    worker->wait();
    delete worker;
    if (failure)
        std::rethrow_exception(failure);
}
