#include "core/Backup.h"
#include "core/BackupWorkFolder.h"
#include "core/DatabaseErrorMessage.h"
#include "core/DayArchive.h"
#include "core/DayBackupFolders.h"
#include "core/FailureClass.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/SharedFolders.h"
#include "core/SpareDescriptors.h"
#include "core/ZIP.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/LanguageMark.h"
#include "db/SamePlace.h"
#include "db/Transaction.h"
#include "db/server/DatabaseCopy.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const WeekdayFolders[] = {"Domingo", "Lunes", "Martes", "Miercoles",
                                      "Jueves",  "Viernes", "Sabado"};

// The database whose backup of the day keeps the bare date as its name.
const char* const DefaultDatabase = LanguageMark::DatabaseNames[0];

// The descriptors a backup may hold at once (the database's connections and journals, the
// copy's, the archive's, the work folder's mark), with room to spare.
constexpr int BackupDescriptors = 32;

// A place that keeps the backup from being made, and why: the user is told of that place.
class FaultAt : public std::runtime_error
{
public:
    FaultAt(FailureClass failureClass, const QString& place, const QString& detail, const QString& sentence = {})
        : std::runtime_error(detail.toStdString()), failureClass_(failureClass), place_(place), sentence_(sentence)
    {
    }
    FailureClass failureClass() const { return failureClass_; }
    QString place() const { return place_; }
    // What the user is told, when no failure class says it.
    QString sentence() const { return sentence_; }

private:
    FailureClass failureClass_;
    QString place_;
    QString sentence_;
};

// The weekday folder of the backup of the day (Nom_Copia_Diaria made it when it could, or a
// folder of the weekday's own where another account's thing stands at its name), held open from
// here to the archive's rename, so that a link put at its name meanwhile is never followed (a
// link there is followed only when the database folder's owner or the super-user made it: a
// school's disk of its own for the backups). Else the folder on its way that is wrong is told,
// not the archive.
class DayFolder
{
public:
    DayFolder(const QString& folder, const QString& backupFolder) : path_(folder)
    {
        if (const std::optional<WrongFolder> wrong = WrongFolderOn(folder))
            throw FaultAt(wrong->failureClass, wrong->folder, QStringLiteral("the weekday folder cannot be made"));
        fd_ = OpenFolderHeld(folder, DatabaseFolderOf(backupFolder));
        if (fd_ < 0) {
            const int error = errno;
            throw FaultAt(error == ENOENT ? FailureClass::NotFound : ClassOf(Failure::system(error, folder)), folder,
                          QStringLiteral("the weekday folder cannot be opened: ") + QString::fromLocal8Bit(std::strerror(error)));
        }
    }
    ~DayFolder() { ::close(fd_); }
    DayFolder(const DayFolder&) = delete;
    DayFolder& operator=(const DayFolder&) = delete;

    int fd() const { return fd_; }
    QString path() const { return path_; }
    // Before the archive goes in: the folder held is still the one its name leads to, else
    // nothing goes in (what was put at its name is not the school's weekday folder).
    void requireInPlace() const
    {
        struct stat held{};
        struct stat named{};
        if (::fstat(fd_, &held) != 0 || ::stat(QFile::encodeName(path_).constData(), &named) != 0
            || held.st_dev != named.st_dev || held.st_ino != named.st_ino)
            throw FaultAt(FailureClass::NotFound, path_, QStringLiteral("the weekday folder is no longer where it was"));
    }

private:
    QString path_;
    int fd_ = -1;
};

// How often the window repaints while the database is copied.
constexpr int RepaintMs = 50;

// The backup runs on the UI thread: each step lets the window repaint (the bar's dialog
// included). It takes no input, so nothing else runs against the database meanwhile, unless the
// user may stop it: then the stop button is pressed, and the dialog, modal, keeps the rest away.
class Progress
{
public:
    Progress(QProgressBar* bar, const std::function<bool()>& stop) : bar_(bar), stop_(stop)
    {
        sinceShown_.start();
    }

