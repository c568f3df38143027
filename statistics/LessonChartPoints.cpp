/*
 * Turns stored errors and course figures into values and labels ready for a chart. The letter and
 * course charts start from a padded run of empty points that is then overwritten from the front,
 * so values and labels stay the same length. The keyboard row sums come straight from the database
 * instead.
 */
#include "statistics/LessonChartPoints.h"

#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QCollator>

#include <algorithm>

namespace {

const int LetterPoints = 10;
const int CoursePoints = 7;
const int CourseLabelLength = 12;

ChartPoints emptyPoints(int count)
{
    ChartPoints points;
    for (int i = 0; i < count; ++i) {
        points.values << 0.0;
        points.labels << QString();
    }
    return points;
}

} // namespace

LetterChart letterChart(const LetterErrorTable& table, const QString& spaceLabel, const QLocale& locale)
{
    QList<LetterErrorCount> letters = table.letras;
    QCollator collator(locale);
    // Letters the locale's collation treats as equal keep the order they had in the table.
    std::stable_sort(letters.begin(), letters.end(), [&collator](const LetterErrorCount& a, const LetterErrorCount& b) {
        return collator.compare(a.letra, b.letra) < 0;
    });
    LetterChart chart;
    chart.empty = letters.isEmpty() && table.espacioFilas == 0;
    // Twelve letters and two space bar rows give 14 points: the letters take 0 to 11 and the space
    // bar 12.
    chart.points = emptyPoints(std::max(LetterPoints, int(letters.size()) + table.espacioFilas));
    int point = 0;
    for (const LetterErrorCount& letter : letters) {
        chart.points.values[point] = double(letter.errores);
        chart.points.labels[point] = letter.letra;
        chart.highest = std::max(chart.highest, letter.errores);
        ++point;
    }
    if (table.espacio != 0) {
        chart.points.values[point] = double(table.espacio);
        chart.points.labels[point] = spaceLabel;
        chart.highest = std::max(chart.highest, table.espacio);
    }
    return chart;
}

std::array<qint64, 4> keyboardRowSums(Cliente& cliente, int alumno, int curso, int leccion)
{
    if (leccion == 0)
        return {};
    Recordset sums = cliente.ObrirRecordset(
        QStringLiteral("SELECT SUM(Superior), SUM(Dominante), SUM(Normal), SUM(Inferior) FROM EJER_ALUM"
                       " WHERE Alumno=? AND Curso=? AND Leccion=?"),
        {alumno, curso, leccion});
    // SUM over no results still returns one row, of NULLs, which read as 0.
    std::array<qint64, 4> rows{};
    if (!sums.Eof())
        for (int f = 0; f < 4; ++f)
            rows[f] = sums.Fields(f).toLongLong();
    return rows;
}

QString courseChartLabel(const QString& name)
{
    // A name of 20 characters becomes 13: its first 12 and the full stop.
    return name.size() < CourseLabelLength ? name : name.left(CourseLabelLength) + QLatin1Char('.');
}

CourseCharts courseCharts(const QList<CourseFigures>& courses)
{
    // Three courses fill points 0 to 2 of both series; 3 to 6 stay empty.
    const int count = std::max(CoursePoints, int(courses.size()));
    CourseCharts charts{emptyPoints(count), emptyPoints(count)};
    for (int k = 0; k < courses.size(); ++k) {
        const QString label = courseChartLabel(courses[k].sums.nombre);
        charts.netas.values[k] = courses[k].sums.netas();
        charts.netas.labels[k] = label;
        charts.rendimientos.values[k] = courses[k].rendimiento;
        charts.rendimientos.labels[k] = label;
    }
    return charts;
}
