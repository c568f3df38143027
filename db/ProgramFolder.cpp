/*
 * Looks for the data folder on disk at each call, caching nothing: Current hands the running
 * program's folder to From, which tests the candidates in order.
 */
#include "db/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// PULSORIA_DATA_FROM_PROGRAM: the data folder seen from the program's, given by the build
// (cmake/PulsoriaInstall.cmake).

namespace ProgramFolder {

QString InstalledRelativePath()
{
    return QStringLiteral(PULSORIA_DATA_FROM_PROGRAM);
}

QString From(const QString& programFolder)
{
    // An empty QDir means the working directory, which would be searched instead.
    if (programFolder.isEmpty())
        return {};
    const QDir program(programFolder);
    for (const QString& relative : {InstalledRelativePath(), QStringLiteral("data")}) {
        // Resolves "..": /opt/bin with ../share/pulsoria gives /opt/share/pulsoria.
        const QString folder = QDir::cleanPath(program.absoluteFilePath(relative));
        if (QFileInfo(folder + QStringLiteral("/Pulsoria.MDB")).isFile())
            return folder;
    }
    return {};
}

QString Current()
{
    // Qt knows applicationDirPath only once the application object exists.
    return QCoreApplication::instance() ? From(QCoreApplication::applicationDirPath()) : QString();
}

} // namespace ProgramFolder