    void show(int value)
    {
        if (!bar_)
            return;
        bar_->setValue(value);
        QCoreApplication::processEvents(stop_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        sinceShown_.restart();
    }
    // Shown, then stopped here when the user asked.
    void step(int value)
    {
        show(value);
        if (stopAsked())
            throw DatabaseCopy::Stopped();
    }
    bool stopAsked() const { return stop_ && stop_(); }

    // While the database is copied (the long part on a server): the bar moves from `from` to
    // `to` as the rows go, the window repaints, and the copy stops when the user asks.
    DatabaseCopy::Watch watchCopy(int from, int to)
    {
        return DatabaseCopy::Watch([this, from, to](qint64 copied, qint64 total) {
            if (sinceShown_.elapsed() >= RepaintMs)
                show(from + (total > 0 ? int((to - from) * copied / total) : 0));
            return !stopAsked();
        });
    }

    // The archive's copy to another disk: the bar moves from 7 to 9 as it goes, and the window
    // repaints and takes the stop button's click.
    void copying(double share)
    {
        const int value = 7 + std::min(2, int(share * 2));
        if (bar_ && (value != bar_->value() || sinceShown_.elapsed() >= RepaintMs))
            show(value);
    }

    // A pause of `ms` while the window repaints (and takes the stop button's click), then
    // stopped here when the user asked.
    void pause(int ms)
    {
        if (bar_) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec(stop_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            sinceShown_.restart();
        } else {
            QThread::msleep(ulong(ms));
        }
        if (stopAsked())
            throw DatabaseCopy::Stopped();
    }

    // Packing is most of the backup's time on a file: it moves the bar from 4 to 6 as it goes.
    QString pack(const QString& file)
    {
        return ZIP().Comprimir(
            file, [this](double share) { show(4 + std::min(2, int(share * 3))); },
            stop_ ? [this] { return stopAsked(); } : std::function<bool()>());
    }

private:
    QProgressBar* bar_;
    std::function<bool()> stop_;
    QElapsedTimer sinceShown_;
};

// How long a backup of the day on a server waits for the turn another program holds
// (setDayBackupTurnWaitMs), and how often it asks for it meanwhile.
constexpr int TurnAskedEveryMs = 250;
std::atomic<int> turnWaitMs{DayBackupTurnWaitMs};

// The turn to make the day's backup on a server, waited for while another program holds it (its
// backup takes a while): nullptr when that one's whole archive appears meanwhile at `made`, where
// this workstation's restore screen looks (`madeHere`, asked again only when something new is at
// that name). A turn still held at the bound is told as such, never taken for a backup made: a
// session that keeps it without making one (a program hung, or anyone's session of the
// workstations' login) leaves the day without a backup.
std::unique_ptr<ServerPresence::DayBackupTurn> waitForTurn(Cliente& cliente, const QString& made,
                                                           const std::function<bool()>& madeHere, Progress& progress)
{
    QElapsedTimer waited;
    waited.start();
    QString lookedAt;
    for (;;) {
        // Each ask is brief: the program may be leaving.
        std::unique_ptr<ServerPresence::DayBackupTurn> turn = ServerPresence::TakeDayBackupTurn(
            Cliente::Servidor(), ServerConnection::SchemaFor(cliente.Path()), Cliente::LeavingAnswerBoundMs);
        if (turn)
            return turn;
        struct stat there{};
        const QString now = ::stat(QFile::encodeName(made).constData(), &there) == 0
                                ? QStringLiteral("%1 %2 %3.%4")
                                      .arg(there.st_ino)
                                      .arg(there.st_size)
                                      .arg(there.st_mtim.tv_sec)
                                      .arg(there.st_mtim.tv_nsec)
                                : QString();
        if (!now.isEmpty() && now != lookedAt) {
            lookedAt = now;
            if (madeHere())
                return nullptr;
        }
        if (waited.elapsed() >= turnWaitMs.load())
            throw FaultAt(FailureClass::InUse, QString(),
                          QStringLiteral("another program held the day backup's turn for %1 ms").arg(waited.elapsed()),
                          MsgText(Msg::BackupTurnHeld));
        progress.pause(TurnAskedEveryMs);
    }
}

// CONFIG `copia` stamped, and the print of the day's archive this job put in place recorded
// with it.
void stamp(Cliente& cliente, const QDateTime& now, const std::optional<DayArchivePrint>& placed = std::nullopt)
{
    Transaction transaction(cliente);
    Recordset config = cliente.ObrirRecordset(QStringLiteral("CONFIG"));
    if (config.RecordCount() > 0) {
        config.Edit();
        config.Fields(QStringLiteral("copia")) =
            now.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm"));
        config.Update();
    }
    config.Close();
    if (placed)
        RecordDayArchive(cliente, *placed, now);
    transaction.Commit();
}

// Whether the day's archive `archive` is in place as one the school's data records: nothing
// there is told by its name alone, and only then are the records read and the archive looked at.
bool dayArchiveMade(Cliente& cliente, const QString& archive)
{
    struct stat there{};
    if (::lstat(QFile::encodeName(archive).constData(), &there) != 0)
        return false;
    return IsRecordedDayArchive(archive, RecordedDayArchives(cliente, QFileInfo(archive).fileName()));
}

// The same after a failure: false when it cannot be told (the database's own trouble).
bool madeAfterAll(Cliente& cliente, const QString& archive)
{
    try {
        return cliente.IsOpen() && dayArchiveMade(cliente, archive);
    } catch (const std::exception&) {
        return false;
    }
}

// How long an exit on a shared file waits for the turn another program of the school holds
// while its exit makes the day's backup (a large school's copy across a slow share included),
// and how often it looks whether that turn is free or the archive is there.
constexpr int FileTurnWaitMs = 120000;
constexpr int FileTurnLookMs = 100;

// This program's turn at the day's backup of a shared file (Cliente::TryDayBackupTurn): one
// exit of the school copies and packs at a time, so exits at one moment need the room of one
// copy, not one each, and the others find the archive made. Given back when it goes.
class FileTurn
{
public:
    explicit FileTurn(Cliente& cliente) : cliente_(cliente) {}
    ~FileTurn()
    {
        if (taken_)
            cliente_.GiveDayBackupTurnBack();
    }
    FileTurn(const FileTurn&) = delete;
    FileTurn& operator=(const FileTurn&) = delete;

