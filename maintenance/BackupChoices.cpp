#include "maintenance/BackupChoices.h"

#include "core/Backup.h"
#include "core/DayBackupFolders.h"
#include "localisation/OwnMessages.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>


namespace BackupChoices {

namespace {

// Sunday first; Wednesday without its accent, Saturday with it, as the screens have always shown.
const char* const weekdayPrefixes[7] = {"Domingo, ", "Lunes, ", "Martes, ", "Miercoles, ",
                                        "Jueves, ", "Viernes, ", "Sábado, "};

QDate dateOf(const QString& copia)
{
    const QDate date = QDate::fromString(copia.left(8), QStringLiteral("dd/MM/yy"));
    return date.isValid() ? date.addYears(100) : date;
}

// Day number 1 (Sunday) to 7 of a date.
int dayNumber(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

// The backups of the day of `database` in the folders dated `today` at the latest, newest first
// by the date in their names.
QList<std::pair<QDate, QString>> newestFirst(const QStringList& folders, const QString& pattern,
                                             const QString& database, const QDate& today)
{
    QList<std::pair<QDate, QString>> found;
    for (const QString& folder : folders)
        for (const QFileInfo& file : QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Name)) {
            const QDate date = DayBackupDate(file.fileName(), database);
            if (date.isValid() && date <= today)
                found.append({date, file.absoluteFilePath()});
        }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return found;
}

// Whether the archive of the day `date` is the school's own: one its records describe, or,
// made before the first of them (or where there are none), a whole one.
bool schoolsOwn(const QString& archive, const QDate& date, const QList<DayArchivePrint>& recorded)
{
    if (IsRecordedDayArchive(archive, recorded))
        return true;
    const QDate first = recorded.isEmpty() ? QDate() : recorded.first().made;
    return (!first.isValid() || date < first) && WholeDayBackup(archive);
}

} // namespace

int backupDay(const QString& copia)
{
    if (copia.trimmed().isEmpty())
        return 0;
    const QDate date = dateOf(copia);
    return date.isValid() ? dayNumber(date) : 0;
}

QString backupText(const QString& initial, const QString& copia)
{
    const int day = backupDay(copia);
    if (copia.trimmed().isEmpty())
        return initial;
    const QString prefix = day > 0 ? QString::fromUtf8(weekdayPrefixes[day - 1]) : QString();
    return initial + prefix + copia;
}

WeekdayOffer weekdayOffer(int day, const QString& backupFolder, const QString& database,
                          const QList<DayArchivePrint>& recorded, const QDate& today)
{
    // 2023-01-01 was a Sunday: day n is n - 1 days later.
    const QString name = day >= 1 && day <= 7 ? WeekdayFolderName(QDate(2023, 1, 1).addDays(day - 1))
                                              : QString();
    // The weekday folder, and the folders of the weekday's own where another account's thing
    // stood at its name.
    const QStringList folders = name.isEmpty() ? QStringList{backupFolder} : FoldersOfWeekday(backupFolder, name);
    // The records are oldest first; one without a date (a row written by hand) tells none.
    QList<DayArchivePrint> records = recorded;
    records.erase(std::remove_if(records.begin(), records.end(), [](const DayArchivePrint& p) { return !p.made.isValid(); }),
                  records.end());
    const auto archives = newestFirst(folders, QStringLiteral("*.zip"), database, today);
    const QString passedOver = archives.isEmpty() ? QString() : archives.first().second;
    for (const auto& [date, archive] : archives)
        if (schoolsOwn(archive, date, records))
            return {archive, archive == passedOver ? QString() : passedOver};
    // None whole where the school records none: the newest is offered all the same, and the
    // restore tells what it is. Where it records some, none here is the school's.
    if (!archives.isEmpty() && records.isEmpty())
        return {archives.first().second, QString()};
    const auto copies = newestFirst(folders, QStringLiteral("*.mdb"), database, today);
    if (!copies.isEmpty())
        return {copies.first().second, passedOver};
    return {QDir(backupFolder).filePath(name) + QLatin1Char('/'), passedOver};
}

QString COPIA_SEGURETAT(int day, const QString& backupFolder, const QString& database)
{
    return weekdayOffer(day, backupFolder, database).file;
}

QString restoreFileType(const QString& file)
{
    return file.right(3).toUpper();
}

DatabaseChoice databaseInArchive(const QString& folder, const QString& archiveName)
{
    const QStringList databases =
        QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString wanted = QFileInfo(archiveName).completeBaseName() + QStringLiteral(".mdb");
    for (const QString& name : databases)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return {QDir(folder).filePath(name), QString()};
    if (databases.size() == 1)
        return {QDir(folder).filePath(databases.first()), QString()};
    if (databases.isEmpty())
        return {QString(), MsgText(Msg::RestoreArchiveWithoutDatabase, QDir::toNativeSeparators(archiveName))};
    return {QString(), MsgText(Msg::RestoreArchiveWithSeveralDatabases, QDir::toNativeSeparators(archiveName),
                               databases.join(QStringLiteral(", ")))};
}

} // namespace BackupChoices
