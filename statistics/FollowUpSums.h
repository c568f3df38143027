#pragma once

#include <QList>
#include <QString>

class Cliente;

// Sums of stored results per lesson or per course, and the figures recomputed from them with
// the summary measures (no floor, no penalty; 0 for a zero divisor). Times are summed in seconds
// through Hora_Segons, so 24 hours or more are neither cut nor misread.
struct FollowUpSum
{
    int codigo = 0;
    QString nombre;
    qint64 segundos = 0;
    qint64 pulsaciones = 0;
    qint64 errores = 0;

    double coeficiente() const;
    double brutas() const;
    double netas() const;
};

// The lessons of a course in which the student has results, by lesson number; only lessons
// present in LECCIONES (results of any other lesson count nowhere).
QList<FollowUpSum> lessonSums(Cliente& cliente, int alumno, int curso);
// The rows added up: the course's totals.
FollowUpSum totalOf(const QList<FollowUpSum>& rows);

// One course of a student's course follow-up: its sums and its performance, the change of the
// net rate from the course row before, in percent of its own net rate.
struct CourseFigures
{
    FollowUpSum sums;
    double rendimiento = 0;
};

// The courses in which the student has results, by course code, each with its performance
// (the first row's is measured against 0; a course with a net rate of 0 has 0).
QList<CourseFigures> courseFigures(Cliente& cliente, int alumno);
