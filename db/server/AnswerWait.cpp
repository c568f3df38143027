#include "db/server/AnswerWait.h"

#include "db/server/AnswerDeadline.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// A call that ends within this lets no event through; past it the windows are kept up at this pace.
constexpr auto QuietWait = std::chrono::milliseconds(100);
constexpr auto RepaintEvery = std::chrono::milliseconds(30);
constexpr QEventLoop::ProcessEventsFlags LetThrough =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
// A round trip on a server nearby takes tens of microseconds, and a save is a dozen of them one
// after the other: putting a thread to sleep and waking it again would cost as much as the wait.
// So each side first waits this long without sleeping (the window thread for the call's end, the
// helper for the next call), giving way to any other thread that wants the processor.
constexpr auto WaitAwake = std::chrono::microseconds(200);

// Whether `ready` became true within WaitAwake, waiting awake.
template <typename Ready>
bool readyAwake(const Ready& ready)
{
    const auto until = std::chrono::steady_clock::now() + WaitAwake;
    for (int look = 1;; ++look) {
        if (ready())
            return true;
        if (look % 16 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
}

// The helper thread, one call at a time (only the window thread hands calls over, and never
// from within its own wait). It lives as long as the process.
class Aside
{
public:
    static Aside& get()
    {
        static Aside* const one = new Aside;
        return *one;
    }

    // `bounds` are held still once the call has ended.
    void start(const std::function<bool()>& call, AnswerDeadline::Pause& bounds)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!started_) {
            std::thread([this] { serve(); }).detach();
            started_ = true;
        }
        call_ = &call;
        bounds_ = &bounds;
        done_ = false;
        ended_.store(false, std::memory_order_relaxed);
        error_ = nullptr;
        called_.store(true, std::memory_order_release);
        changed_.notify_all();
    }

    // True once the call has ended, waiting at most `most` for it.
    bool waitFor(std::chrono::milliseconds most)
    {
        if (readyAwake([this] { return ended_.load(std::memory_order_acquire); }))
            return true;
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, most, [this] { return done_; });
    }

    void awaitEnd()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [this] { return done_; });
    }

    bool result()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (error_)
            std::rethrow_exception(error_);
        return result_;
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            if (!call_) {
                hold.unlock();
                readyAwake([this] { return called_.load(std::memory_order_acquire); });
                hold.lock();
            }
            changed_.wait(hold, [this] { return call_ != nullptr; });
            called_.store(false, std::memory_order_relaxed);
            const std::function<bool()>* call = call_;
            hold.unlock();
            bool result = false;
            std::exception_ptr error;
            try {
                result = (*call)();
            } catch (...) {
                error = std::current_exception();
            }
            hold.lock();
            bounds_->start();
            call_ = nullptr;
            bounds_ = nullptr;
            result_ = result;
            error_ = error;
            done_ = true;
            ended_.store(true, std::memory_order_release);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<bool()>* call_ = nullptr;
    AnswerDeadline::Pause* bounds_ = nullptr;
    bool done_ = true;
    // done_ and call_ as the side waiting awake looks at them, without the mutex.
    std::atomic<bool> ended_{true};
    std::atomic<bool> called_{false};
    bool result_ = false;
    std::exception_ptr error_;
    bool started_ = false;
};

// Inside a wait of roundTrip on the window thread (events are let through).
thread_local int waiting = 0;

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The loop level of the last wait that let events through: the level its caller runs at.
int lastWaitLevel = 0;

std::function<void()>& heldCloseWatch()
{
    static std::function<void()> watch;
    return watch;
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Closes `asked` through its own close slot (a window's or a widget's, whichever was asked), as
// a close request does, once the caller of the wait at `level` has gone on: no wait is under way
// and the event loop runs at that level again, so a box the caller shows with its answer is
// answered first and nothing closes under the caller. Timers wait for both (a wait lets none
// through).
void closeWhenBack(const QPointer<QObject>& asked, int level)
{
    if (!asked)
        return;
    QTimer::singleShot(waiting > 0 || loopLevel() > level ? 50 : 0, asked, [asked, level] {
        if (!asked)
            return;
        if (waiting > 0 || loopLevel() > level)
            closeWhenBack(asked, level);
        else
            QMetaObject::invokeMethod(asked, "close");
    });
}

// A window asked to close while the program waits on the server stays open until the wait is
// over: closing it meanwhile would leave (and close the database) under the statement. Then it
// is closed as asked, once, after the caller has had its answer.
class CloseDeferral : public QObject
{
public:
    CloseDeferral() : level_(loopLevel()) {}
    ~CloseDeferral() override
    {
        for (const QPointer<QObject>& asked : asked_)
            closeWhenBack(asked, level_);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        if (!asked_.contains(target))
            asked_ << target;
        return true;
    }

private:
    int level_;
    QList<QPointer<QObject>> asked_;
};

} // namespace

namespace AnswerWait {

bool roundTrip(const std::function<bool()>& call)
{
    if (waiting > 0 || !onWindowThread()) {
        awaitCallAside();
        return call();
    }
    Aside& aside = Aside::get();
    // The caller's bounds, armed around this call, count while the helper waits on the server,
    // not while an event let through after its answer runs a call of its own. (Made before the
    // call is handed over, it goes after the call's end.)
    AnswerDeadline::Pause bounds;
    ++waiting;
    // The call is the caller's: it has ended before this returns, however this returns.
    struct Leave
    {
        Aside& aside;
        ~Leave()
        {
            aside.awaitEnd();
            --waiting;
        }
    } leave{aside};
    aside.start(call, bounds);
    if (!aside.waitFor(QuietWait)) {
        CloseDeferral closes; // removed from the application's filters as it goes
        QCoreApplication::instance()->installEventFilter(&closes);
        do
            QCoreApplication::processEvents(LetThrough);
        while (!aside.waitFor(RepaintEvery));
        lastWaitLevel = loopLevel();
        if (heldCloseWatch())
            heldCloseWatch()();
    }
    return aside.result();
}

void awaitCallAside()
{
    if (waiting > 0 && onWindowThread())
        Aside::get().awaitEnd();
}

void setHeldCloseWatch(std::function<void()> watch)
{
    heldCloseWatch() = std::move(watch);
}

void closeAfterWait(QObject* window)
{
    closeWhenBack(window, lastWaitLevel);
}

} // namespace AnswerWait
