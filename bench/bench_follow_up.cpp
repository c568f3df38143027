// The follow-up screens on a synthetic school year (920 students, about 300,000 results): the
// data part of each (its queries and the sums in C++, no widget) summed over 100 students,
// against the sqlite3 shell running the same queries for the same 100 keys (the sum of its
// .timer, without the process start); and each screen built and filled.
//
// The school year is made once per build folder (bench-school-year/ beside data/) by the script
// named by PULSORIA_SCHOOL_YEAR, else ../shared/tools/school-year.py beside the sources.
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "statistics/DatosGrafSegui.h"
#include "statistics/ExerciseResults.h"
#include "statistics/FingerErrors.h"
#include "statistics/FollowUpSums.h"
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
        idioma.setIdioma(0);
        oCliente = &cliente;
        oIdioma = &idioma;
        // One lesson with results of each of the first 100 students.
        Recordset rows = cliente.ObrirRecordset(QStringLiteral(
            "SELECT Alumno, MIN(Curso * 1000 + Leccion) AS CL FROM EJER_ALUM WHERE Alumno BETWEEN 1 AND 100"
            " GROUP BY Alumno ORDER BY Alumno"));
        while (!rows.Eof()) {
            const int cl = rows.Fields(1).toInt();
            keys.append({rows.Fields(0).toInt(), cl / 1000, cl % 1000});
            rows.MoveNext();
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
    // The grouping query with its time sum, as the original ran it.
    runShell(state, QStringLiteral(
                        "SELECT a.Leccion, b.Nombre, SUM(a.tiempo), SUM(a.PPM), SUM(a.Errores) FROM"
                        " EJER_ALUM a INNER JOIN LECCIONES b ON a.Leccion=b.codigo AND a.Curso=b.Curso"
                        " WHERE b.Curso=k.cu AND a.Alumno=k.al GROUP BY a.Leccion, b.Nombre;"));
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
    runShell(state, QStringLiteral(
                        "SELECT a.Curso, a.Nombre, SUM(b.tiempo), SUM(b.PPM), SUM(b.Errores) FROM CURSOS a,"
                        " EJER_ALUM b WHERE b.Alumno=k.al AND a.Curso=b.Curso GROUP BY a.Curso, a.Nombre ORDER BY a.Curso;"));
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
