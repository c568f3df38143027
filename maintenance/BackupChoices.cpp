#include "maintenance/BackupChoices.h"

#include "core/Backup.h"
#include "localisation/OwnMessages.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>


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

// The newest backup of the day of `database` in the folder, by the date in its name.
QString newest(const QDir& folder, const QString& pattern, const QString& database)
{
    QString found;
    QDate foundDate;
    for (const QFileInfo& file : folder.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        const QDate date = DayBackupDate(file.fileName(), database);
        if (date.isValid() && (found.isEmpty() || date > foundDate)) {
            found = file.absoluteFilePath();
            foundDate = date;
        }
    }
    return found;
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

QString COPIA_SEGURETAT(int day, const QString& backupFolder, const QString& database)
{
    // 2023-01-01 was a Sunday: day n is n - 1 days later.
    const QString name = day >= 1 && day <= 7 ? WeekdayFolderName(QDate(2023, 1, 1).addDays(day - 1))
                                              : QString();
    const QDir folder(QDir(backupFolder).filePath(name));
    for (const QString& pattern : {QStringLiteral("*.zip"), QStringLiteral("*.mdb")}) {
        const QString found = newest(folder, pattern, database);
        if (!found.isEmpty())
            return found;
    }
    return QDir(backupFolder).filePath(name) + QLatin1Char('/');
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
