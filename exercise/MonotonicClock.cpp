/*
 * Keeps one QElapsedTimer behind the MonotonicClock interface, created and started at the first
 * call of steady(), so readings count from then.
 */
#include "exercise/MonotonicClock.h"

#include <QElapsedTimer>

namespace {

class SteadyClock final : public MonotonicClock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

} // namespace

MonotonicClock::~MonotonicClock() = default;

MonotonicClock& MonotonicClock::steady()
{
    static SteadyClock clock;
    return clock;
}
