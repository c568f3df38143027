/*
 * Reads one student's stored results for a lesson and splits their errors over a fixed set of
 * columns, ten for the fingers or four for the keyboard rows. Both public functions call one
 * template, which takes its number of parts from the length of the column array. The order of that
 * array is therefore the order of the counts in each row and in the sums. A single pass over the
 * query fills the rows and the totals together.
 */
#include "statistics/LessonErrors.h"

#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QtMath>

namespace {

// EJER_ALUM's finger columns in the grid's order.
const std::array<const char*, 10> FingerColumns = {"Menique_izq", "anular_izq", "medio_izq", "indice_izq",
                                                   "pulgar_izq",  "pulgar_der", "indice_der", "medio_der",
                                                   "anular_der",  "Menique_der"};
// EJER_ALUM's keyboard row columns, top row first.
const std::array<const char*, 4> RowColumns = {"Superior", "Dominante", "Normal", "Inferior"};

template <std::size_t Parts>
LessonErrorTable<Parts> lessonErrors(Cliente& cliente, int alumno, int curso, int leccion,
                                     const std::array<const char*, Parts>& parts)
{
    if (leccion == 0)
        return {};
    // Only the counts are read: each stored result also holds the whole text typed.
    QString columns;
    // Each name is added behind the three fixed fields, so part p is read back from field 3 + p:
    // pulgar_izq, index 4 of the fingers, is field 7.
    for (const char* column : parts)
        columns += QStringLiteral(", a.") + QLatin1String(column);
    // Column names from the constants above only; the codes are bound.
    Recordset results = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Ejercicio, b.Comentario AS NOM_EJER, a.Errores") + columns +
            QStringLiteral(" FROM EJER_ALUM a, EJERCICIOS b WHERE a.Alumno=? AND a.Curso=? AND a.Leccion=?"
                           " AND a.Curso=b.Curso AND a.Leccion=b.Leccion AND a.Ejercicio=b.Ejercicio"
                           " ORDER BY a.Ejercicio"),
        {alumno, curso, leccion});
    LessonErrorTable<Parts> table;
    double errores = 0;
    while (!results.Eof()) {
        LessonErrorRow<Parts> row;
        row.ejercicio = results.Fields(0).toInt();
        row.nombre = results.Fields(1).toString();
        row.errores = results.Fields(2).toDouble();
        errores += row.errores;
        for (std::size_t p = 0; p < Parts; ++p) {
            row.counts[p] = results.Fields(3 + int(p)).toLongLong();
            table.counts[p] += row.counts[p];
        }
        table.rows.append(row);
        results.MoveNext();
    }
    // Summed as real numbers and rounded here: 1.4 and 1.4 give 2.8 and so 3, where rounding each
    // result first would give 2.
    table.errores = qRound64(errores);
    return table;
}

} // namespace

FingerErrorTable fingerErrors(Cliente& cliente, int alumno, int curso, int leccion)
{
    return lessonErrors(cliente, alumno, curso, leccion, FingerColumns);
}

KeyboardRowErrorTable keyboardRowErrors(Cliente& cliente, int alumno, int curso, int leccion)
{
    return lessonErrors(cliente, alumno, curso, leccion, RowColumns);
}
