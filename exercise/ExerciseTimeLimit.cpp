/*
 * Chooses a run's time limit, the centre's before the exercise's own.
 */
#include "exercise/ExerciseTimeLimit.h"

#include "core/TimeHelpers.h"

namespace {

bool isZeroOrEmpty(const QString& time)
{
    // The blank test comes first, so Hora_Segons never receives a blank time.
    return time.trimmed().isEmpty() || Hora_Segons(time) == 0;
}

} // namespace

QString exerciseTimeLimit(const QString& centreTime, const QString& exerciseTime)
{
    if (!isZeroOrEmpty(centreTime))
        return centreTime;
    if (exerciseTime.trimmed().isEmpty())
        return QStringLiteral("00:00:00");
    return exerciseTime;
}
