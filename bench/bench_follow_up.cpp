// The follow-up screens on a synthetic school year (920 students, about 300,000 results): the
// data part of each (its queries and the sums in C++, no widget) summed over 100 students,
// against the sqlite3 shell running the same queries for the same 100 keys (the sum of its
// .timer, without the process start); and each screen built and filled.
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
#include "statistics/DatosGrafSegui.h"
#include "statistics/ExerciseResults.h"
#include "statistics/FollowUpSums.h"
#include "statistics/LessonErrors.h"
#include "statistics/LisErrores.h"
#include "statistics/SeguiCursos.h"
#include "statistics/SeguiEjer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

using schoolyear::Key;

#define OPEN_OR_SKIP(program) SCHOOL_YEAR_OR_SKIP(program, schoolyear::ResultKeys, false)

void runShell(benchmark::State& state, const QString& sql)
{
    schoolyear::runShell(state, sql, schoolyear::ResultKeys, false);
}

const QString Fingers = QStringLiteral(
    "a.Menique_izq, a.anular_izq, a.medio_izq, a.indice_izq, a.pulgar_izq, a.pulgar_der, a.indice_der, a.medio_der,"
    " a.anular_der, a.Menique_der");

void BM_FingerErrorsData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(fingerErrors(program.cliente, k.alumno, k.curso, k.leccion));
}
BENCHMARK(BM_FingerErrorsData)->Unit(benchmark::kMillisecond);

void BM_FingerErrorsShell(benchmark::State& state)
{
    runShell(state, QStringLiteral("SELECT a.Ejercicio, b.Comentario, a.Errores, ") + Fingers +
                        QStringLiteral(" FROM EJER_ALUM a, EJERCICIOS b WHERE a.Alumno=k.al AND a.Curso=k.cu"
                                       " AND a.Leccion=k.le AND a.Curso=b.Curso AND a.Leccion=b.Leccion"
                                       " AND a.Ejercicio=b.Ejercicio ORDER BY a.Ejercicio;"));
}
BENCHMARK(BM_FingerErrorsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExerciseResultsData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(exerciseResults(program.cliente, k.alumno, k.curso, k.leccion));
}
BENCHMARK(BM_ExerciseResultsData)->Unit(benchmark::kMillisecond);

void BM_ExerciseResultsShell(benchmark::State& state)
{
    runShell(state, QStringLiteral(
                        "SELECT a.Ejercicio, b.Comentario, b.tiempo, a.tiempo, a.Errores, a.Coef, a.PPM,"
                        " a.PPM_BRUTAS, a.PPM_NETAS FROM EJER_ALUM a, EJERCICIOS b WHERE a.Alumno=k.al"
                        " AND a.Curso=k.cu AND a.Leccion=k.le AND a.Curso=b.Curso AND a.Leccion=b.Leccion"
                        " AND a.Ejercicio=b.Ejercicio ORDER BY a.Ejercicio;"));
}
BENCHMARK(BM_ExerciseResultsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LessonSumsData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(lessonSums(program.cliente, k.alumno, k.curso));
}
BENCHMARK(BM_LessonSumsData)->Unit(benchmark::kMillisecond);

void BM_LessonSumsShell(benchmark::State& state)
{
    // The grouping query with its time sum in seconds, as the program sums the times.
    // %1: the seconds expression of a constant column of the schema (secondsOf); no value is spliced.
    runShell(state, QStringLiteral(
                        "SELECT a.Leccion, b.Nombre, SUM(%1), SUM(a.PPM), SUM(a.Errores) FROM"
                        " EJER_ALUM a INNER JOIN LECCIONES b ON a.Leccion=b.codigo AND a.Curso=b.Curso"
                        " WHERE b.Curso=k.cu AND a.Alumno=k.al GROUP BY a.Leccion, b.Nombre;")
                        .arg(schoolyear::secondsOf(QStringLiteral("a.tiempo"))));
}
BENCHMARK(BM_LessonSumsShell)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CourseFiguresData(benchmark::State& state)
{
    OPEN_OR_SKIP(program)
    for (auto _ : state)
        for (const Key& k : program.keys)
            benchmark::DoNotOptimize(courseFigures(program.cliente, k.alumno));
}
BENCHMARK(BM_CourseFiguresData)->Unit(benchmark::kMillisecond);

void BM_CourseFiguresShell(benchmark::State& state)
{
    // %1: the seconds expression of a constant column of the schema (secondsOf); no value is spliced.
    runShell(state, QStringLiteral(
                        "SELECT a.Curso, a.Nombre, SUM(%1), SUM(b.PPM), SUM(b.Errores) FROM CURSOS a,"
                        " EJER_ALUM b WHERE b.Alumno=k.al AND a.Curso=b.Curso GROUP BY a.Curso, a.Nombre ORDER BY a.Curso;")
                        .arg(schoolyear::secondsOf(QStringLiteral("b.tiempo"))));
}
BENCHMARK(BM_CourseFiguresShell)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each screen as the menu opens it: built, lists and grid filled (not shown).
template <class Screen>
void openScreen(benchmark::State& state, void (*setUp)(Screen&, const Key&))
{
    OPEN_OR_SKIP(program)
    const Key& key = program.keys.first();
    for (auto _ : state) {
        Screen screen;
        setUp(screen, key);
        screen.Iniciar();
        benchmark::DoNotOptimize(screen.filledRows());
    }
}

void BM_OpenLisErrores(benchmark::State& state)
{
    openScreen<LisErrores>(state, [](LisErrores& s, const Key& k) {
        s.Alumno = k.alumno;
        s.Curso = k.curso;
        s.Leccion = k.leccion;
    });
}
BENCHMARK(BM_OpenLisErrores)->Unit(benchmark::kMillisecond);

void BM_OpenSeguiEjer(benchmark::State& state)
{
    openScreen<SeguiEjer>(state, [](SeguiEjer&, const Key&) {});
}
BENCHMARK(BM_OpenSeguiEjer)->Unit(benchmark::kMillisecond);

void BM_OpenDatosGrafSegui(benchmark::State& state)
{
    openScreen<DatosGrafSegui>(state, [](DatosGrafSegui& s, const Key& k) { s.Alumno = k.alumno; });
}
BENCHMARK(BM_OpenDatosGrafSegui)->Unit(benchmark::kMillisecond);

void BM_OpenSeguiCursos(benchmark::State& state)
{
    openScreen<SeguiCursos>(state, [](SeguiCursos&, const Key&) {});
}
BENCHMARK(BM_OpenSeguiCursos)->Unit(benchmark::kMillisecond);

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
