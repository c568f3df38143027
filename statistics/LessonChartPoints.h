#pragma once

#include "statistics/FollowUpSums.h"
#include "statistics/LetterErrors.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

class Cliente;

// The values and labels of one chart series, one label per value (an unfilled point: 0 and an
// empty label).
struct ChartPoints
{
    QList<double> values;
    QStringList labels;
};

// The errors-per-letter chart: one point per character in the collation order of `locale`, the
// space bar's point (`spaceLabel`) last, at least 10 points. A point stands for each stored
// group, the two space-bar halves included, so with both halves the last point stays empty.
struct LetterChart
{
    ChartPoints points;
    // The highest point; the value axis runs up to it plus 10.
    qint64 highest = 0;
    // No stored row: the value axis keeps the maximum it had.
    bool empty = true;
};
LetterChart letterChart(const LetterErrorTable& table, const QString& spaceLabel, const QLocale& locale);

// The errors-by-row chart: one student's errors of one lesson summed per keyboard row (number
// row, upper letter row, home row, bottom row) over every stored result of the lesson; zeros
// when there is none or no lesson is chosen (0).
std::array<qint64, 4> keyboardRowSums(Cliente& cliente, int alumno, int curso, int leccion);

// The course charts: the net rate and the performance per course, at least 7 points.
struct CourseCharts
{
    ChartPoints netas;
    ChartPoints rendimientos;
};
CourseCharts courseCharts(const QList<CourseFigures>& courses);
// A course name on the charts' axis: as it is below 12 characters, else its first 12 and ".".
QString courseChartLabel(const QString& name);
