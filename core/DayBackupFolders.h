#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The folders of one weekday's backups below the backup folder: the weekday folder itself
// (WeekdayFolderName), and, where another account's folder, file or link stands at its name and
// keeps an account out of it (ForeignThingAt), folders of the backups' own beside it, named as
// the weekday with "-" and six letters, which every account's exit shares from then on. Nobody
// can block such a name beforehand, and one another account spoils is passed over for the next.

// The folder whose owner, beside the super-user, may put links in `backupFolder` that the
// backup follows: the folder the backup folder is in, the database's.
QString DatabaseFolderOf(const QString& backupFolder);

// The folder the backup of the day `date` goes in below `backupFolder`: the weekday folder
// (made when missing, and put right when this account made it, each like its parent), else,
// when another account's thing stands there, the first folder of the weekday's own this account
// may write in, else one made now. The weekday folder too when none can be made: its failure is
// told then.
QString DayBackupFolder(const QString& backupFolder, const QDate& date);

// Every folder of the weekday named `weekday` in `backupFolder` that may hold its backups: the
// weekday folder, then its folders of their own by name (folders only, never links).
QStringList FoldersOfWeekday(const QString& backupFolder, const QString& weekday);
