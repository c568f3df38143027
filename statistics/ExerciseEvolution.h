#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Cliente;

// One student's stored results of one lesson, exercise by exercise: gross and net rates and
// errors, one point per result in exercise order, or one 0 point when there is none.
struct ExerciseEvolution
{
    QList<double> brutas;
    QList<double> netas;
    QList<double> errores;
};

ExerciseEvolution exerciseEvolution(Cliente& cliente, int alumno, int curso, int leccion);

// The point labels: `word` + " " + position from 1 ("Ejer. 1", "Ejer. 2" …).
QStringList exercisePointLabels(int points, const QString& word);

// The enlarged chart: each value rounded to a whole number (halves to the even neighbour), and
// the value axis from 0 to the largest of them (0 at least) + 10.
struct ZoomValues
{
    QList<int> values;
    int maximum = 10;
};

ZoomValues zoomValues(const QList<double>& values);
int zoomMaximum(const QList<int>& values);
