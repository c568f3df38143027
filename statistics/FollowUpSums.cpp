#include "statistics/FollowUpSums.h"

#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Formulas.h"

#include <QStringTokenizer>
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

// Between the times of one group in the last column of a grouping query: a character no
// "hh:mm:ss" text holds.
constexpr QChar TimeSeparator(0x1F);

// One row per group (code, name, keystrokes, errors, the group's "hh:mm:ss" times joined by
// TimeSeparator): SQLite sums the numbers, the times are summed here through Hora_Segons. One
// query reads each result row once.
QList<FollowUpSum> groupSums(Recordset& groups)
{
    QList<FollowUpSum> rows;
    while (!groups.Eof()) {
        FollowUpSum row;
        row.codigo = groups.Fields(0).toInt();
        row.nombre = groups.Fields(1).toString();
        row.pulsaciones = groups.Fields(2).toLongLong();
        row.errores = qRound64(groups.Fields(3).toDouble());
        const QString times = groups.Fields(4).toString();
        for (const QStringView time : QStringTokenizer(times, TimeSeparator, Qt::SkipEmptyParts))
            row.segundos += Hora_Segons(time);
        rows.append(row);
        groups.MoveNext();
    }
    return rows;
}

} // namespace

QList<FollowUpSum> lessonSums(Cliente& cliente, int alumno, int curso)
{
    Recordset groups = cliente.ObrirRecordset(
        QStringLiteral("SELECT a.Leccion, b.Nombre, SUM(a.PPM), SUM(a.Errores), group_concat(a.tiempo, char(31))"
                       " FROM EJER_ALUM a INNER JOIN LECCIONES b ON a.Leccion=b.codigo AND a.Curso=b.Curso"
                       " WHERE b.Curso=? AND a.Alumno=? GROUP BY a.Leccion, b.Nombre ORDER BY a.Leccion"),
        {curso, alumno});
    return groupSums(groups);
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
        QStringLiteral("SELECT a.Curso, a.Nombre, SUM(b.PPM), SUM(b.Errores), group_concat(b.tiempo, char(31))"
                       " FROM CURSOS a, EJER_ALUM b WHERE b.Alumno=? AND a.Curso=b.Curso"
                       " GROUP BY a.Curso, a.Nombre ORDER BY a.Curso"),
        {alumno});
    QList<CourseFigures> courses;
    double previous = 0;
    for (const FollowUpSum& sums : groupSums(groups)) {
        CourseFigures course;
        course.sums = sums;
        const double net = sums.netas();
        course.rendimiento = net == 0 ? 0 : (net - previous) / net * 100.0;
        previous = net;
        courses.append(course);
    }
    return courses;
}
