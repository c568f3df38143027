#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Cliente;

// The points of the per-exercise charts of one student's lesson: plain data, no widget.

// A chart's points: a value and a label each, and the largest value plotted (0 at least).
struct ExerciseChartPoints
{
    QList<double> values;
    QStringList labels;
    double largest = 0;
};

// One exercise's stored errors: the total and the ten fingers, left little finger to thumb,
// then right thumb to little finger.
struct ExerciseErrorSums
{
    int ejercicio = 0;
    double errores = 0;
    std::array<qint64, 10> dedos{};
};

// The student's results of the lesson summed per exercise, in exercise order.
QList<ExerciseErrorSums> lessonExerciseErrors(Cliente& cliente, int alumno, int curso, int leccion);
// One point per exercise ("E-" and its number, its errors), at least 10; the rest 0 and
// unlabelled.
ExerciseChartPoints exerciseErrorPoints(const QList<ExerciseErrorSums>& exercises);
// The fingers' errors summed over the lesson.
std::array<qint64, 10> fingerErrorSums(const QList<ExerciseErrorSums>& exercises);

// One exercise's stored keystrokes, errors and typing time.
struct ExerciseSpeedSums
{
    int ejercicio = 0;
    qint64 segundos = 0;
    qint64 pulsaciones = 0;
    double errores = 0;
};

QList<ExerciseSpeedSums> lessonExerciseSpeeds(Cliente& cliente, int alumno, int curso, int leccion);
// One point per exercise, at least 12: its net (keystrokes less errors) or gross keystrokes per
// minute, rounded half to even; 0 for a time of 0.
ExerciseChartPoints speedPoints(const QList<ExerciseSpeedSums>& exercises, bool net);

// How many results the student has stored, in any lesson.
int storedResultCount(Cliente& cliente, int alumno);
