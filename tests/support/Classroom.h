#pragma once

// A classroom's work on a database: the students of a room seated in it, and the attempt a
// student saves at the end of an exercise. Header-only: any test or benchmark includes
// "support/Classroom.h".
#include "exercise/ResultSaving.h"
#include "support/FixtureDatabase.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Classroom {

// A finished attempt of `student` at exercise `exercise` of course 3, lesson 1: a minute of
// typing with errors on three letters, the right half of the space bar and the line end.
inline ExerciseResult typedAttempt(int student, int exercise)
{
    ExerciseResult r;
    r.fecha = QDate(2026, 12, 15);
    r.Alumno = student;
    r.Curso = 3;
    r.Leccion = 1;
    r.Ejercicio = exercise;
    r.Texto = QStringLiteral("El veloz murciélago hindú comía feliz cardillo y kiwi.");
    r.tiempo = QStringLiteral("00:01:00");
    r.PPM = 240;
    r.PPM_BRUTAS = 240;
    r.PPM_NETAS = 228;
    r.Errores = 12;
    r.Coef = 5;
    for (const char* name : {"a", "s", "d", "_DRET", "\r"}) {
        tError e;
        e.Definicio(QString::fromUtf8(name), 3, 1, 1, 0);
        e.inc_error();
        r.letras << e;
    }
    return r;
}

// Seats `count` new students in the database (the file, or the test's server schema as
// FixtureDatabase::queryRow reaches it), coded after every student there; their codes.
inline QList<int> seatStudents(const QString& path, int count)
{
    const int first = FixtureDatabase::queryRow(path, QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM ALUMNOS"))
                          .value(0)
                          .toInt();
    FixtureDatabase::queryRow(path,
                              QStringLiteral("WITH RECURSIVE seat(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seat "
                                             "WHERE n + 1 < ?) "
                                             "INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso, Leccion, Ejercicio) "
                                             "SELECT ? + n, 'Alumne ' || (? + n), 1, 1, 1, 1 FROM seat"),
                              {count, first, first});
    QList<int> codes;
    for (int code = first; code < first + count; ++code)
        codes << code;
    return codes;
}

} // namespace Classroom
