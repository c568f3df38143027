/*
 * Reads one student's lesson as three parallel series and prepares the labels and the whole-number
 * values and axis limit for an enlarged chart. One row adds one point to each series, so the same
 * index means the same result in all three.
 */
#include "statistics/ExerciseEvolution.h"

#include "core/Rounding.h"
#include "db/Cliente.h"
#include "db/Recordset.h"

#include <algorithm>

ExerciseEvolution exerciseEvolution(Cliente& cliente, int alumno, int curso, int leccion)
{
    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT ERRORES, PPM_BRUTAS, PPM_NETAS FROM EJER_ALUM"
                       " WHERE CURSO=? AND LECCION=? AND ALUMNO=? ORDER BY EJERCICIO"),
        {curso, leccion, alumno});
    ExerciseEvolution evolution;
    for (; !rows.Eof(); rows.MoveNext()) {
        evolution.errores.append(rows.Fields(0).toDouble());
        evolution.brutas.append(rows.Fields(1).toDouble());
        evolution.netas.append(rows.Fields(2).toDouble());
    }
    // The three lists grow together, so testing one is enough.
    if (evolution.brutas.isEmpty())
        evolution = {{0.0}, {0.0}, {0.0}};
    return evolution;
}

QStringList exercisePointLabels(int points, const QString& word)
{
    QStringList labels;
    for (int i = 0; i < points; ++i)
        labels.append(word + QLatin1Char(' ') + QString::number(i + 1));
    return labels;
}

int zoomMaximum(const QList<int>& values)
{
    int highest = 0;
    for (int v : values)
        highest = std::max(highest, v);
    // Values 42 and 57 give 67; an empty list gives 10.
    return highest + 10;
}

ZoomValues zoomValues(const QList<double>& values)
{
    ZoomValues zoom;
    for (double v : values)
        zoom.values.append(int(roundHalfEvenToInt(v)));
    // The limit is taken from the rounded values: 57.5 becomes 58, so the axis ends at 68.
    zoom.maximum = zoomMaximum(zoom.values);
    return zoom;
}
