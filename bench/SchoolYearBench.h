#pragma once

// Shared by the benchmarks of the follow-up charts and grids: a synthetic school year (920
// students, about 300,000 results and 690,000 letter rows), one lesson of each of the first 100
// students as keys (one with letter errors, or one with results), and the sqlite3 shell timing
// the same statements.
//
// The school year is made once in the benchmarks' folder (bench-school-year/ in it: kept for the
// next runs where PULSORIA_BENCH_FOLDER names one, bench/BenchFolder.h) by the script named by
// PULSORIA_SCHOOL_YEAR_SCRIPT, else ../shared/tools/school-year.py beside the sources.
#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace schoolyear {

inline QString database()
{
    static QString path;
    static bool tried = false;
    if (tried)
        return path;
    tried = true;
    const QString folder = benchFolder() + QStringLiteral("/bench-school-year");
    const QString file = folder + QStringLiteral("/Pulsoria.MDB");
    if (QFileInfo::exists(file))
        return path = file;
    QString script = qEnvironmentVariable("PULSORIA_SCHOOL_YEAR_SCRIPT");
    if (script.isEmpty())
        script = QStringLiteral(PULSORIA_SOURCE_DIR "/../shared/tools/school-year.py");
    const QString partial = folder + QStringLiteral("/partial.MDB");
    QDir().mkpath(folder);
    QFile::remove(partial);
    if (!QFileInfo::exists(script) || !QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), partial))
        return path;
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (QProcess::execute(QStringLiteral("python3"), {script, partial}) == 0 && QFile::rename(partial, file))
        path = file;
    return path;
}

struct Key
{
    int alumno, curso, leccion;
};

// Where the keys' lessons come from: a lesson with letter errors, or any lesson with results.
constexpr auto LetterErrorKeys = "EJER_LETRAS";
constexpr auto ResultKeys = "EJER_ALUM";

struct Program
{
    Cliente cliente;
    CIdioma idioma;
    QList<Key> keys;

    // `plannerStatistics`: the statistics the program leaves at every exit, as a school's
    // database has them.
    bool open(const char* keyTable = LetterErrorKeys, bool plannerStatistics = false)
    {
        const QString path = database();
        if (path.isEmpty())
            return false;
        cliente.Iniciar();
        cliente.ObrirBD(path);
        if (plannerStatistics)
            cliente.OptimiseDatabase();
        idioma.setIdioma(0);
        oCliente = &cliente;
        oIdioma = &idioma;
        // The key table is one of the two constants above.
        Recordset rows = cliente.ObrirRecordset(
            QStringLiteral("SELECT Alumno, MIN(Curso * 1000 + Leccion) AS CL FROM %1 WHERE Alumno BETWEEN 1 AND 100"
                           " GROUP BY Alumno ORDER BY Alumno")
                .arg(QLatin1String(keyTable)));
        while (!rows.Eof()) {
            const int cl = rows.Fields(1).toInt();
            keys.append({rows.Fields(0).toInt(), cl / 1000, cl % 1000});
            rows.MoveNext();
        }
        nAlumnoActual = keys.value(0).alumno;
        return keys.size() == 100;
    }
    ~Program() { ResetProgramState(); }

    // One statement per key: "k.al", "k.cu" and "k.le" of `sql` replaced by the key's codes
    // (numbers of our own keys, for the shell only).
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

// Seconds the shell's .timer reports for `sql` (the process start left out).
inline double shellSeconds(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path});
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

} // namespace schoolyear

#define SCHOOL_YEAR_OR_SKIP(program, ...)                                                            \
    schoolyear::Program program;                                                                     \
    if (!program.open(__VA_ARGS__)) {                                                                           \
        BenchRun::skip(state, "no school year: set PULSORIA_SCHOOL_YEAR_SCRIPT to school-year.py");           \
        return;                                                                                      \
    }

namespace schoolyear {

// The seconds of a stored "hh:mm:ss" time in `column`, read in SQL as Hora_Segons reads it
// (hours are what comes before the last six characters): the shell's time sums then do the work
// of the program's SUMA_SEGONS.
inline QString secondsOf(const QString& column)
{
    return QStringLiteral("(CAST(substr(%1, 1, length(%1) - 6) AS INTEGER) * 3600"
                          " + CAST(substr(%1, -5, 2) AS INTEGER) * 60 + CAST(substr(%1, -2) AS INTEGER))")
        .arg(column);
}

// The shell running the statements of `sql` for every key, as manual time.
inline void runShell(benchmark::State& state, const QString& sql, const char* keyTable = LetterErrorKeys,
                     bool plannerStatistics = false)
{
    SCHOOL_YEAR_OR_SKIP(program, keyTable, plannerStatistics)
    const QString full = program.statements(sql);
    for (auto _ : state)
        state.SetIterationTime(shellSeconds(database(), full));
}

} // namespace schoolyear

// A benchmark's main: Qt widgets without a screen.
#define SCHOOL_YEAR_BENCH_MAIN()                                                                     \
    int main(int argc, char** argv)                                                                  \
    {                                                                                                \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                          \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                 \
        QApplication app(argc, argv);                                                                \
        benchmark::Initialize(&argc, argv);                                                          \
        return BenchRun::runSpecified();                                                             \
    }
