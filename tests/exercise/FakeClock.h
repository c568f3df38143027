#pragma once

#include "exercise/MonotonicClock.h"

// A clock the test moves by hand.
class FakeClock final : public MonotonicClock
{
public:
    qint64 nowMs() const override { return now; }
    void advanceSeconds(double seconds) { now += static_cast<qint64>(seconds * 1000.0); }

    qint64 now = 1'000'000;
};
