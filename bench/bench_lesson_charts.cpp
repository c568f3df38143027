// The lesson charts and the exercise evolution charts on a synthetic school year (920 students,
// about 300,000 results): the data part of each (queries and sums in C++, no widget) over 100
// students, against the sqlite3 shell running the same queries for the same keys (the sum of
// its .timer, without the process start); and each screen built, filled and drawn.
//
// PULSORIA_BENCH_NO_STATISTICS measures a database never closed by the program (no planner
// statistics): then both sides read every result of the course for its lessons.
//
// The school year is made once per build folder (bench-school-year/ beside data/) by the script
// named by PULSORIA_SCHOOL_YEAR, else ../shared/tools/school-year.py beside the sources.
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

QString schoolYear()
{
    static QString path;
    static bool tried = false;
    if (tried)
        return path;
    tried = true;
    const QString folder = QStringLiteral(PULSORIA_DATA_DIR "/../bench-school-year");
    const QString database = folder + QStringLiteral("/Pulsoria.MDB");
    if (QFileInfo::exists(database))
        return path = database;
    QString script = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR");
    if (script.isEmpty())
        script = QStringLiteral(PULSORIA_SOURCE_DIR "/../shared/tools/school-year.py");
    const QString partial = folder + QStringLiteral("/partial.MDB");
    QDir().mkpath(folder);
    QFile::remove(partial);
    if (!QFileInfo::exists(script) || !QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), partial))
        return path;
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (QProcess::execute(QStringLiteral("python3"), {script, partial}) == 0 && QFile::rename(partial, database))
        path = database;
    return path;
}

struct Key
{
    int alumno, curso, leccion;
};

struct Program
{
    Cliente cliente;
    CIdioma idioma;
    QList<Key> keys;

    bool open()
    {
        const QString path = schoolYear();
        if (path.isEmpty())
            return false;
        cliente.Iniciar();
        cliente.ObrirBD(path);
        // The planner's statistics as the program leaves them at every exit (the lessons of a
        // course are then read off the index instead of every student's rows).
        if (qEnvironmentVariableIsEmpty("PULSORIA_BENCH_NO_STATISTICS"))
            cliente.OptimitzarBD();
        idioma.setIdioma(0);
        oCliente = &cliente;
        oIdioma = &idioma;
        // One lesson with results of each of the first 100 students (course 1 mostly).
        Recordset rows = cliente.ObrirRecordset(QStringLiteral(
            "SELECT Alumno, MIN(Curso * 1000 + Leccion) AS CL FROM EJER_ALUM WHERE Alumno BETWEEN 1 AND 100"
            " GROUP BY Alumno ORDER BY Alumno"));
        for (; !rows.Eof(); rows.MoveNext()) {
            const int cl = rows.Fields(1).toInt();
            keys.append({rows.Fields(0).toInt(), cl / 1000, cl % 1000});
        }
        nAlumnoActual = keys.value(0).alumno;
        return keys.size() == 100;
    }
    ~Program() { ResetProgramState(); }

    // One statement per key: "k.al", "k.cu" and "k.le" of `sql` replaced by the key's codes.
    QString statements(const QString& sql) const
    {
        QString script;
        for (const Key& k : keys)
            script += QString(sql)
                          .replace(QLatin1String("k.al"), QString::number(k.alumno))
                          .replace(QLatin1String("k.cu"), QString::number(k.curso))
                          .replace(QLatin1String("k.le"), QString::number(k.leccion))
                      + QLatin1Char('\n');
        return script;
    }
};

#define OPEN_OR_SKIP(program)                                                                        \
    Program program;                                                                                 \
    if (!program.open()) {                                                                           \
        state.SkipWithError("no school year: set PULSORIA_SCHOOL_YEAR to school-year.py");           \
        return;                                                                                      \
    }

// Seconds the shell's .timer reports for the statements of `sql`.
double shellSeconds(const QString& database, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database});
    shell.write(QStringLiteral(".timer on\n.output /dev/null\n%1\n").arg(sql).toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    double total = 0;
    static const QRegularExpression realTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto match = realTime.globalMatch(out); match.hasNext();)
        total += match.next().captured(1).toDouble();
    return total;
}

void runShell(benchmark::State& state, const QString& sql)
{
    OPEN_OR_SKIP(program)
    const QString full = program.statements(sql);
    for (auto _ : state)
        state.SetIterationTime(shellSeconds(schoolYear(), full));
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
    runShell(state, QStringLiteral(
                        "SELECT a.Leccion, b.Nombre, SUM(a.PPM), SUM(a.Errores), group_concat(a.tiempo, char(31))"
                        " FROM EJER_ALUM a INNER JOIN LECCIONES b ON a.Leccion=b.codigo AND a.Curso=b.Curso"
                        " WHERE b.Curso=k.cu AND a.Alumno=k.al GROUP BY a.Leccion, b.Nombre ORDER BY a.Leccion;"));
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

// Each screen as its menu item opens it: built, filled and drawn once (not shown).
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
        benchmark::DoNotOptimize(screen.grab());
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
        benchmark::DoNotOptimize(screen.grab());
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
