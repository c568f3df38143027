#pragma once

#include <QString>

// The time limit of a run, for the results panel: the centre's time, or the exercise's own
// when the centre's is zero in any spelling or empty. An exercise time left empty or blank
// (a teacher-made exercise) means no limit, "00:00:00".
QString exerciseTimeLimit(const QString& centreTime, const QString& exerciseTime);
