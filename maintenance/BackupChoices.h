#pragma once

#include "core/DayArchive.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The rules of the backup and restore screens that need no window: the text of the last backup,
// the automatic backup offered for a weekday, and the database taken out of an archive.
namespace BackupChoices {

// Weekday of a stored backup stamp ("dd/mm/yy hh:mm", years 2000 + yy), Sunday 1 to Saturday 7;
// 0 when the stamp is blank or not a date.
int backupDay(const QString& copia);

// What the screens show of the last backup: `initial` + the weekday prefix ("Lunes, ") + the
// stamp; `initial` alone when the stamp is blank.
QString backupText(const QString& initial, const QString& copia);

// The automatic backup of a weekday (1 Sunday to 7 Saturday) of `database` (the database in
// use) in the backup folder (its weekday folder and the weekday's own folders beside it,
// core/DayBackupFolders.h): among the names of its own backups of the day (Nom_Copia_Diaria:
// "ddmmyy" for Pulsoria.MDB, "ddmmyy_CATALA" for CATALA.MDB), never another database's nor one
// dated after `today`, the newest archive that is the school's own, else the newest uncompressed
// copy (extensions without regard to case); none: the weekday folder with a trailing "/". The
// school's own: an archive one of `recorded` (the school's records, core/DayArchive.h)
// describes, or, dated before the first of them or where there are none (archives of a release
// that kept no records), a whole one (WholeDayBackup). Where the school has no records and no
// archive is whole, the newest archive is offered all the same, and the restore tells what it
// is. `passedOver`: a newer archive that is not the school's own, which the screen names.
struct WeekdayOffer
{
    QString file;
    QString passedOver;
};
WeekdayOffer weekdayOffer(int day, const QString& backupFolder, const QString& database,
                          const QList<DayArchivePrint>& recorded = {}, const QDate& today = QDate::currentDate());
// weekdayOffer's file.
QString COPIA_SEGURETAT(int day, const QString& backupFolder, const QString& database);

// The restore's file type: the last three characters, upper-cased ("ZIP", "MDB" or other).
QString restoreFileType(const QString& file);

// The database to restore among the files an archive unpacked into `folder`: the one named as
// the archive (ddmmyy.mdb for ddmmyy.zip), else the only one. `file` is empty and `refusal` says
// why when there is none or several others.
struct DatabaseChoice
{
    QString file;
    QString refusal;
};
DatabaseChoice databaseInArchive(const QString& folder, const QString& archiveName);

} // namespace BackupChoices
