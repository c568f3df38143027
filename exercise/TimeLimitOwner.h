#pragma once

// A screen that sets a time limit on the results panel: the panel calls it back once the
// stopwatch has passed the limit (after the stopwatch's own warning).
class TimeLimitOwner
{
public:
    virtual ~TimeLimitOwner() = default;
    virtual void Final_Cronometro() = 0;
};