    // Waits while another program holds the turn, the window repainting, at most
    // FileTurnWaitMs: true once this program may make the archive (the turn taken, or none
    // kept where the file is), false when the archive appeared meanwhile. Throws when the turn is
    // still held at the bound and no archive came.
    bool await(const QString& archive, Progress& progress)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const Presence::Turn turn = cliente_.TryDayBackupTurn();
            taken_ = turn == Presence::Turn::Taken;
            if (turn != Presence::Turn::Held)
                return true;
            if (dayArchiveMade(cliente_, archive))
                return false;
            if (waited.elapsed() >= FileTurnWaitMs)
                throw FaultAt(FailureClass::InUse, archive, QStringLiteral("another program kept the turn"),
                              MsgText(Msg::BackupDayTurnHeld, QString::number(FileTurnWaitMs / 1000)));
            progress.show(0);
            QThread::msleep(FileTurnLookMs);
        }
    }

private:
    Cliente& cliente_;
    bool taken_ = false;
};

// The live database's own trouble (in use, damaged), or its server's: told as the database
// tells it, wherever the copy was going.
bool dataOwn(FailureClass failureClass)
{
    return failureClass == FailureClass::InUse || failureClass == FailureClass::Damaged
           || failureClass == FailureClass::Unreachable || failureClass == FailureClass::AccountRefused;
}

