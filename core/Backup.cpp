#include "core/Backup.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"

#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/LanguageMark.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "core/ZIP.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

namespace {

const char* const WeekdayFolders[] = {"Domingo", "Lunes", "Martes", "Miercoles",
                                      "Jueves",  "Viernes", "Sabado"};

// The database whose backup of the day keeps the bare date as its name.
const char* const DefaultDatabase = LanguageMark::DatabaseNames[0];

// The work folder of the backup of the day, and the prefix of each backup's own folder in it.
const char* const WorkFolder = "TMP";
const char* const WorkPrefix = "copia-";

// Leftovers younger than this may belong to a backup another workstation is making now.
constexpr qint64 LeftoverAgeSeconds = 10 * 60;

// Names of the backup's own making: a day copy ("ddmmyy" or "ddmmyy_NAME" with ".mdb"), a
// partial archive that libzip leaves beside a day archive, a compaction work file.
const QRegularExpression DayCopyName(QStringLiteral("^(\\d{6}(?:_[^./]+)?)\\.mdb$"),
                                     QRegularExpression::CaseInsensitiveOption);
const QRegularExpression PartialArchiveName(QStringLiteral("^\\d{6}(?:_[^./]+)?\\.zip\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
const QRegularExpression CompactionWorkName(QStringLiteral("^\\.pulsoria-[A-Za-z0-9]{6}\\.tmp$"));

// The backup runs on the UI thread: each step lets the window repaint (the bar's dialog
// included) but takes no input, so nothing else runs against the database meanwhile.
void step(QProgressBar* bar, int value)
{
    if (!bar)
        return;
    bar->setValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Packing is most of the backup's time: it moves the bar from 4 to 6 as it goes.
QString pack(const QString& file, QProgressBar* bar)
{
    if (!bar)
        return ZIP().Comprimir(file);
    return ZIP().Comprimir(file, [bar](double share) { step(bar, 4 + std::min(2, int(share * 3))); });
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

bool samePath(const QString& a, const QString& b)
{
    return canonical(a).compare(canonical(b), Qt::CaseInsensitive) == 0;
}

void stamp(Cliente& cliente, const QDateTime& now)
{
    Recordset config = cliente.ObrirRecordset(QStringLiteral("CONFIG"));
    if (config.RecordCount() > 0) {
        config.Edit();
        config.Fields(QStringLiteral("copia")) =
            now.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm"));
        config.Update();
    }
    config.Close();
}

// The latest modification of a file, or of a folder and everything in it.
QDateTime lastTouched(const QFileInfo& info)
{
    QDateTime latest = info.lastModified();
    if (info.isDir()) {
        QDirIterator it(info.absoluteFilePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            latest = std::max(latest, it.fileInfo().lastModified());
        }
    }
    return latest;
}

bool removeEntry(const QFileInfo& info, QStringList& removed)
{
    const bool ok = info.isDir() ? QDir(info.absoluteFilePath()).removeRecursively()
                                 : QFile::remove(info.absoluteFilePath());
    if (ok)
        removed << info.absoluteFilePath();
    return ok;
}

// Compacts the open database alone into a work folder of its own below "TMP", packs it there
// and renames the archive into place: a killed program leaves nothing in the weekday folder.
void packDayBackup(Cliente& cliente, const QString& file, const QString& archive,
                   const QString& carpetaCopia, QProgressBar* oProgreso)
{
    const QString workRoot = QDir(carpetaCopia).filePath(QLatin1String(WorkFolder));
    QDir().mkpath(workRoot);
    step(oProgreso, 1);
    {
        QTemporaryDir work(QDir(workRoot).filePath(QLatin1String(WorkPrefix) + QStringLiteral("XXXXXX")));
        if (!work.isValid())
            throw DatabaseError(DatabaseError::InvalidPath,
                                QStringLiteral("No work folder can be made in ") + QDir::toNativeSeparators(workRoot));
        const QString copy = work.filePath(QFileInfo(file).fileName());
        step(oProgreso, 2);
        step(oProgreso, 3);
        cliente.CompactarBD(copy);
        step(oProgreso, 4);
        const QString packed = pack(copy, oProgreso);
        step(oProgreso, 7);
        if (std::rename(QFile::encodeName(packed).constData(), QFile::encodeName(archive).constData()) != 0) {
            const int cause = errno;
            throw ZipError(QStringLiteral("The archive '%1' cannot be written.").arg(QDir::toNativeSeparators(archive)),
                           ClassOf(Failure::system(cause, archive)), archive);
        }
    }
    QDir().rmdir(workRoot); // only when no other backup is using it
    step(oProgreso, 10);
}

CopiaResultat failed(const QString& file, const QString& reason)
{
    MsgBox(MsgText(Msg::BackupFailed, QDir::toNativeSeparators(file)) + QChar(13) + QChar(13) + reason, vbCritical,
           MsgText(Msg::BackupTitle));
    return {CopiaResultat::Fallida, file, reason};
}

// Why the copy failed, in the user's words: the live database's own trouble (in use, damaged)
// as the database tells it, anything else by what the place of the copy shows. `file` is the
// file the user asked for (the archive when packing), named whatever work file failed.
QString reasonOf(const std::exception& error, const QString& file)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error)) {
        const FailureClass failureClass = ClassOf(Failure::database(*database, file));
        // The data itself, or the server that holds it, not the copy's place.
        if (failureClass == FailureClass::InUse || failureClass == FailureClass::Damaged
            || failureClass == FailureClass::Unreachable || failureClass == FailureClass::AccountRefused)
            return DatabaseErrorText(*database);
        LogDatabaseError(*database);
        return FailureSentence(failureClass, file);
    }
    if (const auto* zip = dynamic_cast<const ZipError*>(&error)) {
        LogFailureDetail(QStringLiteral("backup %1").arg(file), zip->Description());
        return FailureSentence(zip->failureClass(), file);
    }
    if (const auto* removal = dynamic_cast<const FileDeleteError*>(&error)) {
        LogFailureDetail(QStringLiteral("backup %1").arg(file), QString::fromLocal8Bit(removal->what()));
        const FailureClass atPlace = ClassOf(Failure::at(removal->path()));
        return FailureSentence(atPlace == FailureClass::Other ? FailureClass::InUse : atPlace, removal->path());
    }
    LogFailureDetail(QStringLiteral("backup %1").arg(file), QString::fromLocal8Bit(error.what()));
    return FailureSentence(ClassOf(Failure::at(file)), file);
}

} // namespace

QString NomCarpetaDia(const QDate& date)
{
    return QString::fromLatin1(WeekdayFolders[date.dayOfWeek() % 7]);
}

QString Nom_Copia_Diaria(bool lComprimir)
{
    return Nom_Copia_Diaria(lComprimir, QDate::currentDate(), cCarpetaCopia, cRutaBD);
}

QString Nom_Copia_Diaria(bool lComprimir, const QDate& date, const QString& carpetaCopia, const QString& database)
{
    const QString dayFolder = QDir(carpetaCopia).filePath(NomCarpetaDia(date));
    QDir().mkpath(dayFolder);
    const QString stem = date.toString(QStringLiteral("ddMMyy")) + SufixCopiaDiaria(database);
    return QDir(dayFolder).filePath(stem + (lComprimir ? QStringLiteral(".zip") : QStringLiteral(".mdb")));
}

QString SufixCopiaDiaria(const QString& database)
{
    const QFileInfo databaseFile(database);
    if (database.isEmpty()
        || databaseFile.fileName().compare(QLatin1String(DefaultDatabase), Qt::CaseInsensitive) == 0)
        return QString();
    return QLatin1Char('_') + databaseFile.completeBaseName();
}

namespace {

// A backup of the day's name: the date, then what follows it (empty or "_NAME").
struct DayName
{
    QDate date;
    QString suffix;
};

DayName dayNameOf(const QString& fileName)
{
    static const QRegularExpression name(QStringLiteral("^(\\d{6})(_[^./]+)?\\.(zip|mdb)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = name.match(QFileInfo(fileName).fileName());
    if (!match.hasMatch())
        return {};
    // Two-digit years are this century's.
    QDate date = QDate::fromString(match.captured(1), QStringLiteral("ddMMyy"));
    if (date.isValid())
        date = date.addYears(100);
    return {date, match.captured(2)};
}

} // namespace

QDate DataCopiaDiaria(const QString& fileName, const QString& database)
{
    const DayName day = dayNameOf(fileName);
    return day.date.isValid() && day.suffix.compare(SufixCopiaDiaria(database), Qt::CaseInsensitive) == 0
               ? day.date
               : QDate();
}

QString MarcaCopiaDiaria(const QString& fileName)
{
    const DayName day = dayNameOf(fileName);
    if (!day.date.isValid())
        return QString();
    if (day.suffix.isEmpty())
        return QLatin1String(DefaultDatabase);
    return LanguageMark::FromFileName(day.suffix.mid(1) + QStringLiteral(".MDB"));
}

QStringList NetejarRestesCopia(const QString& carpetaCopia, const QDateTime& now)
{
    QStringList removed;
    const QDateTime settled = now.addSecs(-LeftoverAgeSeconds);
    const QDir work(QDir(carpetaCopia).filePath(QLatin1String(WorkFolder)));
    for (const QFileInfo& info : work.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (info.fileName().startsWith(QLatin1String(WorkPrefix)) && lastTouched(info) < settled)
            removeEntry(info, removed);
    for (const char* weekday : WeekdayFolders) {
        const QDir folder(QDir(carpetaCopia).filePath(QLatin1String(weekday)));
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
            const QString name = info.fileName();
            const auto copy = DayCopyName.match(name);
            if (copy.hasMatch()) {
                // A day copy is removed only when its archive is complete: alone it is a backup.
                if (QFileInfo(folder.filePath(copy.captured(1) + QStringLiteral(".zip"))).isFile())
                    removeEntry(info, removed);
            } else if ((PartialArchiveName.match(name).hasMatch() || CompactionWorkName.match(name).hasMatch())
                       && info.lastModified() < settled) {
                removeEntry(info, removed);
            }
        }
    }
    return removed;
}

bool DestiProhibit(const QString& target, const QString& liveDatabase)
{
    const QStringList candidates{target, withFileExtension(target, QStringLiteral("zip"))};
    const QString liveFolder = canonical(QFileInfo(liveDatabase).absolutePath());
    for (const QString& candidate : candidates) {
        if (samePath(candidate, liveDatabase))
            return true;
        if (canonical(QFileInfo(candidate).absolutePath()).compare(liveFolder, Qt::CaseInsensitive) != 0)
            continue;
        for (const char* name : LanguageMark::DatabaseNames)
            if (QFileInfo(candidate).fileName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

CopiaResultat Fer_Copia(const QString& cDestino, bool lComprimir, QProgressBar* oProgreso)
{
    if (!oCliente)
        return failed(cDestino, MsgText(Msg::BackupDatabaseClosed));
    return Fer_Copia(*oCliente, cDestino, lComprimir, oProgreso, cCarpetaCopia, QDateTime::currentDateTime());
}

CopiaResultat Fer_Copia(Cliente& cliente, const QString& cDestino, bool lComprimir,
                        QProgressBar* oProgreso, const QString& carpetaCopia, const QDateTime& now)
{
    if (oProgreso) {
        oProgreso->setMaximum(10);
        oProgreso->setVisible(true);
    }
    QString file;
    try {
        file = cDestino.isEmpty() ? Nom_Copia_Diaria(false, now.date(), carpetaCopia, cliente.Path()) : cDestino;
    } catch (const std::exception& e) {
        return failed(cDestino, reasonOf(e, carpetaCopia));
    }
    const QString archive = withFileExtension(file, QStringLiteral("zip"));
    const bool exists = QFileInfo::exists(lComprimir ? archive : file);
    if (cDestino.isEmpty() && exists)
        return {CopiaResultat::JaFeta, lComprimir ? archive : file, QString()};

    // The file the user gets: the archive when packing (the ".mdb" is only its work copy).
    const QString made = lComprimir ? archive : file;
    if (DestiProhibit(file, cliente.Path()))
        return failed(made, MsgText(Msg::BackupTargetIsLive));
    if (!cliente.IsOpen())
        return failed(made, MsgText(Msg::BackupDatabaseClosed));

    try {
        if (cDestino.isEmpty() && lComprimir) {
            NetejarRestesCopia(carpetaCopia, now);
            packDayBackup(cliente, file, archive, carpetaCopia, oProgreso);
        } else if (lComprimir) {
            step(oProgreso, 1);
            Esborrar_Fitxer(file);
            step(oProgreso, 2);
            step(oProgreso, 3);
            // A compacted snapshot of the open database, written beside the target and renamed.
            cliente.CompactarBD(file);
            step(oProgreso, 4);
            pack(file, oProgreso);
            step(oProgreso, 7);
            Esborrar_Fitxer(file);
            step(oProgreso, 10);
        } else {
            cliente.CompactarBD(file);
        }
        stamp(cliente, now);
    } catch (const std::exception& e) {
        return failed(made, reasonOf(e, made));
    }
    return {CopiaResultat::Feta, made, QString()};
}
