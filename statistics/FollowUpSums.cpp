#include "statistics/FollowUpSums.h"

#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Formulas.h"

#include <QHash>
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

// Keystrokes and errors summed by SQLite, one row per group (code, name); the seconds of the
// "hh:mm:ss" times summed here from `times` (code, tiempo) rows of the same results.
QList<FollowUpSum> groupSums(Recordset& groups, Recordset& times)
{
    QHash<int, qint64> seconds;
    while (!times.Eof()) {
        seconds[times.Fields(0).toInt()] += Hora_Segons(times.Fields(1).toString());
        times.MoveNext();
    }
    QList<FollowUpSum> rows;
    while (!groups.Eof()) {
        FollowUpSum row;
        row.codigo = groups.Fields(0).toInt();
        row.nombre = groups.Fields(1).toString();
        row.pulsaciones = groups.Fields(2).toLongLong();
        row.errores = qRound64(groups.Fields(3).toDouble());
        row.segundos = seconds.value(row.codigo);
        rows.append(row);
        groups.MoveNext();
    }
    return rows;
}

} // namespace

QList<FollowUpSum> lessonSums(Cliente& cliente, int alumno, int curso)
{
    Recordset groups = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Leccion, b.Nombre, SUM(a.PPM), SUM(a.Errores) FROM EJER_ALUM a INNER JOIN LECCIONES b"
                       " ON a.Leccion=b.codigo AND a.Curso=b.Curso WHERE b.Curso=? AND a.Alumno=?"
                       " GROUP BY a.Leccion, b.Nombre ORDER BY a.Leccion"),
        {curso, alumno});
    Recordset times = cliente.ObrirRecordset(
        QStringLiteral("SELECT Leccion, tiempo FROM EJER_ALUM WHERE Curso=? AND Alumno=?"), {curso, alumno});
    return groupSums(groups, times);
}

FollowUpSum totalOf(const QList<FollowUpSum>& rows)
{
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
    Recordset groups = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Curso, a.Nombre, SUM(b.PPM), SUM(b.Errores) FROM CURSOS a, EJER_ALUM b"
                       " WHERE b.Alumno=? AND a.Curso=b.Curso GROUP BY a.Curso, a.Nombre ORDER BY a.Curso"),
        {alumno});
    Recordset times =
        cliente.ObrirRecordset(QStringLiteral("SELECT Curso, tiempo FROM EJER_ALUM WHERE Alumno=?"), {alumno});
    QList<CourseFigures> courses;
    double previous = 0;
    for (const FollowUpSum& sums : groupSums(groups, times)) {
        CourseFigures course;
        course.sums = sums;
        const double net = sums.netas();
        course.rendimiento = net == 0 ? 0 : (net - previous) / net * 100.0;
        previous = net;
        courses.append(course);
    }
    return courses;
}