// A step that writes in the job's folder by name: done only while that folder is where the job
// made it, and what fails there is told at that folder, unless the data itself is at fault.
template <typename Step>
void inWorkFolder(const BackupWorkFolder& work, Step step)
{
    const auto movedAway = [&work](const QString& detail) {
        return FaultAt(FailureClass::NotFound, work.path(),
                       QStringLiteral("the job's folder is no longer where it was made") + detail);
    };
    if (!work.inPlace())
        throw movedAway(QString());
    try {
        step();
    } catch (const DatabaseError& error) {
        const FailureClass failureClass = ClassOf(Failure::database(error, work.path()));
        if (dataOwn(failureClass))
            throw;
        if (!work.inPlace())
            throw movedAway(QStringLiteral(": ") + error.Description());
        throw FaultAt(failureClass, work.path(), error.Description());
    } catch (const ZipError& error) {
        if (!work.inPlace())
            throw movedAway(QStringLiteral(": ") + error.Description());
        throw FaultAt(error.failureClass(), work.path(), error.Description());
    }
}

// Compacts the open database alone into a work folder of its own below "TMP", packs it there
// and moves the archive into place, whatever disk each is on (BackupWorkFolder::moveOut): a
// killed program, or a stopped backup, leaves nothing in the weekday folder, and the archive
// there is whole.
// The print of the archive put in place, to be recorded; std::nullopt when another program's
// exit put the day's archive in place meanwhile (one the school's data records): this job's is
// dropped. A file there that is no such archive is replaced. The archive goes into the weekday
// folder `day` holds; where "TMP" is another account's (`workBeside`), the job's folder is made
// in that weekday folder itself.
struct Packed
{
    bool placed = false;
    std::optional<DayArchivePrint> print;
};

Packed packDayBackup(Cliente& cliente, const QString& file, const QString& archive, const QString& backupFolder,
                     const DayFolder& day, bool workBeside, Progress& progress)
{
    Packed result;
    progress.step(1);
    {
        std::optional<BackupWorkFolder> held;
        if (workBeside)
            held.emplace(day.fd(), day.path(), BackupWorkFolder::DayBackup);
        else
            held.emplace(backupFolder, BackupWorkFolder::DayBackup);
        BackupWorkFolder& work = *held;
        if (!work.isValid())
            throw FaultAt(work.failureClass(), work.failedAt(), work.failure());
        const QString copy = work.filePath(QFileInfo(file).fileName());
        progress.step(2);
        inWorkFolder(work, [&] {
            const DatabaseCopy::Watch watch = progress.watchCopy(2, 4);
            cliente.CompactarBD(copy);
        });
        progress.step(4);
        QString packed;
        inWorkFolder(work, [&] { packed = progress.pack(copy); });
        progress.step(7);
        // Read while it is this job's alone: the same bytes go into place.
        result.print = DayArchivePrintOf(packed);
        day.requireInPlace();
        const BackupWorkFolder::Moved moved = work.moveOut(
            QFileInfo(packed).fileName(), day.fd(), archive,
            [&cliente](const QString& target) { return dayArchiveMade(cliente, target); },
            [&progress] { return progress.stopAsked(); }, [&progress](double share) { progress.copying(share); });
        if (moved == BackupWorkFolder::Moved::Failed)
            throw FaultAt(work.failureClass(), work.failedAt(), work.failure());
        if (moved == BackupWorkFolder::Moved::AlreadyThere)
            return {};
    }
    progress.show(10);
    result.placed = true;
    return result;
}

// The day's backup was made beside another account's things, which the user is asked to have
// removed.
void tellForeign(const QString& archive, const QStringList& foreign)
{
    const QString shown = QDir::toNativeSeparators(archive);
    const QString text = foreign.size() == 1
                             ? MsgText(Msg::BackupMadeBeside, shown, QDir::toNativeSeparators(foreign[0]))
                             : MsgText(Msg::BackupMadeBesideBoth, shown, QDir::toNativeSeparators(foreign[0]),
                                       QDir::toNativeSeparators(foreign[1]));
    MsgBox(text, vbExclamation, MsgText(Msg::BackupTitle));
}

