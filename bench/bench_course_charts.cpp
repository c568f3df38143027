// The course charts on a synthetic school year: the per-course figures of 100 students (the
// counts summed by SQLite, the "hh:mm:ss" times summed in C++, the rates and performances) and
// the charts' points, against the sqlite3 shell running the per-course grouping query, its
// times summed in SQL, for the same students; and the chart screen built and filled.
#include "SchoolYearBench.h"

#include "statistics/FollowUpSums.h"
#include "statistics/GrafCursos.h"
#include "statistics/LessonChartPoints.h"

#include <QApplication>

namespace {

void BM_CourseChartsData(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    for (auto _ : state)
        for (const schoolyear::Key& k : program.keys)
            benchmark::DoNotOptimize(courseCharts(courseFigures(program.cliente, k.alumno)));
}
BENCHMARK(BM_CourseChartsData)->Unit(benchmark::kMillisecond);

// The per-course grouping, its times summed in seconds as the program sums them.
void BM_CourseChartsShell(benchmark::State& state)
{
    // %1: the seconds expression of a constant column of the schema (secondsOf); no value is spliced.
    schoolyear::runShell(state, QStringLiteral("SELECT a.CURSO, a.NOMBRE, SUM(%1) AS TIEMPO, SUM(b.PPM) AS PPM,"
                                               " SUM(b.ERRORES) AS ERRORES FROM CURSOS AS a, EJER_ALUM AS b"
                                               " WHERE b.ALUMNO=k.al AND a.CURSO = b.CURSO GROUP BY a.CURSO, a.NOMBRE"
                                               " ORDER BY a.CURSO;")
                                    .arg(schoolyear::secondsOf(QStringLiteral("b.TIEMPO"))));
}
BENCHMARK(BM_CourseChartsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenGrafCursos(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    for (auto _ : state) {
        GrafCursos screen;
        benchmark::DoNotOptimize(screen.Iniciar());
    }
}
BENCHMARK(BM_OpenGrafCursos)->Unit(benchmark::kMillisecond);

} // namespace

SCHOOL_YEAR_BENCH_MAIN()
