// The speed ranking (plain and grouped) and the student listing, from a selection to the grid
// filled, on a copy of the shipped database filled with a synthetic school year (500 students);
// against the sqlite3 command-line shell running the same joins (process start included).
//
// The school year comes from the script named by PULSORIA_SCHOOL_YEAR_SCRIPT (the shared
// school-year.py); without it the benchmarks are skipped.
#include "bench/BenchRun.h"
#include "bench/BenchFolder.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "reports/LisAlumnos.h"
#include "reports/LisRankingPPM.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The join takes course, lesson and exercise from the student's own row, so a student standing at
// course 1, lesson 2, exercise 3 brings in only his results for exactly that exercise. One without
// such a result gives no row.
const char* rankingSql =
    "SELECT a.NOMBRE,a.CURSO,a.LECCION,a.EJERCICIO,b.fecha,b.ppm_brutas,b.ppm_netas,b.ppm,b.errores,b.coef "
    "FROM ALUMNOS a INNER JOIN EJER_ALUM b ON a.codigo=b.alumno "
    "AND a.curso=b.curso AND a.leccion=b.leccion AND a.ejercicio=b.ejercicio "
    "WHERE a.CODIGO>0 ORDER BY b.ppm_netas DESC;";
// The left joins keep a student whose course or lesson has no matching row; its name then comes
// back as NULL. A lesson is matched by course and code together.
const char* studentsSql =
    "SELECT a.Nombre, a.Direccion, a.codpost, a.Poblacion, a.Telefono, c.Nombre, l.Nombre, a.Ejercicio "
    "FROM ALUMNOS a LEFT JOIN CURSOS c ON c.Curso = a.Curso "
    "LEFT JOIN LECCIONES l ON l.Curso = a.Curso AND l.codigo = a.Leccion "
    "WHERE a.CODIGO > 0 ORDER BY a.Clase, a.Nombre, a.Curso;";

// The filled database, made once per run; empty when it cannot be made.
QString schoolYear()
{
    // Static, so the folder and the database in it last until the process ends and serve all the
    // benchmarks here.
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-listings-XXXXXX"));
    static QString path;
    // An empty path cannot tell "not tried yet" from "failed"; this flag does, so a failed attempt
    // is not repeated by each benchmark.
    static bool tried = false;
    if (tried)
        return path;
    tried = true;
    const QString script = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR_SCRIPT");
    const QString database = dir.filePath(QStringLiteral("Pulsoria.MDB"));
    if (script.isEmpty() || !QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), database))
        return path;
    // The copy takes over the permissions of its source; from a read-only file the script would
    // get a database it cannot write.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    // The path is set only on exit code 0. A script that cannot start, crashes or fails leaves it
    // empty, and a half-filled database is never measured.
    if (QProcess::execute(QStringLiteral("python3"), {script, database, QStringLiteral("--students"), QStringLiteral("500")}) == 0)
        path = database;
    return path;
}

struct Program
{
    Cliente cliente;
    CIdioma idioma;

    bool open()
    {
        const QString path = schoolYear();
        if (path.isEmpty())
            return false;
        cliente.Iniciar();
        cliente.ObrirBD(path);
        idioma.setIdioma(0);
        // The globals point into this object, so it must outlive whatever uses them.
        oCliente = &cliente;
        oIdioma = &idioma;
        return true;
    }
    // A destructor's body runs before the members are destroyed, so the reset happens while
    // cliente and idioma still exist.
    ~Program() { ResetProgramState(); }
};

void BM_RankingPlain(benchmark::State& state)
{
    Program program;
    if (!program.open()) {
        BenchRun::skip(state, "PULSORIA_SCHOOL_YEAR_SCRIPT names no usable school-year.py");
        return;
    }
    // Declared after program and so destroyed before it, while the globals are still set.
    LisRankingPPM listing;
    listing.Iniciar();
    // Only the refilling of the same listing is timed; opening the database and Iniciar stay
    // outside the loop.
    for (auto _ : state)
        listing.Llistat_Ranking();
    state.counters["rows"] = listing.filledRows();
}
BENCHMARK(BM_RankingPlain)->Unit(benchmark::kMillisecond);

void BM_RankingGrouped(benchmark::State& state)
{
    Program program;
    if (!program.open()) {
        BenchRun::skip(state, "PULSORIA_SCHOOL_YEAR_SCRIPT names no usable school-year.py");
        return;
    }
    LisRankingPPM listing;
    listing.Iniciar();
    // Set before the loop, so that every timed pass is a grouped one.
    listing.chAgruparCursos->setChecked(true);
    for (auto _ : state)
        listing.Llistat_Ranking();
    state.counters["rows"] = listing.filledRows();
}
BENCHMARK(BM_RankingGrouped)->Unit(benchmark::kMillisecond);

void BM_StudentListing(benchmark::State& state)
{
    Program program;
    if (!program.open()) {
        BenchRun::skip(state, "PULSORIA_SCHOOL_YEAR_SCRIPT names no usable school-year.py");
        return;
    }
    LisAlumnos listing;
    listing.Iniciar();
    for (auto _ : state)
        listing.Llistat_Alumnos();
    state.counters["rows"] = listing.filledRows();
}
BENCHMARK(BM_StudentListing)->Unit(benchmark::kMillisecond);

void runShell(benchmark::State& state, const char* sql)
{
    const QString path = schoolYear();
    if (path.isEmpty()) {
        BenchRun::skip(state, "PULSORIA_SCHOOL_YEAR_SCRIPT names no usable school-year.py");
        return;
    }
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {path, QString::fromLatin1(sql)});
        // -1 waits without limit; the default would give up after 30 seconds. The work happens in
        // the child process, so the wall time shows it, not this process's CPU time.
        shell.waitForFinished(-1);
        benchmark::DoNotOptimize(shell.readAllStandardOutput());
    }
}

void BM_SqliteShellRanking(benchmark::State& state)
{
    runShell(state, rankingSql);
}
BENCHMARK(BM_SqliteShellRanking)->Unit(benchmark::kMillisecond);

void BM_SqliteShellStudents(benchmark::State& state)
{
    runShell(state, studentsSql);
}
BENCHMARK(BM_SqliteShellStudents)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform while this object is built, so the variable must be set before it, and
    // widgets can be made only after it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
