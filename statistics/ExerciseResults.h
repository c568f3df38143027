#pragma once

#include <QList>
#include <QString>

class Cliente;

// One student's stored results of one lesson, exercise by exercise (only exercises that
// exist), with the lesson's sums: seconds through Hora_Segons, keystrokes and errors.
struct ExerciseResultRow
{
    int ejercicio = 0;
    QString nombre;
    QString tiempoEstimado; // the exercise's "hh:mm:ss"
    QString tiempo;         // the result's "hh:mm:ss"
    double errores = 0;
    double coef = 0;
    qint64 pulsaciones = 0;
    double brutas = 0;
    double netas = 0;
};

struct ExerciseResultTable
{
    QList<ExerciseResultRow> rows;
    qint64 segundos = 0;
    qint64 pulsaciones = 0;
    qint64 errores = 0;
};

ExerciseResultTable exerciseResults(Cliente& cliente, int alumno, int curso, int leccion);
