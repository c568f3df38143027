// Errors by keyboard row on a synthetic school year: the grid's data (the lesson's results
// joined to their exercises, with the sums) and the chart's row sums for 100 students' lessons,
// against the sqlite3 shell running the same statements for the same keys; and the grid and
// chart screens built and filled.
#include "SchoolYearBench.h"

#include "statistics/GrafErrFilas.h"
#include "statistics/LessonChartPoints.h"
#include "statistics/LessonErrors.h"
#include "statistics/errFilas.h"

#include <QApplication>

namespace {

// One iteration runs through the whole key list, so the reported time is for all the keys
// together, not for one call.
void BM_KeyboardRowErrorsData(benchmark::State& state)
{
    // Brings `program` into scope for the loop below, so it has to stay ahead of any use of the
    // keys.
    SCHOOL_YEAR_OR_SKIP(program)
    for (auto _ : state)
        for (const schoolyear::Key& k : program.keys)
            benchmark::DoNotOptimize(keyboardRowErrors(program.cliente, k.alumno, k.curso, k.leccion));
}
BENCHMARK(BM_KeyboardRowErrorsData)->Unit(benchmark::kMillisecond);

void BM_KeyboardRowErrorsShell(benchmark::State& state)
{
    // `k` is not in this FROM clause: runShell has to supply it, so k.al, k.cu and k.le must keep
    // these names. The inner join drops results without a matching EJERCICIOS row.
    schoolyear::runShell(state, QStringLiteral(
                        "SELECT a.Ejercicio, b.Comentario AS NOM_EJER, a.Errores, a.Superior, a.Dominante, a.Normal,"
                        " a.Inferior FROM EJER_ALUM a, EJERCICIOS b WHERE a.Alumno=k.al AND a.Curso=k.cu"
                        " AND a.Leccion=k.le AND a.Curso=b.Curso AND a.Leccion=b.Leccion AND a.Ejercicio=b.Ejercicio"
                        " ORDER BY a.Ejercicio;"));
}
// With manual time the figure is what the benchmark reports for each iteration, not the wall clock
// around the loop.
BENCHMARK(BM_KeyboardRowErrorsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeyboardRowSumsData(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    for (auto _ : state)
        for (const schoolyear::Key& k : program.keys)
            benchmark::DoNotOptimize(keyboardRowSums(program.cliente, k.alumno, k.curso, k.leccion));
}
BENCHMARK(BM_KeyboardRowSumsData)->Unit(benchmark::kMillisecond);

void BM_KeyboardRowSumsShell(benchmark::State& state)
{
    // Without GROUP BY this yields one row even when no result matches, its sums then NULL.
    schoolyear::runShell(state, QStringLiteral("SELECT SUM(Superior), SUM(Dominante), SUM(Normal), SUM(Inferior) FROM EJER_ALUM"
                                   " WHERE Alumno=k.al AND Curso=k.cu AND Leccion=k.le;"));
}
BENCHMARK(BM_KeyboardRowSumsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenErrFilas(benchmark::State& state)
{
    SCHOOL_YEAR_OR_SKIP(program)
    const schoolyear::Key& k = program.keys.first();
    for (auto _ : state) {
        // Built inside the loop, so each iteration also pays for constructing and destroying the
        // screen.
        errFilas screen;
        screen.Alumno = k.alumno;
        screen.Curso = k.curso;
        screen.Leccion = k.leccion;
        // Iniciar takes no arguments, so the student, course and lesson must be set before it.
        screen.Iniciar();
        benchmark::DoNotOptimize(screen.filledRows());
    }
}
BENCHMARK(BM_OpenErrFilas)->Unit(benchmark::kMillisecond);

void BM_OpenGrafErrFilas(benchmark::State& state)
{
    // Only the first key is opened, so this time is per screen and not comparable with the
    // whole-list figures above.
    SCHOOL_YEAR_OR_SKIP(program)
    const schoolyear::Key& k = program.keys.first();
    for (auto _ : state) {
        GrafErrFilas screen;
        screen.Alumno = k.alumno;
        screen.Curso = k.curso;
        screen.Leccion = k.leccion;
        benchmark::DoNotOptimize(screen.Iniciar());
    }
}
BENCHMARK(BM_OpenGrafErrFilas)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register during static initialisation, before main runs.
SCHOOL_YEAR_BENCH_MAIN()
