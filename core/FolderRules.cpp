/*
 * Derives folders by editing path text alone; no folder is looked for or created here.
 */
#include "core/FolderRules.h"

#include <QStandardPaths>

namespace FolderRules {

QString FolderOf(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype last = p.lastIndexOf(QLatin1Char('/'));
    // "/x.mdb" gives an empty text, since nothing stands before its separator.
    return last < 0 ? QStringLiteral(".") : p.left(last);
}

QString ProgramFolder(const QString& backupFolder)
{
    QString folder = QString(backupFolder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Takes the part out wherever it stands: "C:\P\CURSOS\COPIASEG" becomes "C:/P". A path without
    // it only has its separators changed.
    folder.remove(QStringLiteral("/CURSOS/COPIASEG"), Qt::CaseInsensitive);
    return folder;
}

QString UpdateFolder(const QString& backupFolder)
{
    return ProgramFolder(backupFolder) + QStringLiteral("/Actualiza");
}

QString DefaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/pulsoria");
}

QString DefaultDatabaseFolder()
{
    return DefaultDataFolder() + QStringLiteral("/CURSOS");
}

} // namespace FolderRules
