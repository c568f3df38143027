/*
 * Chooses the folder a day's backup is written to and lists the folders where a weekday's backups
 * may lie. The weekday folder is preferred; when something foreign stands there, a folder with a
 * random ending beside it is reused or made. Choosing relies on the listing's order: the weekday
 * folder first, the others sorted by name, so accounts try the same places in the same sequence.
 */
#include "core/DayBackupFolders.h"

#include "core/Backup.h"
#include "core/SharedFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char NameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int NameRandomLength = 6;
constexpr int MakeAttempts = 10;

bool ownFolderName(const QString& name, const QString& weekday)
{
    // The weekday, a dash and six characters: a weekday of five letters needs a name of exactly
    // 12.
    if (name.size() != weekday.size() + 1 + NameRandomLength || !name.startsWith(weekday + QLatin1Char('-')))
        return false;
    for (const QChar c : name.right(NameRandomLength))
        if (c.unicode() > 127 || !std::strchr(NameLetters, char(c.unicode())))
            return false;
    return true;
}

// A folder itself (no link), which this account may make files in.
bool writableFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status{};
    // lstat looks at the name itself, so a link to a folder does not pass. Making a file needs
    // both write and search permission, asked here for the effective user, the one file operations
    // run under.
    return ::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

QString DatabaseFolderOf(const QString& backupFolder)
{
    // cleanPath drops a closing slash, without which path() would return the backup folder itself:
    // /data/school/Backup/ gives /data/school.
    return QFileInfo(QDir::cleanPath(QFileInfo(backupFolder).absoluteFilePath())).path();
}

QString DayBackupFolder(const QString& backupFolder, const QDate& date)
{
    const QString weekday = WeekdayFolderName(date);
    const QString dayFolder = QDir(backupFolder).filePath(weekday);
    // One weekday folder for every account that writes the backup folder.
    MakeFoldersLikeTheirParents(dayFolder);
    // One an exit of this account made and could not finish is put right for the others.
    CorrectFolderLikeItsParent(dayFolder);
    if (!ForeignThingAt(dayFolder, DatabaseFolderOf(backupFolder)))
        return dayFolder;
    // The first item is the weekday folder, just found to be foreign.
    const QStringList places = FoldersOfWeekday(backupFolder, weekday).mid(1);
    for (const QString& place : places) {
        CorrectFolderLikeItsParent(place);
        if (writableFolder(place))
            return place;
    }
    for (int attempt = 0; attempt < MakeAttempts; ++attempt) {
        QString name = weekday + QLatin1Char('-');
        // sizeof counts the closing zero, hence the minus one: 62 characters, indexes 0 to 61.
        for (int i = 0; i < NameRandomLength; ++i)
            name += QLatin1Char(NameLetters[QRandomGenerator::system()->bounded(int(sizeof(NameLetters) - 1))]);
        const QString place = QDir(backupFolder).filePath(name);
        const int error = MakeFolderLikeItsParent(place);
        if (error == 0)
            return place;
        // Only a name already taken is worth another draw; any other error would meet the next
        // name too.
        if (error != EEXIST)
            break;
    }
    return dayFolder;
}

QStringList FoldersOfWeekday(const QString& backupFolder, const QString& weekday)
{
    QStringList folders{QDir(backupFolder).filePath(weekday)};
    const QDir folder(backupFolder);
    for (const QString& name : folder.entryList({weekday + QStringLiteral("-*")},
                                                QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot,
                                                QDir::Name))
        if (ownFolderName(name, weekday))
            folders << folder.filePath(name);
    return folders;
}
