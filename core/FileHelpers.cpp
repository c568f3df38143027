/*
 * Deletes files and swaps file extensions. Both deletions tell of an absent file through their
 * result and keep the exception, which carries the path, for a file that is there but cannot be
 * removed.
 */
#include "core/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

FileDeleteError::FileDeleteError(const QString& path)
    : std::runtime_error(QStringLiteral("The file %1 cannot be deleted.").arg(path).toStdString()),
      path_(path)
{
}

bool Esborrar_Fitxer(const QString& path)
{
    const QFileInfo info(path);
    // A folder fails isFile, so it gives false and not an exception.
    if (path.trimmed().isEmpty() || !info.exists() || !info.isFile())
        return false;
    if (!QFile::remove(path))
        throw FileDeleteError(path);
    return true;
}

bool deleteFilesMatching(const QString& folder, const QString& pattern)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({pattern}, QDir::Files);
    // Files removed before the failing one stay deleted.
    for (const QString& name : names)
        if (!QFile::remove(dir.filePath(name)))
            throw FileDeleteError(dir.filePath(name));
    return !names.isEmpty();
}

QString withFileExtension(const QString& path, const QString& extension)
{
    // Without a separator lastIndexOf gives -1, so the name starts at 0. In "a.b/x" the point is
    // at 1 and the name at 4, so the extension is appended.
    const qsizetype nameStart = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? path.left(dot) : path;
    return stem + QLatin1Char('.') + extension;
}
