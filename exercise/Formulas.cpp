/*
 * Turns keystroke, error and second counts into rates and percentages, without keeping any state.
 * The live and stored net rates differ only in how they treat a negative result, and the functions
 * taking a time text convert it with Hora_Segons first. Rates come back unrounded.
 */
#include "exercise/Formulas.h"

#include "core/Rounding.h"
#include "core/TimeHelpers.h"

#include <cmath>

double grossKpm(qint64 keystrokes, qint64 seconds)
{
    if (seconds == 0)
        return 0.0;
    return static_cast<double>(keystrokes) * 60.0 / static_cast<double>(seconds);
}

double netKpm(qint64 keystrokes, qint64 errors, qint64 seconds)
{
    if (seconds == 0)
        return 0.0;
    // 10 keystrokes with 12 errors in 60 seconds give -2, returned as 0.
    const double net = static_cast<double>(keystrokes - errors) * 60.0 / static_cast<double>(seconds);
    return net < 0.0 ? 0.0 : net;
}

double errorCoefficient(qint64 keystrokes, qint64 errors)
{
    if (keystrokes == 0)
        return 0.0;
    // Can exceed 100, as penalised errors may outnumber keystrokes.
    return static_cast<double>(errors) / static_cast<double>(keystrokes) * 100.0;
}

double effectivePenalty(double penalty)
{
    return penalty < 1.0 ? 1.0 : penalty;
}

qint64 penalisedErrors(qint64 reported, double penalty)
{
    // With penalty 3 and a count of 6, reporting 7 gives 7 + 3 - 1 = 9.
    return roundHalfEvenToInt(static_cast<double>(reported) + effectivePenalty(penalty) - 1.0);
}

qint64 realErrors(qint64 penalised, double penalty)
{
    // Also keeps a zero or negative penalty out of the division below.
    if (penalty <= 1.0)
        return 0;
    return static_cast<qint64>(std::floor(static_cast<double>(penalised) / penalty));
}

double Recalcular_PPM_Brutas(const QString& cTiempo, qint64 nPulsacions)
{
    const qint64 seconds = Hora_Segons(cTiempo);
    if (seconds == 0)
        return 0.0;
    return static_cast<double>(nPulsacions * 60) / static_cast<double>(seconds);
}

double storedNetKpm(qint64 keystrokes, qint64 errors, qint64 seconds)
{
    if (seconds == 0)
        return 0.0;
    // The subtraction stays signed, so surplus errors give a negative rate.
    return static_cast<double>((keystrokes - errors) * 60) / static_cast<double>(seconds);
}

double Recalcular_PPM_Netas(const QString& cTiempo, qint64 nPulsacions, qint64 nErrors)
{
    return storedNetKpm(nPulsacions, nErrors, Hora_Segons(cTiempo));
}

double Recalcular_COEF(qint64 nPulsacions, qint64 nErrors)
{
    return errorCoefficient(nPulsacions, nErrors);
}
