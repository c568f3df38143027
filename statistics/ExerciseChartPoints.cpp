/*
 * Turns the EJER_ALUM rows of one student's lesson into chart points in two stages. The lesson
 * functions query the database and return one sum per exercise; the point functions take those
 * sums, touch no database, and build padded, labelled series. Error counts are summed by the query
 * itself, while speeds are summed row by row in code. Each exercise's place in the list becomes
 * its place on the chart, so the ORDER BY of the queries fixes the order of the points.
 */
#include "statistics/ExerciseChartPoints.h"

#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Formulas.h"

#include <algorithm>

namespace {

// These are floors, not caps: a lesson of 3 exercises gives 10 error points or 12 speed points,
// one of 14 gives 14 of either.
constexpr int MinimumErrorPoints = 10;
constexpr int MinimumSpeedPoints = 12;

// Both lists get the same length, so callers can fill value and label by the same index; slots
// they leave alone stay at 0 with no label.
ExerciseChartPoints emptyPoints(qsizetype count)
{
    ExerciseChartPoints points;
    points.values = QList<double>(count, 0.0);
    points.labels = QStringList(count, QString());
    return points;
}

QString exerciseLabel(int ejercicio)
{
    return QStringLiteral("E-") + QString::number(ejercicio);
}

} // namespace

QList<ExerciseErrorSums> lessonExerciseErrors(Cliente& cliente, int alumno, int curso, int leccion)
{
    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT Ejercicio, SUM(Errores), SUM(Menique_izq), SUM(anular_izq), SUM(medio_izq),"
                       " SUM(indice_izq), SUM(pulgar_izq), SUM(pulgar_der), SUM(indice_der), SUM(medio_der),"
                       " SUM(anular_der), SUM(Menique_der) FROM EJER_ALUM"
                       " WHERE Alumno=? AND Curso=? AND Leccion=? GROUP BY Ejercicio ORDER BY Ejercicio"),
        {alumno, curso, leccion});
    QList<ExerciseErrorSums> exercises;
    while (!rows.Eof()) {
        ExerciseErrorSums sums;
        sums.ejercicio = rows.Fields(0).toInt();
        sums.errores = rows.Fields(1).toDouble();
        // Result columns 2 to 11 are the finger sums, so the order of the SELECT list must stay
        // the order of dedos.
        for (int f = 0; f < 10; ++f)
            sums.dedos[f] = rows.Fields(2 + f).toLongLong();
        exercises.append(sums);
        rows.MoveNext();
    }
    return exercises;
}

ExerciseChartPoints exerciseErrorPoints(const QList<ExerciseErrorSums>& exercises)
{
    ExerciseChartPoints points = emptyPoints(std::max<qsizetype>(exercises.size(), MinimumErrorPoints));
    for (qsizetype k = 0; k < exercises.size(); ++k) {
        points.values[k] = exercises[k].errores;
        points.labels[k] = exerciseLabel(exercises[k].ejercicio);
        points.largest = std::max(points.largest, exercises[k].errores);
    }
    return points;
}

std::array<qint64, 10> fingerErrorSums(const QList<ExerciseErrorSums>& exercises)
{
    std::array<qint64, 10> sums{};
    for (const ExerciseErrorSums& exercise : exercises)
        for (int f = 0; f < 10; ++f)
            sums[f] += exercise.dedos[f];
    return sums;
}

QList<ExerciseSpeedSums> lessonExerciseSpeeds(Cliente& cliente, int alumno, int curso, int leccion)
{
    // The times are "hh:mm:ss" text, summed here in seconds.
    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT Ejercicio, tiempo, PPM, Errores FROM EJER_ALUM"
                       " WHERE Alumno=? AND Curso=? AND Leccion=? ORDER BY Ejercicio"),
        {alumno, curso, leccion});
    QList<ExerciseSpeedSums> exercises;
    while (!rows.Eof()) {
        const int ejercicio = rows.Fields(0).toInt();
        // Only the last entry is compared, which works because the rows arrive sorted by exercise:
        // rows for 1, 1, 2 give two entries. Unsorted rows would split an exercise into several
        // points.
        if (exercises.isEmpty() || exercises.last().ejercicio != ejercicio) {
            exercises.append(ExerciseSpeedSums{});
            exercises.last().ejercicio = ejercicio;
        }
        ExerciseSpeedSums& sums = exercises.last();
        sums.segundos += Hora_Segons(rows.Fields(1).toString());
        sums.pulsaciones += rows.Fields(2).toLongLong();
        sums.errores += rows.Fields(3).toDouble();
        rows.MoveNext();
    }
    return exercises;
}

ExerciseChartPoints speedPoints(const QList<ExerciseSpeedSums>& exercises, bool net)
{
    ExerciseChartPoints points = emptyPoints(std::max<qsizetype>(exercises.size(), MinimumSpeedPoints));
    for (qsizetype k = 0; k < exercises.size(); ++k) {
        const ExerciseSpeedSums& e = exercises[k];
        // The rate comes from the summed keystrokes and time, not from averaging the rows: 100
        // keystrokes in 30 s plus 100 in 60 s is 200 in 90 s, plotted as 133 gross and not 150.
        const double rate = net ? storedNetKpm(e.pulsaciones, roundHalfEvenToInt(e.errores), e.segundos)
                                : grossKpm(e.pulsaciones, e.segundos);
        // Rounding comes before the comparison below, so largest is exactly a plotted value.
        const double value = double(roundHalfEvenToInt(rate));
        points.values[k] = value;
        points.labels[k] = exerciseLabel(e.ejercicio);
        points.largest = std::max(points.largest, value);
    }
    return points;
}

int storedResultCount(Cliente& cliente, int alumno)
{
    Recordset count = cliente.ObrirRecordset(
        QStringLiteral("SELECT COUNT(Ejercicio) AS TOTAL FROM EJER_ALUM WHERE Alumno=?"), {alumno});
    return count.Eof() ? 0 : count.Fields(0).toInt();
}
