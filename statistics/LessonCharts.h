#pragma once

#include <QList>
#include <QStringList>

#include <optional>

class Cliente;

// The two lesson charts of one course (net speed and errors): per lesson, or by exercise with
// one line per lesson. Plain data; the screen only draws it.

// One chart per lesson: a bar per lesson in which the student has results, at least 10 bars;
// no maximum (the axis keeps what it had) when there are none.
struct PerLessonChart
{
    QList<double> values;
    QStringList labels;
    std::optional<double> maximum;
};

struct PerLessonCharts
{
    bool empty = true;
    PerLessonChart speed;
    PerLessonChart errors;
};

// Net rate of the lesson's summed keystrokes, errors and time (0 without time); axis at the
// highest rate rounded down + 10. Errors summed per lesson; axis at the highest + 10.
PerLessonCharts perLessonCharts(Cliente& cliente, int alumno, int curso);

// By exercise: one line per lesson of the course done by any student (by lesson number); the
// student's stored rates and errors in exercise order from point 0, so a missing exercise
// leaves no gap. At least 12 points, more when a lesson has more results.
struct ByExerciseCharts
{
    QList<int> lessons;
    QList<QList<double>> speed;
    QList<QList<double>> errors;
    QStringList labels;
    double speedMaximum = 0;
    double errorsMaximum = 0;
};

ByExerciseCharts byExerciseCharts(Cliente& cliente, int alumno, int curso);
