#include "core/Rounding.h"

#include <cmath>

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    // An exact half: the even one of the two neighbours.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

qint64 roundHalfEvenToInt(double value)
{
    return static_cast<qint64>(roundHalfEven(value));
}
