// The import of the previous version's database at the size of a school: a school year (500
// students, their results, letter rows and attendance) in an SQLite source, imported into a copy of
// the shipped database. Goal: under a minute, passwords hashed included. The argument is the
// number of hashing threads (0: every core); the counters split the time between the hashing and
// the copy (reading hashes the source's passwords before the write lock is taken).
#include "bench/BenchRun.h"
#include "bench/BenchFolder.h"
#include "maintenance/PreviousVersionImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/bench-import-XXXXXX"));
    return dir;
}

QString schoolYearSource()
{
    static const QString path = [] {
        const QString source = folder().filePath(QStringLiteral("PULSORIA50.MDB"));
        QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), source);
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        QString tool;
        for (QDir up(QStringLiteral(PULSORIA_SOURCE_DIR)); tool.isEmpty() && up.cdUp();)
            if (QFile::exists(up.filePath(QStringLiteral("shared/tools/school-year.py"))))
                tool = up.filePath(QStringLiteral("shared/tools/school-year.py"));
        QProcess process;
        process.start(QStringLiteral("python3"), {tool, source, QStringLiteral("--students"), QStringLiteral("500")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            throw std::runtime_error("school-year.py failed: " + process.readAllStandardError().toStdString());
        return source;
    }();
    return path;
}

void BM_ImportSchoolYear(benchmark::State& state)
{
    PreviousVersionImport job;
    job.source = schoolYearSource();
    job.target = folder().filePath(QStringLiteral("Pulsoria.MDB"));
    job.teacherPassword = QStringLiteral("$argon2id$placeholder");
    job.hashThreads = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(job.target);
        QFile::copy(QStringLiteral(PULSORIA_DATA_DIR "/Pulsoria.MDB"), job.target);
        QFile::setPermissions(job.target, QFile::ReadOwner | QFile::WriteOwner);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        qint64 copyStarted = 0;
        try {
            job.Run([&](int step) {
                if (step == 1)
                    copyStarted = clock.elapsed();
            });
            state.counters["hash_s"] = double(copyStarted) / 1000.0;
            state.counters["copy_s"] = double(clock.elapsed() - copyStarted) / 1000.0;
        } catch (const ImportFailure& failure) {
            state.SkipWithError(failure.Description().toStdString().c_str());
        }
    }
    state.counters["students"] = 500;
    state.counters["threads"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_ImportSchoolYear)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCH_RUN_MAIN()
