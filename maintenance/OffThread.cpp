/*
 * Runs the given work on its own thread while a local event loop keeps the caller's events
 * flowing.
 */
#include "maintenance/OffThread.h"

#include <QEventLoop>
#include <QThread>

void RunOffThread(const std::function<void()>& work)
{
    QThread* worker = QThread::create(work);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
}
