// The lesson charts and the exercise evolution charts on a synthetic school year (920 students,
// about 300,000 results): the data part of each (queries and sums in C++, no widget) over 100
// students, against the sqlite3 shell running the same queries for the same keys (the sum of
// its .timer, without the process start); and each screen built, filled, shown and painted.
//
// PULSORIA_BENCH_NO_STATISTICS measures a database never closed by the program (no planner
// statistics): then both sides read every result of the course for its lessons.
//
// The school year is made once in the benchmarks' folder (bench-school-year/ in it: kept for the
// next runs where PULSORIA_BENCH_FOLDER names one, bench/BenchFolder.h) by the script named by
// PULSORIA_SCHOOL_YEAR_SCRIPT, else ../shared/tools/school-year.py beside the sources.
#include "bench/BenchRun.h"
#include "SchoolYearBench.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "statistics/EvolucionGraf.h"
#include "statistics/ExerciseEvolution.h"
#include "statistics/GrafLecciones.h"
#include "statistics/LessonCharts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

using schoolyear::Key;

bool withStatistics()
{
    return qEnvironmentVariableIsEmpty("PULSORIA_BENCH_NO_STATISTICS");
}

#define OPEN_OR_SKIP(program) SCHOOL_YEAR_OR_SKIP(program, schoolyear::ResultKeys, withStatistics())

void runShell(benchmark::State& state, const QString& sql)
{
    schoolyear::runShell(state, sql, schoolyear::ResultKeys, withStatistics());
}

void BM_PerLessonData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(perLessonCharts(program.cliente, k.alumno, k.curso));
}
BENCHMARK(BM_PerLessonData)->Unit(benchmark::kMillisecond);

void BM_PerLessonShell(benchmark::State& state)
{
    // %1: the seconds expression of a constant column of the schema (secondsOf); no value is spliced.
    runShell(state, QStringLiteral(
                        "SELECT a.Leccion, b.Nombre, SUM(a.PPM), SUM(a.Errores), SUM(%1)"
                        " FROM EJER_ALUM a INNER JOIN LECCIONES b ON a.Leccion=b.codigo AND a.Curso=b.Curso"
                        " WHERE b.Curso=k.cu AND a.Alumno=k.al GROUP BY a.Leccion, b.Nombre ORDER BY a.Leccion;")
                        .arg(schoolyear::secondsOf(QStringLiteral("a.tiempo"))));
}
BENCHMARK(BM_PerLessonShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ByExerciseData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(byExerciseCharts(program.cliente, k.alumno, k.curso));
}
BENCHMARK(BM_ByExerciseData)->Unit(benchmark::kMillisecond);

void BM_ByExerciseShell(benchmark::State& state)
{
    runShell(state, QStringLiteral(
                        "SELECT DISTINCT Leccion FROM EJER_ALUM WHERE Curso=k.cu ORDER BY Leccion;"
                        " SELECT Leccion, PPM_NETAS, Errores FROM EJER_ALUM WHERE Curso=k.cu AND Alumno=k.al"
                        " ORDER BY Leccion, Ejercicio;"));
}
BENCHMARK(BM_ByExerciseShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExerciseEvolutionData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(exerciseEvolution(program.cliente, k.alumno, k.curso, k.leccion));
}
BENCHMARK(BM_ExerciseEvolutionData)->Unit(benchmark::kMillisecond);

void BM_ExerciseEvolutionShell(benchmark::State& state)
{
    runShell(state, QStringLiteral("SELECT ERRORES, PPM_BRUTAS, PPM_NETAS FROM EJER_ALUM WHERE CURSO=k.cu"
                                   " AND LECCION=k.le AND ALUMNO=k.al ORDER BY EJERCICIO;"));
}
BENCHMARK(BM_ExerciseEvolutionShell)->UseManualTime()->Unit(benchmark::kMillisecond);

// A screen shown at its size until nothing is left to do: laid out, its charts built and
// painted.
void showAndSettle(QWidget& screen)
{
    screen.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    benchmark::DoNotOptimize(screen.isVisible());
    screen.hide();
}

// Each screen as its menu item opens it: built, filled, shown at its size and painted.
void BM_OpenGrafLecciones(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    const bool byExercise = state.range(0) != 0;
    for (auto _ : state) {
        GrafLecciones screen;
        screen.Alumno = nAlumnoActual;
        screen.Iniciar();
        if (byExercise)
            screen.chCompara->click();
        showAndSettle(screen);
    }
}
BENCHMARK(BM_OpenGrafLecciones)->Arg(0)->Arg(1)->ArgName("byExercise")->Unit(benchmark::kMillisecond);

void BM_OpenEvolucionGraf(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    const Key& key = program.keys.first();
    for (auto _ : state) {
        EvolucionGraf screen;
        screen.setCurso(key.curso);
        screen.setLeccion(key.leccion);
        screen.Alumno = key.alumno;
        screen.Iniciar();
        showAndSettle(screen);
    }
}
BENCHMARK(BM_OpenEvolucionGraf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
