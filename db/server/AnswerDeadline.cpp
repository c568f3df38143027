#include "db/server/AnswerDeadline.h"

#include "db/server/AnswerHeard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

struct AnswerDeadline::Watch
{
    int socket = -1; // the deadline's own duplicate of the session's socket
    std::function<void()> cancel;
    LongWait longWait;
    std::chrono::milliseconds bound{0};
    Clock::time_point wholeUntil;    // a long wait's end in all
    Clock::time_point arrivingUntil; // any other wait's end in all, however its answer arrives
    // The session's socket's number, by which AnswerHeard::on finds the deadline. Should the
    // session end and its number go to another one, what is heard there only moves on a deadline
    // whose wait has ended with its session.
    int sessionSocket = -1;
    bool heard = false; // part of the answer has arrived (AnswerHeard; under the watchdog's lock)
    std::atomic<GivenUp> givenUp{GivenUp::No};
};

namespace {

// The innermost deadline this thread has set.
thread_local AnswerDeadline* innermost = nullptr;
// Why the last deadline this thread ended gave its session up.
thread_local AnswerDeadline::GivenUp lastEnded = AnswerDeadline::GivenUp::No;

using Watch = AnswerDeadline::Watch;

// The latest a wait may end, whatever arrives.
Clock::time_point latestEnd(const Watch& watch)
{
    return watch.longWait.askServer ? watch.wholeUntil : watch.arrivingUntil;
}

// The deadlines of every thread of the program, and the one thread that keeps them. It lives as
// long as the process (never destroyed: a deadline may be set while the program ends).
class AnswerWatchdog
{
public:
    static AnswerWatchdog& get()
    {
        static AnswerWatchdog* const one = new AnswerWatchdog;
        return *one;
    }

    void arm(const std::shared_ptr<Watch>& watch, Clock::time_point until)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!started_) {
            std::thread([this] { keep(); }).detach();
            started_ = true;
        }
        armed_.push_back({watch, until, false, false});
        if (until < nextWake_)
            wake_.notify_one();
    }

    // True when it was still armed.
    bool disarm(const Watch* watch)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return std::erase_if(armed_, [watch](const Armed& a) { return a.watch.get() == watch; }) > 0;
    }

    // A deadline disarmed for `held`, armed again for its whole bound (its end in all moved on
    // by `held`).
    void rearm(const std::shared_ptr<Watch>& watch, Clock::duration held)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (watch->longWait.askServer)
            watch->wholeUntil += held;
        else
            watch->arrivingUntil += held;
        const Clock::time_point until = std::min(Clock::now() + watch->bound, latestEnd(*watch));
        armed_.push_back({watch, until, false, false});
        if (until < nextWake_)
            wake_.notify_one();
    }

    // Part of the answer arrived on `socket`: its deadlines count their bound from now. Only ever
    // later: the watchdog wakes at the time it had, and sleeps on from there.
    void heard(int socket)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const Clock::time_point now = Clock::now();
        for (Armed& armed : armed_) {
            Watch& watch = *armed.watch;
            if (watch.sessionSocket != socket)
                continue;
            watch.heard = true;
            if (!armed.asking)
                armed.until = std::max(armed.until, std::min(now + watch.bound, latestEnd(watch)));
        }
    }

    // The server's word on a long wait's statement, asked past its bound.
    void answered(const std::shared_ptr<Watch>& watch, AnswerDeadline::Liveness liveness)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const auto it = std::find_if(armed_.begin(), armed_.end(), [&](const Armed& a) { return a.watch == watch; });
        if (it == armed_.end())
            return; // the answer came meanwhile, or the whole bound passed
        // A statement the server no longer works on has one more bound for its answer to arrive
        // (it may be on its way); a server that does not answer is given up at once.
        const bool waitOn = liveness == AnswerDeadline::Liveness::Working
                            || (liveness == AnswerDeadline::Liveness::NotWorking && !it->notWorkingSeen);
        if (waitOn) {
            it->asking = false;
            it->notWorkingSeen = liveness == AnswerDeadline::Liveness::NotWorking;
            it->until = std::min(Clock::now() + watch->bound, watch->wholeUntil);
            wake_.notify_one();
            return;
        }
        giveUp(*watch, AnswerDeadline::GivenUp::Silent);
        armed_.erase(it);
    }

