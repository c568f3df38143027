/*
 * Reads one student's results of a lesson, joined to the exercise names, and adds up the errors in
 * the same pass, so the sums cover exactly the rows listed.
 */
#include "statistics/KeyboardRowErrors.h"

#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QtMath>

KeyboardRowErrorTable keyboardRowErrors(Cliente& cliente, int alumno, int curso, int leccion)
{
    // Lesson 0: a course without lessons, nothing chosen.
    if (leccion == 0)
        return {};
    // Named columns: each stored result also holds the whole text typed.
    Recordset results = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Ejercicio, b.Comentario AS NOM_EJER, a.Errores, a.Superior, a.Dominante, a.Normal,"
                       " a.Inferior FROM EJER_ALUM a, EJERCICIOS b WHERE a.Alumno=? AND a.Curso=? AND a.Leccion=?"
                       " AND a.Curso=b.Curso AND a.Leccion=b.Leccion AND a.Ejercicio=b.Ejercicio"
                       " ORDER BY a.Ejercicio"),
        {alumno, curso, leccion});
    KeyboardRowErrorTable table;
    while (!results.Eof()) {
        KeyboardRowErrorRow row;
        row.ejercicio = results.Fields(0).toInt();
        row.nombre = results.Fields(1).toString();
        // Rounded before it is added, so the total equals the sum of the figures listed: 2.5
        // counts as 3 in both.
        row.errores = qRound64(results.Fields(2).toDouble());
        table.errores += row.errores;
        for (int f = 0; f < 4; ++f) {
            // Columns 3 to 6 follow the SELECT's order; reordering the query would credit errors
            // to the wrong keyboard row.
            row.filas[f] = results.Fields(3 + f).toLongLong();
            table.filas[f] += row.filas[f];
        }
        table.rows.append(row);
        results.MoveNext();
    }
    return table;
}
