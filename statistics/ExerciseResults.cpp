/*
 * Reads one student's results for a lesson joined with the exercise definitions, and adds up the
 * lesson's time, keystrokes and errors in the same pass over the rows.
 */
#include "statistics/ExerciseResults.h"

#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QtMath>

ExerciseResultTable exerciseResults(Cliente& cliente, int alumno, int curso, int leccion)
{
    // Named columns: each stored result also holds the whole text typed, which is not needed.
    Recordset results = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Ejercicio, b.Comentario AS NOM_EJER, b.tiempo AS TIEM_EJER, a.tiempo, a.Errores,"
                       " a.Coef, a.PPM, a.PPM_BRUTAS, a.PPM_NETAS FROM EJER_ALUM a, EJERCICIOS b"
                       " WHERE a.Alumno=? AND a.Curso=? AND a.Leccion=?"
                       " AND a.Curso=b.Curso AND a.Leccion=b.Leccion AND a.Ejercicio=b.Ejercicio"
                       " ORDER BY a.Ejercicio"),
        {alumno, curso, leccion});
    // Fields are read by position below, so a change to the SELECT list must be matched in these
    // indexes. With no rows the table comes back empty and its sums are 0.
    ExerciseResultTable table;
    double errores = 0;
    while (!results.Eof()) {
        ExerciseResultRow row;
        row.ejercicio = results.Fields(0).toInt();
        row.nombre = results.Fields(1).toString();
        row.tiempoEstimado = results.Fields(2).toString();
        row.tiempo = results.Fields(3).toString();
        row.errores = results.Fields(4).toDouble();
        row.coef = results.Fields(5).toDouble();
        row.pulsaciones = results.Fields(6).toLongLong();
        row.brutas = results.Fields(7).toDouble();
        row.netas = results.Fields(8).toDouble();
        table.segundos += Hora_Segons(row.tiempo);
        table.pulsaciones += row.pulsaciones;
        errores += row.errores;
        table.rows.append(row);
        results.MoveNext();
    }
    // Errors are summed as fractions and rounded once: three rows of 0.4 give 1.2 and so 1, where
    // rounding each row first would give 0.
    table.errores = qRound64(errores);
    return table;
}
