/*
 * Builds a table of errors per finger for one student's lesson. A single list of column names
 * drives the query, and the same order is used to read the counts into each row and add them to
 * the lesson's sums.
 */
#include "statistics/FingerErrors.h"

#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QtMath>

namespace {

// EJER_ALUM's finger columns in the grid's order.
const std::array<const char*, 10> FingerColumns = {"Menique_izq", "anular_izq", "medio_izq", "indice_izq",
                                                   "pulgar_izq",  "pulgar_der", "indice_der", "medio_der",
                                                   "anular_der",  "Menique_der"};

} // namespace

FingerErrorTable fingerErrors(Cliente& cliente, int alumno, int curso, int leccion)
{
    // Only the counts are read: each stored result also holds the whole text typed.
    QString columns;
    // Each name is appended after the three fixed columns, so finger f is always result column 3 +
    // f: medio_izq, at index 2, is read from column 5. Reordering FingerColumns changes the
    // meaning of every dedos array filled here.
    for (const char* column : FingerColumns)
        columns += QStringLiteral(", a.") + QLatin1String(column);
    // Column names from FingerColumns only; the codes are bound.
    Recordset results = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Ejercicio, b.Comentario AS NOM_EJER, a.Errores") + columns +
            QStringLiteral(" FROM EJER_ALUM a, EJERCICIOS b WHERE a.Alumno=? AND a.Curso=? AND a.Leccion=?"
                           " AND a.Curso=b.Curso AND a.Leccion=b.Leccion AND a.Ejercicio=b.Ejercicio"
                           " ORDER BY a.Ejercicio"),
        {alumno, curso, leccion});
    FingerErrorTable table;
    double errores = 0;
    while (!results.Eof()) {
        FingerErrorRow row;
        row.ejercicio = results.Fields(0).toInt();
        row.nombre = results.Fields(1).toString();
        row.errores = results.Fields(2).toDouble();
        errores += row.errores;
        for (int f = 0; f < 10; ++f) {
            row.dedos[f] = results.Fields(3 + f).toLongLong();
            table.dedos[f] += row.dedos[f];
        }
        table.rows.append(row);
        results.MoveNext();
    }
    // The total is rounded only after all rows are added, so fractions are not lost row by row.
    table.errores = qRound64(errores);
    return table;
}
