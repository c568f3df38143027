/*
 * Prepares one course's speed and error charts in two shapes: one point per lesson from the summed
 * results, or one line per lesson with a point per exercise. Both set a minimum number of points
 * and derive the axis maxima from the highest figures found.
 */
#include "statistics/LessonCharts.h"

#include "core/Rounding.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "statistics/FollowUpSums.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

const int MinimumLessonPoints = 10;
const int MinimumExercisePoints = 12;

// The lessons of a course that any student has results in, by lesson number.
QList<int> lessonsDoneByAnyone(Cliente& cliente, int curso)
{
    // Taken from all students, so a lesson this student has not done still gets its place, with an
    // empty line.
    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT DISTINCT Leccion FROM EJER_ALUM WHERE Curso=? ORDER BY Leccion"), {curso});
    QList<int> lessons;
    for (; !rows.Eof(); rows.MoveNext())
        lessons.append(rows.Fields(0).toInt());
    return lessons;
}

} // namespace

PerLessonCharts perLessonCharts(Cliente& cliente, int alumno, int curso)
{
    const QList<FollowUpSum> lessons = lessonSums(cliente, alumno, curso);
    PerLessonCharts charts;
    const int points = std::max<int>(lessons.size(), MinimumLessonPoints);
    // Padding comes before the empty check, so a student without results still gets ten zero
    // points with blank labels.
    for (PerLessonChart* chart : {&charts.speed, &charts.errors}) {
        chart->values = QList<double>(points, 0.0);
        chart->labels = QStringList(points, QString());
    }
    charts.empty = lessons.isEmpty();
    if (charts.empty)
        return charts;
    double speedHighest = 0;
    double errorsHighest = 0;
    for (int i = 0; i < lessons.size(); ++i) {
        const FollowUpSum& lesson = lessons.at(i);
        const QString label = QStringLiteral("L-") + QString::number(lesson.codigo);
        charts.speed.values[i] = lesson.netas();
        charts.speed.labels[i] = label;
        // Rounded down for the axis only: a highest rate of 43.7 gives a maximum of 53, while the
        // bar keeps 43.7.
        speedHighest = std::max(speedHighest, std::floor(lesson.netas()));
        charts.errors.values[i] = double(lesson.errores);
        charts.errors.labels[i] = label;
        errorsHighest = std::max(errorsHighest, double(lesson.errores));
    }
    charts.speed.maximum = speedHighest + 10;
    charts.errors.maximum = errorsHighest + 10;
    return charts;
}

ByExerciseCharts byExerciseCharts(Cliente& cliente, int alumno, int curso)
{
    ByExerciseCharts charts;
    charts.lessons = lessonsDoneByAnyone(cliente, curso);
    // Maps a lesson number to its line: lessons 2, 5 and 9 become 0, 1 and 2.
    QHash<int, int> seriesOf;
    for (int k = 0; k < charts.lessons.size(); ++k)
        seriesOf.insert(charts.lessons.at(k), k);
    charts.speed = QList<QList<double>>(charts.lessons.size());
    charts.errors = QList<QList<double>>(charts.lessons.size());

    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT Leccion, PPM_NETAS, Errores FROM EJER_ALUM WHERE Curso=? AND Alumno=?"
                       " ORDER BY Leccion, Ejercicio"),
        {curso, alumno});
    double speedHighest = 0;
    double errorsHighest = 0;
    qsizetype points = MinimumExercisePoints;
    for (; !rows.Eof(); rows.MoveNext()) {
        // The lesson list covers every student, so -1 can only mean a lesson first stored between
        // the two queries; its row is skipped.
        const int k = seriesOf.value(rows.Fields(0).toInt(), -1);
        if (k < 0)
            continue;
        const double rate = rows.Fields(1).toDouble();
        const double errors = rows.Fields(2).toDouble();
        charts.speed[k].append(rate);
        charts.errors[k].append(errors);
        // The rounded value is what the next rate is compared with: 40.6 becomes 41, a following
        // 40.8 leaves it there, and the axis ends at 56.
        speedHighest = double(roundHalfEvenToInt(std::max(speedHighest, rate)));
        errorsHighest = std::max(errorsHighest, errors);
        points = std::max(points, charts.speed[k].size());
    }
    // Labels number the positions along the lines, as many as the longest line needs and at least
    // 12.
    for (qsizetype j = 0; j < points; ++j)
        charts.labels.append(QStringLiteral("E-") + QString::number(j + 1));
    charts.speedMaximum = speedHighest + 15;
    charts.errorsMaximum = errorsHighest + 10;
    return charts;
}