private:
    struct Armed
    {
        std::shared_ptr<Watch> watch;
        Clock::time_point until;
        bool asking; // the server is being asked whether it still works on the statement
        bool notWorkingSeen = false;
    };

    // (Under the lock: the owner keeps its duplicate open until it disarms, which waits for it.)
    static void giveUp(Watch& watch, AnswerDeadline::GivenUp why)
    {
        ::shutdown(watch.socket, SHUT_RDWR);
        watch.givenUp = why;
        // The server may not answer for a while (stopped): the request waits on a thread of its
        // own, and reaches the server when it goes on.
        if (watch.cancel)
            std::thread(watch.cancel).detach();
    }

    void ask(const std::shared_ptr<Watch>& watch)
    {
        std::thread([this, watch] { answered(watch, watch->longWait.askServer()); }).detach();
    }

    void keep()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            const Clock::time_point now = Clock::now();
            nextWake_ = Clock::time_point::max();
            for (auto it = armed_.begin(); it != armed_.end();) {
                Watch& watch = *it->watch;
                const bool longWait = bool(watch.longWait.askServer);
                if (longWait && now >= watch.wholeUntil) {
                    giveUp(watch, AnswerDeadline::GivenUp::Overrun);
                    it = armed_.erase(it);
                    continue;
                }
                if (!it->asking && it->until <= now) {
                    if (!longWait) {
                        // Silent for its bound, or at its end in all with the answer still coming.
                        giveUp(watch, watch.heard && now >= watch.arrivingUntil ? AnswerDeadline::GivenUp::Overrun
                                                                                : AnswerDeadline::GivenUp::Silent);
                        it = armed_.erase(it);
                        continue;
                    }
                    it->asking = true;
                    ask(it->watch);
                }
                nextWake_ = std::min(nextWake_, it->asking ? watch.wholeUntil : it->until);
                ++it;
            }
            if (nextWake_ == Clock::time_point::max())
                wake_.wait(hold);
            else
                wake_.wait_until(hold, nextWake_);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Armed> armed_;
    Clock::time_point nextWake_ = Clock::time_point::max();
    bool started_ = false;
};

} // namespace

AnswerDeadline::AnswerDeadline(int socket, int boundMs) : AnswerDeadline(socket, boundMs, {}, {}) {}

AnswerDeadline::AnswerDeadline(int socket, int boundMs, std::function<void()> cancel, LongWait longWait)
{
    if (socket < 0)
        return;
    const int own = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        // No descriptor left to watch with: the wait could not be bounded, so it does not begin
        // (the session is still this caller's now).
        ::shutdown(socket, SHUT_RDWR);
        return;
    }
    watch_ = std::make_shared<Watch>();
    watch_->socket = own;
    watch_->cancel = std::move(cancel);
    watch_->bound = std::chrono::milliseconds(boundMs);
    watch_->sessionSocket = socket;
    const Clock::time_point now = Clock::now();
    Clock::time_point until = now + watch_->bound;
    watch_->arrivingUntil = now + std::max(watch_->bound, std::chrono::milliseconds(AnswerHeard::WholeBoundMs));
    if (longWait.askServer) {
        watch_->wholeUntil = now + std::chrono::milliseconds(std::max(longWait.wholeBoundMs, boundMs));
        until = std::min(until, watch_->wholeUntil);
        watch_->longWait = std::move(longWait);
    }
    outer_ = innermost;
    innermost = this;
    AnswerWatchdog::get().arm(watch_, until);
}

AnswerDeadline::~AnswerDeadline()
{
    if (!watch_)
        return;
    AnswerWatchdog::get().disarm(watch_.get());
    ::close(watch_->socket);
    lastEnded = watch_->givenUp;
    innermost = outer_;
}

bool AnswerDeadline::passedInThisThread()
{
    return givenUpInThisThread() != GivenUp::No;
}

AnswerDeadline::GivenUp AnswerDeadline::givenUpInThisThread()
{
    GivenUp found = GivenUp::No;
    for (const AnswerDeadline* deadline = innermost; deadline; deadline = deadline->outer_) {
        const GivenUp why = deadline->watch_->givenUp;
        if (why == GivenUp::Overrun)
            return why;
        if (why != GivenUp::No)
            found = why;
    }
    return found;
}

AnswerDeadline::GivenUp AnswerDeadline::lastEndedInThisThread()
{
    return lastEnded;
}

void AnswerHeard::on(int socket)
{
    if (socket >= 0)
        AnswerWatchdog::get().heard(socket);
}

AnswerDeadline::Pause::Pause()
{
    for (const AnswerDeadline* deadline = innermost; deadline; deadline = deadline->outer_)
        watches_.push_back(deadline->watch_);
}

void AnswerDeadline::Pause::start()
{
    if (started_)
        return;
    started_ = true;
    since_ = Clock::now();
    for (const std::shared_ptr<Watch>& watch : watches_)
        if (AnswerWatchdog::get().disarm(watch.get()))
            held_.push_back(watch);
}

AnswerDeadline::Pause::~Pause()
{
    const Clock::duration held = Clock::now() - since_;
    for (const std::shared_ptr<Watch>& watch : held_)
        AnswerWatchdog::get().rearm(watch, held);
}
