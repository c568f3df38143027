#pragma once

#include "exercise/tDef.h"
#include "exercise/tError.h"

#include <QDate>
#include <QList>
#include <QString>

class Cliente;

// One finished exercise attempt as it is stored: the figures of the results panel and the
// error totals of the error model.
struct ExerciseResult
{
    QDate fecha;
    int Alumno = 0;
    int Curso = 0;
    int Leccion = 0;
    int Ejercicio = 0;
    QString Texto;          // everything typed; stored as one blank when empty
    QString tiempo;         // "hh:mm:ss"
    qint64 PPM = 0;         // keystrokes, not a rate
    double PPM_BRUTAS = 0.0;
    double PPM_NETAS = 0.0;
    double Errores = 0.0;   // the penalised error count
    double Coef = 0.0;
    tDef_Ma manoIzquierda;
    tDef_Ma manoDerecha;
    tDef_fila filas;
    QList<tError> letras;   // the characters with errors, in the error model's order
};

// Stores the attempt: the EJER_ALUM row of its key (course, student, lesson, exercise) is
// written or rewritten, the key's EJER_LETRAS rows are replaced by one row per character with
// errors, and the ALUMNOS row of `studentCode` gets the attempt's course, lesson and exercise as
// its position. All in one transaction: on any failure DatabaseError is thrown and nothing of
// the attempt is kept. A value the value rules refuse (what no import of his data would take
// back) is not stored: ValueRules::Refused is thrown before anything is written. A student
// (code 1 or more) whose ALUMNOS row is gone gets nothing stored: StudentGone is thrown.
void saveExerciseResult(Cliente& cliente, const ExerciseResult& result, int studentCode);
