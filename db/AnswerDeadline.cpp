#include "db/AnswerDeadline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>

using Clock = std::chrono::steady_clock;

namespace {

// The innermost deadline this thread has set.
thread_local AnswerDeadline* innermost = nullptr;

} // namespace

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

    void arm(AnswerDeadline* owner, Clock::time_point until)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!started_) {
            std::thread([this] { keep(); }).detach();
            started_ = true;
        }
        armed_.push_back({owner, until});
        if (until < nextWake_)
            wake_.notify_one();
    }

    void disarm(const AnswerDeadline* owner)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        std::erase_if(armed_, [owner](const Armed& a) { return a.owner == owner; });
    }

private:
    struct Armed
    {
        AnswerDeadline* owner;
        Clock::time_point until;
    };

    void keep()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            const Clock::time_point now = Clock::now();
            nextWake_ = Clock::time_point::max();
            for (auto it = armed_.begin(); it != armed_.end();) {
                if (it->until <= now) {
                    // The owner keeps the socket open until it disarms, which waits for this lock.
                    ::shutdown(it->owner->socket_, SHUT_RDWR);
                    it->owner->passed_ = true;
                    it = armed_.erase(it);
                } else {
                    nextWake_ = std::min(nextWake_, it->until);
                    ++it;
                }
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

AnswerDeadline::AnswerDeadline(int socket, int boundMs) : socket_(socket)
{
    if (socket_ < 0)
        return;
    outer_ = innermost;
    innermost = this;
    AnswerWatchdog::get().arm(this, Clock::now() + std::chrono::milliseconds(boundMs));
}

AnswerDeadline::~AnswerDeadline()
{
    if (socket_ < 0)
        return;
    AnswerWatchdog::get().disarm(this);
    innermost = outer_;
}

bool AnswerDeadline::passedInThisThread()
{
    for (const AnswerDeadline* deadline = innermost; deadline; deadline = deadline->outer_)
        if (deadline->passed_)
            return true;
    return false;
}
