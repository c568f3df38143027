#pragma once

#include <QtGlobal>

// Milliseconds on a clock that never goes back (not the time of day). The stopwatch reads its
// time here; tests hand it a clock they move by hand.
class MonotonicClock
{
public:
    virtual ~MonotonicClock();
    virtual qint64 nowMs() const = 0;

    // The system's steady clock.
    static MonotonicClock& steady();
};
