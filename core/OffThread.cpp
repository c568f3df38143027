#include "core/OffThread.h"
#include "core/SpareDescriptors.h"

#include <QSemaphore>
#include <QThread>

#include <cstring>
#include <exception>

namespace {

// A thread's start makes its event dispatcher, whose wake-up takes a descriptor or two; without
// one the toolkit ends the program there.
constexpr int ThreadStartDescriptors = 4;

} // namespace

void RunOffThread(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    if (const int cause = DescriptorsShort(ThreadStartDescriptors))
        throw ThreadNotStarted(QString::fromLocal8Bit(std::strerror(cause)));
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
