#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

// Where a benchmark keeps its databases: the folder PULSORIA_BENCH_FOLDER names (made if
// missing, kept afterwards: what a benchmark makes once, such as a school year, is found there
// by the next run), else a temporary folder of the run's own, removed as it ends. A folder on a
// real disk is the one to name when a save's syncs are measured, as a school's data folder is
// on one: the temporary folder may be memory, where a sync costs nothing. Never the build tree,
// nor the folder the benchmark happens to be run from.
inline QString benchFolder()
{
    static const QString folder = [] {
        const QString asked = qEnvironmentVariable("PULSORIA_BENCH_FOLDER");
        if (!asked.isEmpty()) {
            QDir().mkpath(asked);
            return QDir(asked).absolutePath();
        }
        static QTemporaryDir own(QDir::temp().filePath(QStringLiteral("pulsoria-bench-XXXXXX")));
        if (!own.isValid())
            std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(own.errorString()));
        return own.path();
    }();
    return folder;
}