BackupOutcome failed(const QString& file, const QString& reason)
{
    MsgBox(MsgText(Msg::BackupFailed, QDir::toNativeSeparators(file)) + QChar(13) + QChar(13) + reason, vbCritical,
           MsgText(Msg::BackupTitle));
    return {BackupOutcome::Failed, file, reason};
}

// Why the copy failed, in the user's words: the live database's own trouble (in use, damaged)
// as the database tells it, anything else by what the place of the copy shows. `file` is the
// file the user asked for (the archive when packing), named whatever work file failed.
QString reasonOf(const std::exception& error, const QString& file)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&error)) {
        const FailureClass failureClass = ClassOf(Failure::database(*database, file));
        // The data itself, or the server that holds it, not the copy's place.
        if (dataOwn(failureClass))
            return DatabaseErrorText(*database);
        LogDatabaseError(*database);
        return FailureSentence(failureClass, file);
    }
    if (const auto* zip = dynamic_cast<const ZipError*>(&error)) {
        LogFailureDetail(QStringLiteral("backup %1").arg(file), zip->Description());
        return FailureSentence(zip->failureClass(), file);
    }
    if (const auto* fault = dynamic_cast<const FaultAt*>(&error)) {
        LogFailureDetail(QStringLiteral("backup %1").arg(file), QString::fromLocal8Bit(fault->what()));
        if (!fault->sentence().isEmpty())
            return fault->sentence();
        return FailureSentence(fault->failureClass(), fault->place());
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

QString WeekdayFolderName(const QDate& date)
{
    return QString::fromLatin1(WeekdayFolders[date.dayOfWeek() % 7]);
}

QString Nom_Copia_Diaria(bool lComprimir)
{
    return Nom_Copia_Diaria(lComprimir, QDate::currentDate(), cCarpetaCopia, cRutaBD);
}

namespace {

QString dayBackupPath(bool lComprimir, const QDate& date, const QString& backupFolder, const QString& database)
{
    const QString dayFolder = QDir(backupFolder).filePath(WeekdayFolderName(date));
    const QString stem = date.toString(QStringLiteral("ddMMyy")) + DayBackupSuffix(database);
    return QDir(dayFolder).filePath(stem + (lComprimir ? QStringLiteral(".zip") : QStringLiteral(".mdb")));
}

} // namespace

QString Nom_Copia_Diaria(bool lComprimir, const QDate& date, const QString& backupFolder, const QString& database)
{
    const QString dayFolder = DayBackupFolder(backupFolder, date);
    return QDir(dayFolder).filePath(QFileInfo(dayBackupPath(lComprimir, date, backupFolder, database)).fileName());
}

QString DayBackupSuffix(const QString& database)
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

QDate DayBackupDate(const QString& fileName, const QString& database)
{
    const DayName day = dayNameOf(fileName);
    return day.date.isValid() && day.suffix.compare(DayBackupSuffix(database), Qt::CaseInsensitive) == 0
               ? day.date
               : QDate();
}

QString DayBackupLanguageMark(const QString& fileName)
{
    const DayName day = dayNameOf(fileName);
    if (!day.date.isValid())
        return QString();
    if (day.suffix.isEmpty())
        return QLatin1String(DefaultDatabase);
    return LanguageMark::FromFileName(day.suffix.mid(1) + QStringLiteral(".MDB"));
}

bool ForbiddenTarget(const QString& target, const QString& liveDatabase)
{
    const QStringList candidates{target, withFileExtension(target, QStringLiteral("zip"))};
    const QString liveFolder = QFileInfo(liveDatabase).absolutePath();
    for (const QString& candidate : candidates) {
        if (samePlace(candidate, liveDatabase))
            return true;
        if (!samePlace(QFileInfo(candidate).absolutePath(), liveFolder))
            continue;
        for (const char* name : LanguageMark::DatabaseNames)
            if (QFileInfo(candidate).fileName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

BackupOutcome Fer_Copia(const QString& cDestino, bool lComprimir, QProgressBar* oProgreso,
                        const std::function<bool()>& stop)
{
    if (!oCliente)
        return failed(cDestino, MsgText(Msg::BackupDatabaseClosed));
    return Fer_Copia(*oCliente, cDestino, lComprimir, oProgreso, cCarpetaCopia, QDateTime::currentDateTime(), stop);
}

QList<DayArchivePrint> DayBackupRecords(Cliente& cliente, const QDateTime& now)
{
    return RecordedDayArchives(cliente, QFileInfo(dayBackupPath(true, now.date(), QString(), cliente.Path())).fileName());
}

bool DayBackupThere(const QString& backupFolder, const QString& database, const QDate& date,
                    const QList<DayArchivePrint>& recorded)
{
    if (recorded.isEmpty())
        return false;
    // The weekday folder, or a folder of the weekday's own where another account's thing stood
    // at its name: looked at, none made.
    const QString name = QFileInfo(dayBackupPath(true, date, backupFolder, database)).fileName();
    const QStringList folders = FoldersOfWeekday(backupFolder, WeekdayFolderName(date));
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
        return IsRecordedDayArchive(QDir(folder).filePath(name), recorded);
    });
}

bool DayBackupMade(Cliente& cliente, const QString& backupFolder, const QDateTime& now)
{
    return DayBackupThere(backupFolder, cliente.Path(), now.date(), DayBackupRecords(cliente, now));
}

bool WholeDayBackup(const QString& archive)
{
    return DayArchivePrintOf(archive).has_value();
}

void setDayBackupTurnWaitMs(int ms)
{
    turnWaitMs = ms > 0 ? ms : DayBackupTurnWaitMs;
}

bool DayBackupAtExit(bool server, bool teacherRights)
{
    return !server || teacherRights;
}

BackupOutcome Fer_Copia(Cliente& cliente, const QString& cDestino, bool lComprimir,
                        QProgressBar* oProgreso, const QString& backupFolder, const QDateTime& now,
                        const std::function<bool()>& stop)
{
    if (oProgreso) {
        oProgreso->setMaximum(10);
        oProgreso->setVisible(true);
    }
    QString file;
    try {
        file = cDestino.isEmpty() ? Nom_Copia_Diaria(false, now.date(), backupFolder, cliente.Path()) : cDestino;
    } catch (const std::exception& e) {
        return failed(cDestino, reasonOf(e, backupFolder));
    }
    const QString archive = withFileExtension(file, QStringLiteral("zip"));
    // Only an archive the school's data records counts as the day's: anything else with its name
    // is replaced.
    if (cDestino.isEmpty() && cliente.IsOpen()) {
        bool exists = false;
        try {
            exists = lComprimir ? dayArchiveMade(cliente, archive) : QFileInfo::exists(file);
        } catch (const std::exception& e) {
            return failed(lComprimir ? archive : file, reasonOf(e, lComprimir ? archive : file));
        }
        if (exists)
            return {BackupOutcome::AlreadyMade, lComprimir ? archive : file, QString()};
    }

    // The file the user gets: the archive when packing (the ".mdb" is only its work copy).
    const QString made = lComprimir ? archive : file;
    if (ForbiddenTarget(file, cliente.Path()))
        return failed(made, MsgText(Msg::BackupTargetIsLive));
    if (!cliente.IsOpen())
        return failed(made, MsgText(Msg::BackupDatabaseClosed));

    Progress progress(oProgreso, stop);
    QStringList foreign; // another account's things the day's backup went beside
    try {
        // Out of descriptors every step fails by another name (a folder missing, a disk full).
        if (const int cause = DescriptorsShort(BackupDescriptors))
            throw FaultAt(FailureClass::OutOfResources, made, QString::fromLocal8Bit(std::strerror(cause)));
        // On a server the school's whole data is copied by one program at a time; the day's
        // backup counts as made only where this workstation's restore screen looks for it (a
        // teacher's workstation sharing this backup folder may have made it meanwhile). Another
        // program's turn is waited for within a bound (waitForTurn).
        std::unique_ptr<ServerPresence::DayBackupTurn> turn;
        if (cDestino.isEmpty() && cliente.ClientServidor()) {
            const auto madeHere = [&] { return lComprimir ? dayArchiveMade(cliente, made) : QFileInfo::exists(made); };
            turn = waitForTurn(cliente, made, madeHere, progress);
            if (!turn || madeHere())
                return {BackupOutcome::AlreadyMade, made, QString()};
        }
        // On a shared file likewise: the exits of a class at one moment take it in turns, and
        // those that find the archive made by the time their turn comes make none.
        FileTurn fileTurn(cliente);
        if (cDestino.isEmpty() && lComprimir && !cliente.ClientServidor()
            && (!fileTurn.await(archive, progress) || dayArchiveMade(cliente, archive)))
            return {BackupOutcome::AlreadyMade, made, QString()};
        std::optional<DayArchivePrint> placed;
        if (cDestino.isEmpty() && lComprimir) {
            const DayFolder day(QFileInfo(archive).absolutePath(), backupFolder);
            // Another account's folder, file or link where the weekday folder or "TMP" belongs
            // keeps nobody's backup from being made: the work goes beside it, and the exit names it.
            const QString trusted = DatabaseFolderOf(backupFolder);
            const QString weekday = QDir(backupFolder).filePath(WeekdayFolderName(now.date()));
            const std::optional<QString> foreignTmp = ForeignThingAt(BackupWorkFolder::rootIn(backupFolder), trusted);
            if (QFileInfo(day.path()).fileName() != QFileInfo(weekday).fileName())
                foreign << weekday;
            if (foreignTmp)
                foreign << *foreignTmp;
            RemoveBackupLeftovers(backupFolder);
            const Packed packed =
                packDayBackup(cliente, file, archive, backupFolder, day, foreignTmp.has_value(), progress);
            if (!packed.placed)
                return {BackupOutcome::AlreadyMade, made, QString()};
            placed = packed.print;
        } else if (lComprimir) {
            progress.step(1);
            Esborrar_Fitxer(file);
            progress.step(2);
            {
                // A compacted snapshot of the open database, written beside the target and renamed.
                const DatabaseCopy::Watch watch = progress.watchCopy(2, 4);
                cliente.CompactarBD(file);
            }
            progress.step(4);
            progress.pack(file);
            progress.step(7);
            Esborrar_Fitxer(file);
            progress.show(10);
        } else {
            const DatabaseCopy::Watch watch = progress.watchCopy(0, 10);
            cliente.CompactarBD(file);
        }
        stamp(cliente, now, placed);
    } catch (const std::exception& e) {
        // Whatever failed once the user asked to stop is the stop.
        if (progress.stopAsked()) {
            if (!cDestino.isEmpty() && lComprimir)
                QFile::remove(file); // the work copy beside the archive the user named
            return {BackupOutcome::Stopped, made, QString()};
        }
        // Another program's exit may have put the day's archive in place meanwhile (this one
        // failing for the room that one took, say): then the day's backup is made.
        if (cDestino.isEmpty() && lComprimir && madeAfterAll(cliente, archive))
            return {BackupOutcome::AlreadyMade, made, QString()};
        return failed(made, reasonOf(e, made));
    }
    if (!foreign.isEmpty())
        tellForeign(made, foreign);
    return {BackupOutcome::Made, made, QString()};
}
