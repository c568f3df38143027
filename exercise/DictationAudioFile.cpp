/*
 * Turns a recording name into a path in two passes. The first works on the text alone: it refuses
 * absolute names and resolves "." and "..", so the disk is not touched for a name that climbs out
 * of the folder. The second walks the remaining parts down from the audio folder, matching each
 * against the disk, and requires folders on the way and a file at the end.
 */
#include "exercise/DictationAudioFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The entry of `dir` called `name`, the exact spelling first, else any spelling of it.
QString entryIgnoringCase(const QDir& dir, const QString& name)
{
    // Some disks can hold two names that differ only in case; the exact spelling then wins over
    // the first match in the list.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

} // namespace

QString dictationAudioFile(const QString& folder, const QString& name)
{
    QString relative = name.trimmed();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (folder.trimmed().isEmpty() || relative.isEmpty() || relative.startsWith(QLatin1Char('/'))
        || drive.match(relative).hasMatch())
        return {};

    QStringList parts;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};  // leaves the audio folder
            // So "a/../b.mp3" comes down to "b.mp3".
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    if (parts.isEmpty())
        return {};

    QDir dir(folder);
    for (int i = 0; i < parts.size(); ++i) {
        const QString entry = entryIgnoringCase(dir, parts[i]);
        if (entry.isEmpty())
            return {};
        const QFileInfo info(dir.filePath(entry));
        if (i + 1 == parts.size())
            return info.isFile() ? info.filePath() : QString();
        if (!info.isDir())
            return {};
        dir.setPath(info.filePath());
    }
    return {};
}
