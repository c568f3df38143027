#pragma once

#include <QDir>
#include <QString>

// Where a benchmark keeps its databases: the build folder's bench-work/, on a real disk as a
// school's data folder is (the temporary folder may be memory, where a sync costs nothing),
// and never the folder the benchmark happens to be run from.
inline QString benchFolder()
{
    const QString folder = QDir::cleanPath(QStringLiteral(PULSORIA_DATA_DIR "/../bench-work"));
    QDir().mkpath(folder);
    return folder;
}
