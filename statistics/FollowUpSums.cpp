/*
 * Reads a student's stored results from EJER_ALUM, summed per lesson or per course by one grouped
 * query, and derives the rates from those sums. Both queries need the SUMA_SEGONS aggregate
 * registered on the connection first, and groupSums then reads their columns by position. The
 * rates are computed on request from summed keystrokes, errors and seconds, so they are rates of
 * the whole group and not averages of single results.
 */
#include "statistics/FollowUpSums.h"

#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Formulas.h"

#include <QtMath>

double FollowUpSum::coeficiente() const
{
    return errorCoefficient(pulsaciones, errores);
}

double FollowUpSum::brutas() const
{
    return grossKpm(pulsaciones, segundos);
}

double FollowUpSum::netas() const
{
    return storedNetKpm(pulsaciones, errores, segundos);
}

namespace {

// The SQL aggregate summing a group's "hh:mm:ss" times in seconds through Hora_Segons.
constexpr auto SecondsSum = "SUMA_SEGONS";

qint64 secondsOf(QStringView time)
{
    return Hora_Segons(time);
}

// One row per group (code, name, keystrokes, errors, seconds), all summed by one query.
QList<FollowUpSum> groupSums(Recordset& groups)
{
    QList<FollowUpSum> rows;
    while (!groups.Eof()) {
        FollowUpSum row;
        // Columns are read by position: a change to either SELECT list must keep the order code,
        // name, keystrokes, errors, seconds.
        row.codigo = groups.Fields(0).toInt();
        row.nombre = groups.Fields(1).toString();
        row.pulsaciones = groups.Fields(2).toLongLong();
        // The error sum is read as a double and rounded to the nearest whole number, so 2.6 counts
        // as 3.
        row.errores = qRound64(groups.Fields(3).toDouble());
        row.segundos = groups.Fields(4).toLongLong();
        rows.append(row);
        groups.MoveNext();
    }
    return rows;
}

} // namespace

QList<FollowUpSum> lessonSums(Cliente& cliente, int alumno, int curso)
{
    // Must come before the query, whose SQL names this aggregate.
    cliente.AddTextSum(SecondsSum, secondsOf);
    Recordset groups = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Leccion, b.Nombre, SUM(a.PPM), SUM(a.Errores), SUMA_SEGONS(a.tiempo)"
                       " FROM EJER_ALUM a INNER JOIN LECCIONES b ON a.Leccion=b.codigo AND a.Curso=b.Curso"
                       " WHERE b.Curso=? AND a.Alumno=? GROUP BY a.Leccion, b.Nombre ORDER BY a.Leccion"),
        {curso, alumno});
    return groupSums(groups);
}

FollowUpSum totalOf(const QList<FollowUpSum>& rows)
{
    // Code and name stay 0 and empty; an empty list gives all zeros.
    FollowUpSum total;
    for (const FollowUpSum& row : rows) {
        total.segundos += row.segundos;
        total.pulsaciones += row.pulsaciones;
        total.errores += row.errores;
    }
    return total;
}

QList<CourseFigures> courseFigures(Cliente& cliente, int alumno)
{
    cliente.AddTextSum(SecondsSum, secondsOf);
    Recordset groups = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Curso, a.Nombre, SUM(b.PPM), SUM(b.Errores), SUMA_SEGONS(b.tiempo)"
                       " FROM CURSOS a, EJER_ALUM b WHERE b.Alumno=? AND a.Curso=b.Curso"
                       " GROUP BY a.Curso, a.Nombre ORDER BY a.Curso"),
        {alumno});
    QList<CourseFigures> courses;
    double previous = 0;
    for (const FollowUpSum& sums : groupSums(groups)) {
        CourseFigures course;
        course.sums = sums;
        const double net = sums.netas();
        // Net rates of 40, 50 and 40 give 100, 20 and -25: (40-0)/40, (50-40)/50 and (40-50)/40,
        // times 100. The test for 0 avoids a division by zero, and the course after such a row is
        // again measured against 0.
        course.rendimiento = net == 0 ? 0 : (net - previous) / net * 100.0;
        previous = net;
        courses.append(course);
    }
    return courses;
}
