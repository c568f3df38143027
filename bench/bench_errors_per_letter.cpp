// Errors per letter on a synthetic school year: the data part (the lesson's letter rows summed
// per case-folded character in C++, then the chart's points in collation order) for 100
// students' lessons, against the sqlite3 shell grouping the same rows for the same keys; and
// the grid and chart screens built and filled.
#include "SchoolYearBench.h"

#include "statistics/ErrLetras.h"
#include "statistics/GrafErrLetras.h"
#include "statistics/LessonChartPoints.h"
#include "statistics/LetterErrors.h"

#include <QApplication>

namespace {

void BM_LetterErrorsData(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    for (auto _ : state)
        for (const schoolyear::Key& k : program.keys) {
            const LetterErrorTable table = letterErrors(program.cliente, k.alumno, k.curso, k.leccion);
            benchmark::DoNotOptimize(letterChart(table, QStringLiteral("Esp"), spanish));
        }
}
BENCHMARK(BM_LetterErrorsData)->Unit(benchmark::kMillisecond);

// The grid's grouping query; the chart's differs only in its order.
void BM_LetterErrorsShell(benchmark::State& state)
{
    schoolyear::runShell(state, QStringLiteral("SELECT LETRA, SUM(ERRORES) AS TOTAL FROM EJER_LETRAS WHERE ALUMNO=k.al"
                                   " AND CURSO=k.cu AND LECCION=k.le GROUP BY LETRA ORDER BY 2 DESC;"));
}
BENCHMARK(BM_LetterErrorsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenErrLetras(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    const schoolyear::Key& k = program.keys.first();
    for (auto _ : state) {
        ErrLetras screen;
        screen.Alumno = k.alumno;
        screen.Curso = k.curso;
        screen.Leccion = k.leccion;
        screen.Iniciar();
        benchmark::DoNotOptimize(screen.filledRows());
    }
}
BENCHMARK(BM_OpenErrLetras)->Unit(benchmark::kMillisecond);

void BM_OpenGrafErrLetras(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    const schoolyear::Key& k = program.keys.first();
    for (auto _ : state) {
        GrafErrLetras screen;
        screen.Alumno = k.alumno;
        screen.Curso = k.curso;
        screen.Leccion = k.leccion;
        benchmark::DoNotOptimize(screen.Iniciar());
    }
}
BENCHMARK(BM_OpenGrafErrLetras)->Unit(benchmark::kMillisecond);

} // namespace

SCHOOL_YEAR_BENCH_MAIN()
