#include "core/OffThread.h"

#include <QThread>

#include <exception>

void RunOffThread(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    std::exception_ptr failure;
    QThread* worker = QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(flags);
    worker->wait();
    delete worker;
    if (failure)
        std::rethrow_exception(failure);
}
