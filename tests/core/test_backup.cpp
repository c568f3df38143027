#include "core/Backup.h"
#include "core/BackupWorkFolder.h"
#include "core/DayBackupFolders.h"
#include "core/OffThread.h"
#include "db/DatabaseError.h"
#include "db/Cliente.h"
#include "support/FixtureDatabase.h"
#include "support/FullDisk.h"
#include "support/FewDescriptors.h"
#include "support/OwnChild.h"
#include "support/OtherAccount.h"
#include "support/OtherDisk.h"
#include "support/PlantedArchive.h"
#include "support/ReadOnlyFolder.h"
#include "support/RefusedLocks.h"
#include "localisation/RecordingPresenter.h"
#include "core/ZIP.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char* const JobArgument = "--work-folder-job";
const char* const BackupArgument = "--day-backup";
const char* const RefusedLocksArgument = "--refused-locks";
// The child's exit waits for a line on its standard input, once its database is open: several
// exits at one moment.
const char* const AtOnceArgument = "--at-once";
// The child's exit says "packing" once its database is copied, and waits for a line on its
// standard input before it goes on: something done to the backup folder while a backup runs.
const char* const PausedArgument = "--paused";

// The child: a job of another program holding its work folder below `backupFolder`, a copy in
// it, until its standard input closes; the folder's path goes to standard output first.
int holdWorkFolder(const QString& backupFolder)
{
    const BackupWorkFolder work(backupFolder, BackupWorkFolder::DayBackup);
    QFile copy(work.filePath(QStringLiteral("020226.mdb")));
    if (!work.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write("copia") != 5)
        return 1;
    copy.close();
    std::printf("%s\n", QFile::encodeName(work.path()).constData());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// The child: another program's exit making the backup of the day `date` of `database` into
// `backupFolder` (on a folder whose locks are refused when asked): its standard output says how
// it went (BackupOutcome::State) and the box it showed, a line each.
int makeDayBackup(const QString& database, const QString& backupFolder, const QDate& date, bool refusedLocks,
                  bool atOnce, bool paused)
{
    RecordingPresenter boxes;
    Cliente cliente;
    try {
        cliente.ObrirBD(database);
    } catch (const DatabaseError& error) {
        std::printf("-1\n%s\n", qPrintable(error.Description()));
        return 1;
    }
    if (refusedLocks)
        if (const QString why = RefuseLocks(); !why.isEmpty()) {
            std::printf("-2\n%s\n", qPrintable(why));
            return 0;
        }
    if (atOnce) {
        std::printf("ready\n");
        std::fflush(stdout);
        std::getchar();
    }
    std::unique_ptr<QProgressBar> bar;
    if (paused) {
        bar = std::make_unique<QProgressBar>();
        QObject::connect(bar.get(), &QProgressBar::valueChanged, [done = false](int value) mutable {
            if (done || value < 4)
                return;
            done = true;
            std::printf("packing\n");
            std::fflush(stdout);
            std::getchar();
        });
    }
    const BackupOutcome result =
        Fer_Copia(cliente, QString(), true, bar.get(), backupFolder, QDateTime(date, QTime(9, 41)));
    QString box = boxes.shown.isEmpty() ? QString() : boxes.shown[0].text;
    std::printf("%d\n%s\n", int(result.state), qPrintable(box.replace(QChar(13), QChar(' '))));
    return 0;
}

struct Account
{
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// How a child's backup went: its state and box, or the state -1 with what went wrong.
struct ChildBackup
{
    int state = -1;
    QString box;
    QString errors;
};

QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

gid_t groupOf(const QString& path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_gid : gid_t(-1);
}

// Why another account could not reach `path` (a folder on whose way someone else may not pass).
QString closedToOthers(const QString& path)
{
    for (QString at = QFileInfo(path).absolutePath(); ; at = QFileInfo(at).path()) {
        if ((modeOf(at) & 01) == 0)
            return QStringLiteral("another account cannot pass through %1").arg(at);
        if (QFileInfo(at).path() == at)
            return QString();
    }
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString database_;
    QString backups_;
    Cliente cliente_;
    // A Monday.
    const QDateTime now_{QDate(2026, 2, 2), QTime(9, 41)};

    QString stamp()
    {
        return FixtureDatabase::queryRow(database_, QStringLiteral("SELECT copia FROM CONFIG")).value(0).toString();
    }

    QStringList archiveEntries(const QString& archive)
    {
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archive, unpacked.path());
        return QDir(unpacked.path()).entryList(QDir::Files | QDir::Hidden);
    }

    void makeFile(const QString& relative, const QDateTime& modified)
    {
        const QString path = QDir(backups_).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    void setModificationTime(const QString& relative, const QDateTime& modified)
    {
        const auto since = std::chrono::seconds(modified.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
        std::filesystem::last_write_time(QFile::encodeName(QDir(backups_).filePath(relative)).toStdString(),
                                         std::filesystem::file_time_type::clock::now() + since);
    }

    // Another program's job making the backup of the day now, once its work folder is made;
    // of another account when given.
    std::unique_ptr<QProcess> startJob(QString* folder, const std::optional<Account>& account = std::nullopt)
    {
        auto child = std::make_unique<QProcess>();
        if (account)
            OtherAccount::RunAs(*child, account->uid, account->gid, account->groups);
        child->start(QCoreApplication::applicationFilePath(), {QLatin1String(JobArgument), backups_});
        QByteArray out;
        while (!out.contains('\n') && child->waitForReadyRead(30000))
            out += child->readAllStandardOutput();
        *folder = QFile::decodeName(out.trimmed());
        return child;
    }

    // Another program's exit making the backup of the day `date`, in a process of its own; of
    // another account when given, on a folder whose locks are refused when asked; `whilePacking`,
    // when given, done once the exit has copied the database, before it packs it.
    ChildBackup backupElsewhere(const QDate& date, const std::optional<Account>& account, bool refusedLocks = false,
                                const std::function<void()>& whilePacking = {})
    {
        QProcess child;
        if (account)
            OtherAccount::RunAs(child, account->uid, account->gid, account->groups);
        QStringList arguments{QLatin1String(BackupArgument), database_, backups_, date.toString(Qt::ISODate)};
        if (refusedLocks)
            arguments << QLatin1String(RefusedLocksArgument);
        else if (whilePacking)
            arguments << QLatin1String(PausedArgument);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QByteArray said;
        if (whilePacking) {
            while (!said.contains('\n') && child.waitForReadyRead(60000))
                said += child.readAllStandardOutput();
            if (said.startsWith("packing\n")) {
                said.remove(0, 8);
                whilePacking();
            }
            child.write("\n");
            child.closeWriteChannel();
        }
        ChildBackup done;
        if (!child.waitForFinished(60000)) {
            OwnChild::signal(child, SIGKILL);
            child.waitForFinished(30000);
            done.errors = QStringLiteral("the child did not end");
            return done;
        }
        const QStringList lines = QString::fromLocal8Bit(said + child.readAllStandardOutput()).split(QLatin1Char('\n'));
        done.errors = QString::fromLocal8Bit(child.readAllStandardError());
        if (child.exitStatus() != QProcess::NormalExit || lines.size() < 2) {
            done.errors += QStringLiteral(" (exit %1)").arg(child.exitCode());
            return done;
        }
        done.state = lines[0].toInt();
        done.box = lines[1];
        return done;
    }

    // Exits of `accounts` at one moment, each in a process of its own: each waits with its
    // database open until all are ready.
    std::vector<ChildBackup> backupsAtOnce(const QDate& date, const std::vector<Account>& accounts)
    {
        std::vector<std::unique_ptr<QProcess>> children;
        for (const Account& account : accounts) {
            auto child = std::make_unique<QProcess>();
            if (account.uid != ::geteuid())
                OtherAccount::RunAs(*child, account.uid, account.gid, account.groups);
            child->start(QCoreApplication::applicationFilePath(),
                         {QLatin1String(BackupArgument), database_, backups_, date.toString(Qt::ISODate),
                          QLatin1String(AtOnceArgument)});
            children.push_back(std::move(child));
        }
        std::vector<QByteArray> outs(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            while (!outs[i].contains('\n') && children[i]->waitForReadyRead(30000))
                outs[i] += children[i]->readAllStandardOutput();
        // Each line written out now: a process's buffered line goes out only as that process is
        // waited on, which would start each exit once the one before had ended.
        for (const auto& child : children)
            child->write("\n");
        for (const auto& child : children) {
            child->waitForBytesWritten(30000);
            child->closeWriteChannel();
        }
        std::vector<ChildBackup> done(children.size());
        for (size_t i = 0; i < children.size(); ++i) {
            QProcess& child = *children[i];
            if (!child.waitForFinished(60000)) {
                OwnChild::signal(child, SIGKILL);
                child.waitForFinished(30000);
                done[i].errors = QStringLiteral("the child did not end");
                continue;
            }
            QStringList lines = QString::fromLocal8Bit(outs[i] + child.readAllStandardOutput()).split(QLatin1Char('\n'));
            if (lines.value(0) == QLatin1String("ready"))
                lines.removeFirst();
            done[i].errors = QString::fromLocal8Bit(child.readAllStandardError());
            if (child.exitStatus() != QProcess::NormalExit || lines.size() < 2) {
                done[i].errors += QStringLiteral(" (exit %1) %2").arg(child.exitCode()).arg(lines.join(QLatin1Char('|')));
                continue;
            }
            done[i].state = lines[0].toInt();
            done[i].box = lines[1];
        }
        return done;
    }

    // The school's share as the tests of several accounts make it: the database's folder and
    // the backup folder with the mode `share` (owned by the super-user; through a group all the
    // accounts are in when it lets only a group write), the database writable by them all; and
    // `count` accounts of their own. Why it cannot be had here, else empty.
    QString shareSchool(int share, int count, std::vector<Account>* accounts)
    {
        if (const QString why = OtherAccount::Unavailable(); !why.isEmpty())
            return why;
        for (const QString& way : {dir_.path(), QCoreApplication::applicationFilePath()})
            if (const QString why = closedToOthers(way); !why.isEmpty())
                return why;
        std::vector<uid_t> ids;
        uid_t from = 64990;
        for (int i = 0; i <= count; ++i) {
            const std::optional<uid_t> id = OtherAccount::UnusedId(from, ids);
            if (!id)
                return QStringLiteral("no unused user numbers here");
            ids.push_back(*id);
            from = *id - 1;
        }
        const gid_t group = gid_t(ids.back());
        for (int i = 0; i < count; ++i)
            accounts->push_back({ids[size_t(i)], gid_t(ids[size_t(i)]), {group}});
        const bool byGroup = (share & 07) == 0;
        cliente_.TancarBD();
        QFile::remove(database_ + QStringLiteral("-presence"));
        QDir().mkpath(backups_);
        for (const QString& path : {dir_.path(), backups_}) {
            if (::chown(QFile::encodeName(path).constData(), 0, byGroup ? group : 0) != 0
                || ::chmod(QFile::encodeName(path).constData(), mode_t(share)) != 0)
                return QStringLiteral("%1 cannot be shared").arg(path);
        }
        if (::chown(QFile::encodeName(database_).constData(), 0, byGroup ? group : 0) != 0
            || ::chmod(QFile::encodeName(database_).constData(), byGroup ? 0660 : 0666) != 0)
            return QStringLiteral("the database cannot be shared");
        return QString();
    }

    // A school whose copy packs to nearly its own size (a table of random bytes in it), so that
    // the room a job takes in the backup folder shows.
    void padSchool(int bytes)
    {
        cliente_.TancarBD();
        FixtureDatabase::queryRow(database_, QStringLiteral("CREATE TABLE relleno (x BLOB)"));
        FixtureDatabase::queryRow(database_, QStringLiteral("INSERT INTO relleno VALUES (randomblob(?))"), {bytes});
        cliente_.ObrirBD(database_);
    }

    void expectDatabaseUsable()
    {
        QVERIFY(cliente_.IsOpen());
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ALUMNOS"));
        QVERIFY(rs.Fields(QStringLiteral("TOTAL")).toInt() > 0);
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        database_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        backups_ = dir_.filePath(QStringLiteral("CopiaSeg"));
        cliente_.ObrirBD(database_);
    }
    void cleanup() { cliente_.TancarBD(); }

    void dailyName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<QString>("relative");
        QTest::newRow("sunday mdb") << QDate(2026, 2, 1) << false << "Domingo/010226.mdb";
        QTest::newRow("monday zip") << QDate(2026, 2, 2) << true << "Lunes/020226.zip";
        QTest::newRow("wednesday") << QDate(2026, 2, 4) << true << "Miercoles/040226.zip";
        QTest::newRow("saturday") << QDate(2026, 12, 5) << false << "Sabado/051226.mdb";
    }
    void dailyName()
    {
        QFETCH(QDate, date);
        QFETCH(bool, compress);
        QFETCH(QString, relative);
        const QString name = Nom_Copia_Diaria(compress, date, backups_);
        QCOMPARE(name, QDir(backups_).filePath(relative));
        QVERIFY(QFileInfo(QFileInfo(name).absolutePath()).isDir());
    }

    void dailyNamePerDatabase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("relative");
        QTest::newRow("Spanish keeps the date alone") << "/srv/CURSOS/Pulsoria.MDB" << "Lunes/020226.zip";
        QTest::newRow("Spanish, other case") << "PULSORIA.mdb" << "Lunes/020226.zip";
        QTest::newRow("Catalan") << "/srv/CURSOS/CATALA.MDB" << "Lunes/020226_CATALA.zip";
        QTest::newRow("English") << "ENGLISH.MDB" << "Lunes/020226_ENGLISH.zip";
        QTest::newRow("a database of another name") << "/home/aula/escola.db.mdb" << "Lunes/020226_escola.db.zip";
    }
    void dailyNamePerDatabase()
    {
        QFETCH(QString, database);
        QFETCH(QString, relative);
        QCOMPARE(Nom_Copia_Diaria(true, now_.date(), backups_, database), QDir(backups_).filePath(relative));
    }

    void twoDatabasesOneDayTwoArchives()
    {
        RecordingPresenter boxes;
        const QString catala = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("CATALA.MDB")));
        Cliente catalan;
        catalan.ObrirBD(catala);
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).state, BackupOutcome::Made);
        const BackupOutcome second = Fer_Copia(catalan, QString(), true, nullptr, backups_, now_.addSecs(60));
        QCOMPARE(second.state, BackupOutcome::Made);
        QCOMPARE(second.file, QDir(backups_).filePath(QStringLiteral("Lunes/020226_CATALA.zip")));
        // Each archive holds its own database only.
        QCOMPARE(archiveEntries(QDir(backups_).filePath(QStringLiteral("Lunes/020226.zip"))),
                 QStringList{QStringLiteral("020226.mdb")});
        QCOMPARE(archiveEntries(second.file), QStringList{QStringLiteral("020226_CATALA.mdb")});
        QCOMPARE(QDir(QDir(backups_).filePath(QStringLiteral("Lunes"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("020226.zip"), QStringLiteral("020226_CATALA.zip")}));
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
        // Later the same day neither is made again.
        QCOMPARE(Fer_Copia(catalan, QString(), true, nullptr, backups_, now_.addSecs(3600)).state,
                 BackupOutcome::AlreadyMade);
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_.addSecs(3600)).state,
                 BackupOutcome::AlreadyMade);
        QVERIFY(boxes.shown.isEmpty());
        catalan.TancarBD();
    }

    // The day's backup clears only the folders of killed jobs, told by the mark their job held,
    // whatever their names, their age or any clock: a teacher's folders and files in "TMP", in a
    // folder "TMP" links to and in the weekday folders stay, and so does another job's folder
    // that looks a week old to a workstation whose clock runs ahead.
    void theCleanUpTakesOnlyWhatAKilledJobLeft_data()
    {
        QTest::addColumn<QStringList>("teachers"); // below the backup folder
        QTest::addColumn<QString>("link");         // what "TMP" links to, when it is a link
        QTest::addColumn<QString>("job");          // another job's folder: "live" or "killed"
        QTest::newRow("a teacher's copia- folder") << QStringList{"TMP/copia-marzo/Pulsoria.MDB"} << "" << "";
        QTest::newRow("a teacher's recupera- folder") << QStringList{"TMP/recupera-alumnos/2025/notas.txt"} << ""
                                                      << "";
        QTest::newRow("a teacher's folders named as jobs name theirs")
            << QStringList{"TMP/copia-AbC123/260126.mdb", "TMP/recupera-Xy12Zz/.pulsoria-trabajo"} << "" << "";
        QTest::newRow("a weekday folder's files of a backup's names")
            << QStringList{"Lunes/260126.mdb", "Lunes/260126.zip", "Lunes/260126_CATALA.zip.a1B2c3",
                           "Lunes/.pulsoria-Xy12Zz.tmp"}
            << "" << "";
        QTest::newRow("a TMP that links to a teacher's folder")
            << QStringList{"../Documentos/copia-viejo/a.odt", "../Documentos/recupera-old/b.txt",
                           "../Documentos/carta.odt"}
            << "../Documentos" << "";
        QTest::newRow("another job's folder, a week old to a clock ahead") << QStringList{} << "" << "live";
        QTest::newRow("a killed backup's folder") << QStringList{"TMP/notas.txt"} << "" << "killed";
        QTest::newRow("a killed backup's folder where TMP links")
            << QStringList{"../Documentos/carta.odt"} << "../Documentos" << "killed";
    }
    void theCleanUpTakesOnlyWhatAKilledJobLeft()
    {
        QFETCH(QStringList, teachers);
        QFETCH(QString, link);
        QFETCH(QString, job);
        RecordingPresenter boxes;
        const QDateTime old = now_.addDays(-7);
        const QString tmp = QDir(backups_).filePath(QStringLiteral("TMP"));
        if (!link.isEmpty()) {
            QVERIFY(QDir().mkpath(QDir(backups_).filePath(link)));
            QVERIFY(QFile::link(QDir(backups_).filePath(link), tmp));
        }
        for (const QString& file : teachers)
            makeFile(file, old);
        QString jobFolder;
        std::unique_ptr<QProcess> other;
        if (!job.isEmpty()) {
            other = startJob(&jobFolder);
            QVERIFY(QFileInfo(jobFolder).isDir());
            for (const QString& made : {QDir(jobFolder).filePath(QStringLiteral("020226.mdb")), jobFolder})
                setModificationTime(QDir(backups_).relativeFilePath(made), old);
            if (job == QLatin1String("killed")) {
                QVERIFY2(OwnChild::signal(*other, SIGKILL), "the job ended before it was killed");
                QVERIFY(other->waitForFinished(30000));
            }
        }

        const BackupOutcome result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(result.state, BackupOutcome::Made);
        QCOMPARE(archiveEntries(result.file), QStringList{QStringLiteral("020226.mdb")});
        QVERIFY(boxes.shown.isEmpty());
        for (const QString& file : teachers) {
            QFile kept(QDir(backups_).filePath(file));
            QVERIFY2(kept.open(QIODevice::ReadOnly) && kept.readAll() == "x", qPrintable(file));
        }
        if (!link.isEmpty()) {
            QVERIFY(QFileInfo(tmp).isSymLink());
            // Nothing of the program's is left where it links.
            QStringList there;
            QDirIterator it(QDir(backups_).filePath(link), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                there << QDir(backups_).relativeFilePath(it.next());
            there.sort();
            teachers.sort();
            QCOMPARE(there, teachers);
        }
        if (job == QLatin1String("live")) {
            QVERIFY(QFile::exists(QDir(jobFolder).filePath(QStringLiteral("020226.mdb"))));
            other->closeWriteChannel();
            QVERIFY(other->waitForFinished(30000));
            QCOMPARE(other->exitCode(), 0);
        }
        QVERIFY(jobFolder.isEmpty() || !QFileInfo::exists(jobFolder));
    }

    // Jobs making and dropping their folders at once, a clean-up running beside them: no job
    // finds "TMP" gone under it or its folder removed or moved while it uses it (a folder whose
    // job has not held its mark yet, or has let it go, may go: its job makes another, or was
    // removing it). Without making "TMP" again, some 0.7 % of the jobs failed here.
    void jobsAtOnceKeepTheirFolders()
    {
        constexpr int Rounds = 1500;
        std::atomic<int> failures{0};
        std::atomic<int> working{2};
        const auto jobs = [&](BackupWorkFolder::Job kind) {
            for (int i = 0; i < Rounds; ++i) {
                const BackupWorkFolder work(backups_, kind);
                QFile copy(work.filePath(QStringLiteral("020226.mdb")));
                if (!work.isValid() || !copy.open(QIODevice::WriteOnly) || copy.write("copia") != 5) {
                    ++failures;
                    continue;
                }
                copy.close();
                // Its last moment before it goes.
                if (!QFileInfo::exists(copy.fileName()) || !work.inPlace())
                    ++failures;
            }
            --working;
        };
        std::thread backup(jobs, BackupWorkFolder::DayBackup);
        std::thread restore(jobs, BackupWorkFolder::Restore);
        while (working > 0)
            RemoveBackupLeftovers(backups_);
        backup.join();
        restore.join();
        QCOMPARE(failures.load(), 0);
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
    }

    // The day's archive reaches its weekday folder whatever disks "TMP" and the weekday folder
    // are on (a link to another disk each), whole or not at all: a disk too full for it is told
    // as such at the archive, and nothing is left on either disk. Before, every such backup
    // failed ("the operation could not be completed"), a move between disks being refused.
    void theArchiveReachesItsFolderFromAnyDisk_data()
    {
        QTest::addColumn<int>("tmpDisk"); // 0: the backup folder's, else a second disk (1 or 2)
        QTest::addColumn<int>("dayDisk");
        QTest::addColumn<bool>("full"); // the weekday folder's disk has no room for the archive
        QTest::newRow("TMP on another disk") << 1 << 0 << false;
        QTest::newRow("the weekday folder on another disk") << 0 << 1 << false;
        QTest::newRow("both on one other disk") << 1 << 1 << false;
        QTest::newRow("each on a disk of its own") << 1 << 2 << false;
        QTest::newRow("the weekday folder's disk full") << 0 << 1 << true;
    }
    void theArchiveReachesItsFolderFromAnyDisk()
    {
        QFETCH(int, tmpDisk);
        QFETCH(int, dayDisk);
        QFETCH(bool, full);
        std::optional<OtherDisk> disks[2];
        for (const int disk : {tmpDisk, dayDisk}) {
            if (disk == 0 || disks[disk - 1])
                continue;
            disks[disk - 1].emplace(dir_.filePath(QStringLiteral("disco%1").arg(disk)));
            if (!disks[disk - 1]->mounted())
                QSKIP(qPrintable(disks[disk - 1]->why()));
        }
        QVERIFY(QDir().mkpath(backups_));
        QString targets[2];
        const QStringList names{QStringLiteral("TMP"), QStringLiteral("Lunes")};
        for (int i = 0; i < 2; ++i) {
            const int disk = i == 0 ? tmpDisk : dayDisk;
            targets[i] = disk == 0 ? QDir(backups_).filePath(names[i])
                                   : dir_.filePath(QStringLiteral("disco%1/%2").arg(disk).arg(names[i]));
            QVERIFY(QDir().mkpath(targets[i]));
            if (disk != 0)
                QVERIFY(QFile::link(targets[i], QDir(backups_).filePath(names[i])));
        }
        if (full) {
            // Room left for the archive's folder, not for the archive.
            QFile filler(dir_.filePath(QStringLiteral("disco1/relleno")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const qint64 left = QStorageInfo(filler.fileName()).bytesAvailable();
            QVERIFY(::posix_fallocate(filler.handle(), 0, left - 4096) == 0);
        }
        RecordingPresenter boxes;
        const BackupOutcome result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        if (full) {
            QCOMPARE(result.state, BackupOutcome::Failed);
            QCOMPARE(boxes.shown.size(), 1);
            const QString expected = QStringLiteral("No queda espacio en el disco donde está «%1»")
                                         .arg(QDir::toNativeSeparators(result.file));
            QVERIFY2(boxes.shown[0].text.contains(expected), qPrintable(boxes.shown[0].text));
            QCOMPARE(entriesOf(targets[1]), QStringList());
            QVERIFY(stamp().isEmpty());
        } else {
            QCOMPARE(result.state, BackupOutcome::Made);
            QVERIFY(boxes.shown.isEmpty());
            QCOMPARE(entriesOf(targets[1]), QStringList{QStringLiteral("020226.zip")});
            QTemporaryDir unpacked;
            ZIP().Descomprimir(result.file, unpacked.path());
            QCOMPARE(Cliente::CheckDatabaseFile(unpacked.filePath(QStringLiteral("020226.mdb"))), 0);
            QCOMPARE(stamp(), QStringLiteral("02/02/26 09:41"));
        }
        // Nothing of the job's is left on either disk.
        QCOMPARE(entriesOf(targets[0]), QStringList());
        expectDatabaseUsable();
    }

    // A school's accounts share one backup folder: what one account's exit makes there (the
    // weekday folders, "TMP") takes the backup folder's permissions and group, and one account's
    // job, live or killed, never stops another's backup; a leftover the other account may not
    // remove is left alone, unsaid, and its own account's next backup removes it. Before, the
    // second account's backups failed on the first account's weekday folder or "TMP".
    void anotherAccountNeverStopsABackup_data()
    {
        QTest::addColumn<int>("share");     // the permissions of the database's folder and the backup folder
        QTest::addColumn<bool>("byGroup");  // shared through a group both accounts are in
        QTest::addColumn<bool>("made");     // the backup folder made beforehand (else by the first exit)
        QTest::addColumn<QString>("first"); // what the first account leaves
        for (const QString& first : {QStringLiteral("its folders"), QStringLiteral("a job running"),
                                     QStringLiteral("a killed job")}) {
            QTest::addRow("everyone may write, %s", qPrintable(first)) << 0777 << false << true << first;
            QTest::addRow("a group may write, its group kept, %s", qPrintable(first)) << 02770 << true << true << first;
            QTest::addRow("a group may write, %s", qPrintable(first)) << 0770 << true << true << first;
            QTest::addRow("everyone may add, %s", qPrintable(first)) << 01777 << false << true << first;
        }
        QTest::newRow("everyone may write, the backup folder made by the first exit") << 0777 << false << false
                                                                                       << "its folders";
        QTest::newRow("a group may write, the backup folder made by the first exit") << 02770 << true << false
                                                                                      << "its folders";
    }
    void anotherAccountNeverStopsABackup()
    {
        QFETCH(int, share);
        QFETCH(bool, byGroup);
        QFETCH(bool, made);
        QFETCH(QString, first);
        if (const QString why = OtherAccount::Unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        for (const QString& way : {dir_.path(), QCoreApplication::applicationFilePath()})
            if (const QString why = closedToOthers(way); !why.isEmpty())
                QSKIP(qPrintable(why));
        const std::optional<uid_t> a = OtherAccount::UnusedId(64990);
        const std::optional<uid_t> b = a ? OtherAccount::UnusedId(*a - 1, {*a}) : std::nullopt;
        const std::optional<uid_t> group = b ? OtherAccount::UnusedId(*b - 1, {*a, *b}) : std::nullopt;
        if (!group)
            QSKIP("no unused user numbers here");
        const Account first_{*a, gid_t(*a), {gid_t(*group)}};
        const Account second{*b, gid_t(*b), {gid_t(*group)}};

        // The school's share: the database's folder, the database and the backup folder.
        cliente_.TancarBD();
        QFile::remove(database_ + QStringLiteral("-presence"));
        const auto shareOut = [&](const QString& path, mode_t mode) {
            QVERIFY(::chown(QFile::encodeName(path).constData(), 0, byGroup ? gid_t(*group) : 0) == 0);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
        };
        const auto privateAgain = qScopeGuard([this] { ::chmod(QFile::encodeName(dir_.path()).constData(), 0700); });
        shareOut(dir_.path(), mode_t(share));
        shareOut(database_, byGroup ? 0660 : 0666);
        if (made) {
            QVERIFY(QDir().mkpath(backups_));
            shareOut(backups_, mode_t(share));
        }

        const QDate monday = now_.date();
        const QDate nextMonday = monday.addDays(7);
        const QString lunes = QDir(backups_).filePath(QStringLiteral("Lunes"));
        const QString tmp = QDir(backups_).filePath(QStringLiteral("TMP"));
        if (first == QLatin1String("its folders")) {
            const ChildBackup one = backupElsewhere(monday, first_);
            QVERIFY2(one.state == BackupOutcome::Made, qPrintable(one.box + one.errors));
            const ChildBackup two = backupElsewhere(nextMonday, second);
            QVERIFY2(two.state == BackupOutcome::Made, qPrintable(two.box + two.errors));
            QVERIFY2(two.box.isEmpty(), qPrintable(two.box));
            QCOMPARE(entriesOf(lunes), (QStringList{QStringLiteral("020226.zip"), QStringLiteral("090226.zip")}));
            QVERIFY(!QFileInfo::exists(tmp));
            // What the first made is shared as the folder it was made in is.
            QCOMPARE(modeOf(backups_), mode_t(share));
            QCOMPARE(modeOf(lunes), mode_t(share));
            if (byGroup)
                QCOMPARE(groupOf(lunes), groupOf(backups_));
            // Read by the others, written only by its maker.
            QCOMPARE(modeOf(QDir(lunes).filePath(QStringLiteral("020226.zip"))), mode_t((share & 0444) | 0200));
            return;
        }
        QString jobFolder;
        const std::unique_ptr<QProcess> job = startJob(&jobFolder, first_);
        QVERIFY2(QFileInfo(jobFolder).isDir(), qPrintable(QString::fromLocal8Bit(job->readAllStandardError())));
        const mode_t tmpMode = modeOf(tmp);
        if (first == QLatin1String("a killed job")) {
            OwnChild::signal(*job, SIGKILL);
            QVERIFY(job->waitForFinished(30000));
        }
        const ChildBackup two = backupElsewhere(monday, second);
        QVERIFY2(two.state == BackupOutcome::Made, qPrintable(two.box + two.errors));
        QVERIFY2(two.box.isEmpty(), qPrintable(two.box));
        QCOMPARE(tmpMode, mode_t(share));
        // The first account's folder is its own to remove.
        QVERIFY(QFile::exists(QDir(jobFolder).filePath(QStringLiteral("020226.mdb"))));
        if (first == QLatin1String("a job running")) {
            job->closeWriteChannel();
            QVERIFY(job->waitForFinished(30000));
            QCOMPARE(job->exitCode(), 0);
        } else {
            const ChildBackup again = backupElsewhere(nextMonday, first_);
            QVERIFY2(again.state == BackupOutcome::Made, qPrintable(again.box + again.errors));
        }
        QVERIFY(!QFileInfo::exists(jobFolder));
        QVERIFY(!QFileInfo::exists(tmp));
    }

    // Exits of several accounts at one moment (the end of a class) on one shared backup folder:
    // one puts the day's archive in place, the others find it made meanwhile and say nothing
    // (AlreadyMade), and nothing of any job is left. Before, under "everyone may add" (1777)
    // each exit renamed its archive over the day's name, which another account's file refuses:
    // with four accounts 13 of 20 exits got the critical box for a whole backup.
    void exitsAtOneMomentMakeOneArchive_data()
    {
        QTest::addColumn<int>("share");
        QTest::addColumn<int>("accounts");
        for (const int accounts : {1, 2, 4}) {
            QTest::addRow("everyone may add, %d at once", accounts) << 01777 << accounts;
            QTest::addRow("a group may write, %d at once", accounts) << 02770 << accounts;
            QTest::addRow("everyone may write, %d at once", accounts) << 0777 << accounts;
        }
    }
    void exitsAtOneMomentMakeOneArchive()
    {
        QFETCH(int, share);
        QFETCH(int, accounts);
        std::vector<Account> school;
        const auto privateAgain = qScopeGuard([this] { ::chmod(QFile::encodeName(dir_.path()).constData(), 0700); });
        if (const QString why = shareSchool(share, accounts, &school); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString lunes = QDir(backups_).filePath(QStringLiteral("Lunes"));
        QStringList archives;
        constexpr int Rounds = 4;
        for (int round = 0; round < Rounds; ++round) {
            const QDate monday = now_.date().addDays(7 * round);
            const std::vector<ChildBackup> exits = backupsAtOnce(monday, school);
            int made = 0;
            for (const ChildBackup& exit : exits) {
                QVERIFY2(exit.state == BackupOutcome::Made || exit.state == BackupOutcome::AlreadyMade,
                         qPrintable(QStringLiteral("round %1: %2 %3 %4").arg(round).arg(exit.state).arg(exit.box, exit.errors)));
                QVERIFY2(exit.box.isEmpty(), qPrintable(exit.box));
                made += exit.state == BackupOutcome::Made;
            }
            QCOMPARE(made, 1);
            archives << monday.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".zip");
            archives.sort();
            QCOMPARE(entriesOf(lunes), archives);
            QVERIFY(WholeDayBackup(QDir(lunes).filePath(monday.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".zip"))));
            // Nothing of a job's is left ("TMP" itself may stay where only its maker may remove it).
            QCOMPARE(entriesOf(QDir(backups_).filePath(QStringLiteral("TMP"))), QStringList());
        }
        QCOMPARE(modeOf(lunes), mode_t(share));
    }

    // What another account that may write the shared backup folder puts there takes nothing of
    // a teacher's and stops no backup: a file with the day's archive's name that is no whole
    // archive is no backup (made and put in its place, or, where only its owner may remove it,
    // told as not a backup); a link to another place is followed only when the database folder's
    // owner or the super-user made it (not the student whose exit made the backup folder); his
    // link or private folder at the weekday folder's or "TMP"'s name is not used: the backup is
    // made beside it (the archive in a folder of the weekday's own, which that day's later exits
    // find made and next week's uses again) and the box names it; the weekday folder swapped for
    // his link while the backup runs is not followed (the folder held from its check is); a
    // folder another account marked is not entered by the super-user's clean-up; a weekday
    // folder an exit killed while making it is left closed to nobody. Beside each, the everyday
    // road: the teacher's own archive of the day is found as made, and a link the share's owner
    // made to another disk followed. Before, his private "TMP" or weekday folder failed every
    // other account's exit, next week's too, and his link in a backup folder his exit made led
    // the teacher's backup into her own folder.
    void whatAnotherAccountPutsThereIsNoBackup_data()
    {
        QTest::addColumn<int>("share");
        QTest::addColumn<QString>("act");
        // How the teacher's exit that day ends: a state, and what its box says (%1: the place).
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("told");
        const int made = BackupOutcome::Made;
        const int already = BackupOutcome::AlreadyMade;
        const int failed = BackupOutcome::Failed;
        const QString damaged = QStringLiteral("está dañado o no es un archivo de este programa");
        const QString beside = QStringLiteral("sin usar «%1», que es de otra cuenta");
        const QString notFound = QStringLiteral("No se encuentra «%1»");
        for (const int share : {01777, 02770, 0777}) {
            const char* name = share == 01777 ? "everyone may add" : share == 02770 ? "a group may write" : "everyone may write";
            QTest::addRow("%s: her own archive of the day", name) << share << "her own archive" << already << "";
            QTest::addRow("%s: a 7-byte file", name) << share << "a 7-byte file" << made << "";
            QTest::addRow("%s: a link to her letter", name) << share << "a link to her letter" << made << "";
            QTest::addRow("%s: her archive emptied", name) << share << "her archive emptied" << made << "";
            // Only the weekday folder's owner may remove another's file from a folder that lets
            // everyone add.
            QTest::addRow("%s: a 7-byte file in a classmate's weekday folder", name)
                << share << "a 7-byte file, his folder" << (share == 01777 ? failed : made)
                << (share == 01777 ? damaged : QString());
            QTest::addRow("%s: a classmate's link for the weekday folder", name)
                << share << "his link for Lunes" << made << beside;
            QTest::addRow("%s: a classmate's link for the weekday folder, the backup folder his exit's", name)
                << share << "his link for Lunes, his backup folder" << made << beside;
            QTest::addRow("%s: a classmate's private folder for the weekday folder", name)
                << share << "his folder for Lunes" << made << beside;
            QTest::addRow("%s: a classmate's private folder for TMP", name) << share << "his folder for TMP" << made << beside;
            // Where he may rename what others made in the backup folder.
            if (share != 01777)
                QTest::addRow("%s: the weekday folder swapped for a classmate's link while the backup runs", name)
                    << share << "Lunes swapped" << failed << notFound;
            QTest::addRow("%s: the share owner's link for the weekday folder", name)
                << share << "owner's link for Lunes" << made << "";
            QTest::addRow("%s: a classmate's link for TMP", name) << share << "his link for TMP" << made << beside;
            QTest::addRow("%s: the share owner's link for TMP", name) << share << "owner's link for TMP" << made << "";
            QTest::addRow("%s: a classmate's exit killed making the weekday folder", name)
                << share << "killed making Lunes" << made << "";
            QTest::addRow("%s: a weekday folder an older exit left without its mode", name)
                << share << "Lunes without its mode" << made << "";
            QTest::addRow("%s: a teacher's folder wrapped in a classmate's marked folder", name)
                << share << "a wrapped folder" << made << "";
        }
    }
    void whatAnotherAccountPutsThereIsNoBackup()
    {
        QFETCH(int, share);
        QFETCH(QString, act);
        QFETCH(int, state);
        QFETCH(QString, told);
        std::vector<Account> school;
        const auto privateAgain = qScopeGuard([this] { ::chmod(QFile::encodeName(dir_.path()).constData(), 0700); });
        if (const QString why = shareSchool(share, 2, &school); !why.isEmpty())
            QSKIP(qPrintable(why));
        const Account teacher = school[0];
        const Account classmate = school[1];
        const auto own = [](const QString& path, const Account& account) {
            return ::lchown(QFile::encodeName(path).constData(), account.uid, account.gid) == 0;
        };
        const QDate monday = now_.date();
        const QString lunes = QDir(backups_).filePath(QStringLiteral("Lunes"));
        const QString tmp = QDir(backups_).filePath(QStringLiteral("TMP"));
        const QString archive = QDir(lunes).filePath(QStringLiteral("020226.zip"));
        // The teacher's own folder, an empty folder named like a job's and her letter in it,
        // which nobody else may write.
        const QString hers = dir_.filePath(QStringLiteral("maestra"));
        const QString herJobLike = QDir(hers).filePath(QStringLiteral("copia-Ab12Cd"));
        QVERIFY(QDir().mkpath(herJobLike));
        makeFile(QStringLiteral("../maestra/carta.odt"), now_);
        for (const QString& path : {hers, herJobLike, QDir(hers).filePath(QStringLiteral("carta.odt"))})
            QVERIFY(own(path, teacher));
        QVERIFY(::chmod(QFile::encodeName(herJobLike).constData(), 0700) == 0);
        const QStringList herFiles = filesBelow(hers);
        // Each says whether it made what it was asked (checked at each call).
        const auto makeAs = [&](const QString& relative, const QByteArray& content, const Account& account) {
            QFile file(QDir(backups_).filePath(relative));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
                return false;
            file.close();
            return own(file.fileName(), account) && ::chmod(QFile::encodeName(file.fileName()).constData(), 0644) == 0;
        };
        const auto makeFolderAs = [&](const QString& path, mode_t mode, const Account& account) {
            return QDir().mkpath(path) && own(path, account) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
        // A folder of the share's owner's on another disk (a plain folder where none can be
        // mounted here).
        const QString elsewhere = dir_.filePath(QStringLiteral("disco1"));
        OtherDisk disk(elsewhere);
        QVERIFY(QDir().mkpath(elsewhere));
        struct stat shared{};
        QVERIFY(::stat(QFile::encodeName(backups_).constData(), &shared) == 0);
        QVERIFY(::chown(QFile::encodeName(elsewhere).constData(), shared.st_uid, shared.st_gid) == 0);
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), mode_t(share)) == 0);
        QString followed; // where the link the act put in place leads
        QString linked;   // that link
        if (act == QLatin1String("her own archive") || act == QLatin1String("her archive emptied")) {
            const ChildBackup first = backupElsewhere(monday, teacher);
            QVERIFY2(first.state == BackupOutcome::Made, qPrintable(first.box + first.errors));
            // A classmate cannot empty it.
            QProcess empty;
            OtherAccount::RunAs(empty, classmate.uid, classmate.gid, classmate.groups);
            empty.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral(": > \"$1\""),
                                                    QStringLiteral("sh"), archive});
            QVERIFY(empty.waitForFinished(30000));
            QVERIFY(empty.exitCode() != 0);
            QVERIFY(WholeDayBackup(archive));
            // As one was emptied under the modes archives had before.
            if (act == QLatin1String("her archive emptied"))
                QVERIFY(QFile::resize(archive, 0));
        } else if (act.startsWith(QLatin1String("a 7-byte file"))) {
            // The weekday folder made by an exit the week before: the teacher's, or his.
            const bool his = act.endsWith(QLatin1String("his folder"));
            const ChildBackup before = backupElsewhere(monday.addDays(-7), his ? classmate : teacher);
            QVERIFY2(before.state == BackupOutcome::Made, qPrintable(before.box + before.errors));
            QVERIFY(makeAs(QStringLiteral("Lunes/020226.zip"), "1234567", classmate));
        } else if (act == QLatin1String("a link to her letter")) {
            QVERIFY(makeFolderAs(lunes, mode_t(share), teacher));
            QVERIFY(QFile::link(QDir(hers).filePath(QStringLiteral("carta.odt")), archive));
            QVERIFY(own(archive, classmate));
        } else if (act.contains(QLatin1String("link for Lunes")) || act.endsWith(QLatin1String("link for TMP"))) {
            const bool his = act.startsWith(QLatin1String("his"));
            linked = act.contains(QLatin1String("Lunes")) ? lunes : tmp;
            followed = his ? hers : elsewhere;
            QVERIFY(QFile::link(followed, linked));
            if (his)
                QVERIFY(own(linked, classmate));
            // His first exit made the backup folder: it is his.
            if (act.endsWith(QLatin1String("his backup folder"))) {
                QVERIFY(::chown(QFile::encodeName(backups_).constData(), classmate.uid, gid_t(-1)) == 0);
                QVERIFY(::chmod(QFile::encodeName(backups_).constData(), mode_t(share)) == 0);
            }
        } else if (act.startsWith(QLatin1String("his folder for"))) {
            linked = act.endsWith(QLatin1String("Lunes")) ? lunes : tmp;
            QVERIFY(makeFolderAs(linked, 0700, classmate));
        } else if (act == QLatin1String("killed making Lunes")) {
            // What a classmate's exit killed while making the folder leaves: the folder under
            // the name it is made under, private to him.
            QVERIFY(makeFolderAs(QDir(backups_).filePath(QStringLiteral(".Lunes-Zx81Qw")), 0700, classmate));
        } else if (act == QLatin1String("Lunes without its mode")) {
            QVERIFY(makeFolderAs(lunes, 0755, classmate));
            // His next exit puts it right: then the teacher's may write there.
            const ChildBackup his = backupElsewhere(monday.addDays(-7), classmate);
            QVERIFY2(his.state == BackupOutcome::Made, qPrintable(his.box + his.errors));
            QCOMPARE(modeOf(lunes), mode_t(share));
        } else if (act == QLatin1String("a wrapped folder")) {
            // A classmate's folder marked as a killed job's, holding a folder of the teacher's.
            QString jobFolder;
            const std::unique_ptr<QProcess> job = startJob(&jobFolder, classmate);
            QVERIFY(QFileInfo(jobFolder).isDir());
            OwnChild::signal(*job, SIGKILL);
            QVERIFY(job->waitForFinished(30000));
            const QString wrapped = QDir(jobFolder).filePath(QStringLiteral("notas"));
            QVERIFY(QDir().rename(herJobLike, wrapped));
            // The super-user's exit (an administrator's) cleans up: it takes nothing of theirs.
            QCOMPARE(RemoveBackupLeftovers(backups_), QStringList());
            QVERIFY(QFileInfo(wrapped).isDir());
            QVERIFY(QDir().rename(wrapped, herJobLike));
        }

        // His, once the teacher's exit has checked the weekday folder.
        const auto swap = [&] {
            QVERIFY(QDir().rename(lunes, lunes + QStringLiteral(".old")));
            QVERIFY(QFile::link(hers, lunes));
            QVERIFY(own(lunes, classmate));
        };
        if (act == QLatin1String("Lunes swapped"))
            linked = lunes;
        const ChildBackup exit = backupElsewhere(monday, teacher, false,
                                                 act == QLatin1String("Lunes swapped") ? swap : std::function<void()>());
        QVERIFY2(exit.state == state, qPrintable(QStringLiteral("%1: %2 %3").arg(exit.state).arg(exit.box, exit.errors)));
        if (told.isEmpty()) {
            QVERIFY2(exit.box.isEmpty(), qPrintable(exit.box));
        } else {
            const QString place = QDir::toNativeSeparators(linked.isEmpty() ? archive : linked);
            QVERIFY2(exit.box.contains(told.contains(QLatin1String("%1")) ? told.arg(place) : told), qPrintable(exit.box));
        }
        // Nothing of the teacher's is touched, whatever was put in the backup folder.
        QCOMPARE(filesBelow(hers), herFiles);
        QVERIFY(QFileInfo(herJobLike).isDir());
        // Where his thing stands at the weekday folder's name, the archive is in a folder of the
        // weekday's own.
        const bool besideLunes = act.startsWith(QLatin1String("his ")) && act.contains(QLatin1String("for Lunes"));
        const QStringList lunesOwn = FoldersOfWeekday(backups_, QStringLiteral("Lunes")).mid(1);
        QCOMPARE(lunesOwn.size(), besideLunes ? 1 : 0);
        const QString madeAt = besideLunes ? QDir(lunesOwn[0]).filePath(QStringLiteral("020226.zip")) : archive;
        if (state == BackupOutcome::Made) {
            QVERIFY(!QFileInfo(madeAt).isSymLink());
            QVERIFY(WholeDayBackup(madeAt));
            QCOMPARE(modeOf(madeAt), mode_t((share & 0444) | 0200));
            if (act == QLatin1String("owner's link for Lunes"))
                QVERIFY(QFileInfo::exists(QDir(followed).filePath(QStringLiteral("020226.zip"))));
            else
                QCOMPARE(modeOf(QFileInfo(madeAt).path()), mode_t(share));
            // The job worked beside the archive where "TMP" is his: nothing of it is left.
            if (act.startsWith(QLatin1String("his ")) && act.endsWith(QLatin1String("for TMP")))
                QCOMPARE(entriesOf(QFileInfo(madeAt).path()), QStringList{QStringLiteral("020226.zip")});
        }
        if (state == BackupOutcome::AlreadyMade)
            QVERIFY(WholeDayBackup(archive));
        if (besideLunes) {
            // His thing is as he left it; that day's later exit finds the backup made, and next
            // week's makes its own in the same folder, the box naming his thing again.
            QCOMPARE(QFileInfo(lunes).isSymLink(), act.contains(QLatin1String("link")));
            const ChildBackup later = backupElsewhere(monday, teacher);
            QVERIFY2(later.state == BackupOutcome::AlreadyMade && later.box.isEmpty(),
                     qPrintable(QStringLiteral("%1: %2 %3").arg(later.state).arg(later.box, later.errors)));
            const ChildBackup nextWeek = backupElsewhere(monday.addDays(7), teacher);
            QVERIFY2(nextWeek.state == BackupOutcome::Made, qPrintable(nextWeek.box + nextWeek.errors));
            QVERIFY2(nextWeek.box.contains(told.arg(QDir::toNativeSeparators(lunes))), qPrintable(nextWeek.box));
            QCOMPARE(FoldersOfWeekday(backups_, QStringLiteral("Lunes")).mid(1), lunesOwn);
            QVERIFY(WholeDayBackup(QDir(lunesOwn[0]).filePath(QStringLiteral("090226.zip"))));
        }
        if (act == QLatin1String("Lunes swapped")) {
            // Nothing went into the folder held either; the next exit makes the backup beside
            // his link.
            QCOMPARE(entriesOf(lunes + QStringLiteral(".old")), QStringList());
            const ChildBackup next = backupElsewhere(monday, teacher);
            QVERIFY2(next.state == BackupOutcome::Made, qPrintable(next.box + next.errors));
            QVERIFY2(next.box.contains(QStringLiteral("sin usar «%1»").arg(QDir::toNativeSeparators(lunes))),
                     qPrintable(next.box));
            QCOMPARE(filesBelow(hers), herFiles);
        }
    }

    // A job removes only the folder it made, through what it holds of it since: one moved away
    // while it runs, another folder put in its name, the one put there stays whole and the job's
    // own goes wherever it went (or, where the system cannot tell, with the next clean-up).
    // Before, the job's end emptied and removed the folder put in its name.
    void aJobRemovesOnlyTheFolderItMade_data()
    {
        QTest::addColumn<QString>("movedTo"); // below the backup folder
        QTest::newRow("moved within TMP") << "TMP/apartada";
        QTest::newRow("moved out of TMP") << "apartada";
    }
    void aJobRemovesOnlyTheFolderItMade()
    {
        QFETCH(QString, movedTo);
        QVERIFY(QDir().mkpath(backups_));
        const QString teachers = dir_.filePath(QStringLiteral("Documentos/notas"));
        makeFile(QStringLiteral("../Documentos/notas/trimestre.odt"), now_);
        makeFile(QStringLiteral("../Documentos/notas/2026/junio.odt"), now_);
        const QStringList herFiles = filesBelow(teachers);
        const QString moved = QDir(backups_).filePath(movedTo);
        QString jobPath;
        {
            const BackupWorkFolder job(backups_, BackupWorkFolder::DayBackup);
            QVERIFY(job.isValid());
            jobPath = job.path();
            QFile copy(job.filePath(QStringLiteral("020226.mdb")));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.close();
            QVERIFY(QDir().rename(jobPath, moved));
            QVERIFY(QDir().rename(teachers, jobPath));
            QVERIFY(!job.inPlace());
        }
        QCOMPARE(filesBelow(jobPath), herFiles);
        RecordingPresenter boxes;
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).state, BackupOutcome::Made);
        QVERIFY(!QFileInfo::exists(moved));
        QCOMPARE(filesBelow(jobPath), herFiles);
    }

    // A failure in the job's folder is told at that folder and why, the system's words in the
    // log: the folder removed, made read-only or put aside for another during the backup; and a
    // folder that refuses locks (a network folder mounted without them). Nothing of the job's is
    // left for long: the next backup leaves nothing of the program's. Before, the first three
    // were told as the weekday folder missing, the last as an operation that could not be done.
    void aFailureInTheWorkFolderIsToldThere_data()
    {
        QTest::addColumn<QString>("change"); // what happens to the job's folder once the copy is made
        QTest::addColumn<QString>("why");    // %1: the job's folder
        QTest::newRow("removed") << "removed" << QStringLiteral("No se encuentra «%1»: la carpeta no existe");
        QTest::newRow("read-only") << "read-only" << QStringLiteral("No se puede escribir en «%1»");
        QTest::newRow("put aside for a teacher's folder") << "swapped" << QStringLiteral("No se encuentra «%1»");
    }
    void aFailureInTheWorkFolderIsToldThere()
    {
        QFETCH(QString, change);
        QFETCH(QString, why);
        QVERIFY(QDir().mkpath(backups_));
        const QString tmp = QDir(backups_).filePath(QStringLiteral("TMP"));
        const QString teachers = dir_.filePath(QStringLiteral("Documentos/notas"));
        makeFile(QStringLiteral("../Documentos/notas/trimestre.odt"), now_);
        const QStringList herFiles = filesBelow(teachers);
        QProgressBar bar;
        QString jobPath;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        bool skipped = false;
        const auto meanwhile = [&] {
            // Once the job's folder is made, before the database is copied into it.
            if (bar.value() != 2 || !jobPath.isEmpty())
                return false;
            jobPath = QDir(tmp).filePath(entriesOf(tmp).value(0));
            if (change == QLatin1String("removed")) {
                QDir(jobPath).removeRecursively();
            } else if (change == QLatin1String("read-only")) {
                readOnly = std::make_unique<ReadOnlyFolder>(jobPath);
                skipped = !readOnly->effective();
            } else {
                QDir().rename(jobPath, QDir(tmp).filePath(QStringLiteral("apartada")));
                QDir().rename(teachers, jobPath);
            }
            return false;
        };
        RecordingPresenter boxes;
        const BackupOutcome result = Fer_Copia(cliente_, QString(), true, &bar, backups_, now_, meanwhile);
        if (readOnly) {
            // Writable again, as it was made.
            readOnly.reset();
            QVERIFY(::chmod(QFile::encodeName(jobPath).constData(), 0700) == 0);
        }
        if (skipped)
            QSKIP("this system lets the test write into a read-only folder");
        QCOMPARE(result.state, BackupOutcome::Failed);
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.contains(why.arg(QDir::toNativeSeparators(jobPath))), qPrintable(text));
        QVERIFY(stamp().isEmpty());
        if (change == QLatin1String("swapped"))
            QCOMPARE(filesBelow(jobPath), herFiles);
        expectDatabaseUsable();
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).state, BackupOutcome::Made);
        QCOMPARE(entriesOf(tmp).size(), change == QLatin1String("swapped") ? 1 : 0);
        if (change == QLatin1String("swapped"))
            QCOMPARE(filesBelow(jobPath), herFiles);
    }

    void refusedLocksAreToldAsSuch()
    {
        const ChildBackup done = backupElsewhere(now_.date(), std::nullopt, true);
        if (done.state == -2)
            QSKIP(qPrintable(done.box));
        QCOMPARE(done.state, int(BackupOutcome::Failed));
        const QString tmp = QDir::toNativeSeparators(QDir(backups_).filePath(QStringLiteral("TMP")));
        QVERIFY2(done.box.contains(QStringLiteral("«%1» está en un disco o una carpeta compartida que no admite bloqueos "
                                                  "de archivos")
                                       .arg(tmp)),
                 qPrintable(done.box));
        QVERIFY2(done.errors.contains(QStringLiteral("No locks available")), qPrintable(done.errors));
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
    }

    // The clean-up takes a folder only by a mark the program could have made (the folder its
    // maker's alone, the mark its maker's and nobody else's, one name), and also what a job
    // killed while making its folder leaves: nothing, or a mark begun; or a mark a clean-up
    // emptied and then could not remove. Before, a file with the mark's text planted by anyone
    // in a teacher's folder made the clean-up remove it whole, and the last three stayed for good.
    void theCleanUpKnowsTheProgramsMarks_data()
    {
        QTest::addColumn<QString>("folder"); // below the backup folder
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("mark");     // the mark's name in it; empty: none
        QTest::addColumn<int>("markMode");
        QTest::addColumn<QString>("text");     // "whole", "half", "empty"
        QTest::addColumn<QString>("beside");   // another file in the folder, or empty
        QTest::addColumn<QString>("markOwner"); // "folder's", "another", "second name"
        QTest::addColumn<bool>("taken");
        const QString mark = QStringLiteral(".pulsoria-trabajo");
        QTest::newRow("a killed job's folder") << "TMP/copia-Ab12Cd" << 0700 << mark << 0600 << "whole" << "020226.mdb"
                                               << "folder's" << true;
        QTest::newRow("a killed copy's folder in the weekday folder")
            << "Lunes/copia-Ab12Cd" << 0700 << mark << 0600 << "whole" << "020226.zip" << "folder's" << true;
        QTest::newRow("a mark emptied that could not be removed")
            << "TMP/recupera-Zz98yX" << 0700 << mark << 0600 << "empty" << "" << "folder's" << true;
        QTest::newRow("a mark begun, its job killed")
            << "TMP/copia-Ab12Cd" << 0700 << mark << 0600 << "half" << "" << "folder's" << true;
        QTest::newRow("the previous release's mark begun")
            << "TMP/copia-Ab12Cd" << 0700 << ".pulsoria-trabajo.nuevo" << 0600 << "whole" << "" << "folder's" << true;
        QTest::newRow("a job killed before its mark") << "TMP/copia-Ab12Cd" << 0700 << "" << 0 << "" << ""
                                                       << "folder's" << true;
        QTest::newRow("a mark anyone may write, in a teacher's folder")
            << "TMP/notas" << 0777 << mark << 0666 << "whole" << "trimestre.odt" << "folder's" << false;
        QTest::newRow("another's mark in a teacher's folder")
            << "TMP/notas" << 0700 << mark << 0600 << "whole" << "trimestre.odt" << "another" << false;
        QTest::newRow("a mark in a folder others may read")
            << "TMP/copia-Ab12Cd" << 0755 << mark << 0600 << "whole" << "trimestre.odt" << "folder's" << false;
        QTest::newRow("a mark with a second name")
            << "TMP/copia-Ab12Cd" << 0700 << mark << 0600 << "whole" << "trimestre.odt" << "second name" << false;
        QTest::newRow("a mark begun beside a teacher's file")
            << "TMP/copia-Ab12Cd" << 0700 << mark << 0600 << "half" << "trimestre.odt" << "folder's" << false;
        QTest::newRow("a teacher's empty folder") << "TMP/copia-marzo" << 0700 << "" << 0 << "" << "" << "folder's"
                                                  << false;
        QTest::newRow("a teacher's empty folder others may read")
            << "TMP/copia-Ab12Cd" << 0755 << "" << 0 << "" << "" << "folder's" << false;
    }
    void theCleanUpKnowsTheProgramsMarks()
    {
        QFETCH(QString, folder);
        QFETCH(int, folderMode);
        QFETCH(QString, mark);
        QFETCH(int, markMode);
        QFETCH(QString, text);
        QFETCH(QString, beside);
        QFETCH(QString, markOwner);
        QFETCH(bool, taken);
        if (markOwner == QLatin1String("another") && ::geteuid() != 0)
            QSKIP("a mark of another account needs the super-user to make");
        // The mark's text, as a job writes it.
        QByteArray whole;
        {
            const BackupWorkFolder job(dir_.filePath(QStringLiteral("otra")), BackupWorkFolder::DayBackup);
            QFile written(job.filePath(QStringLiteral(".pulsoria-trabajo")));
            QVERIFY(written.open(QIODevice::ReadOnly));
            whole = written.readAll();
        }
        QVERIFY(whole.size() > 10);
        const QString path = QDir(backups_).filePath(folder);
        QVERIFY(QDir().mkpath(path));
        if (!mark.isEmpty()) {
            QFile file(QDir(path).filePath(mark));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text == QLatin1String("whole") ? whole : text == QLatin1String("half") ? whole.left(20) : QByteArray());
            file.close();
            QVERIFY(::chmod(QFile::encodeName(file.fileName()).constData(), mode_t(markMode)) == 0);
            if (markOwner == QLatin1String("another"))
                QVERIFY(::chown(QFile::encodeName(file.fileName()).constData(), 64990, 64990) == 0);
            if (markOwner == QLatin1String("second name"))
                QVERIFY(::link(QFile::encodeName(file.fileName()).constData(),
                               QFile::encodeName(dir_.filePath(QStringLiteral("marca"))).constData()) == 0);
        }
        if (!beside.isEmpty())
            makeFile(QDir(folder).filePath(beside), now_);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(folderMode)) == 0);
        const QStringList before = filesBelow(path);

        const QStringList removed = RemoveBackupLeftovers(backups_);
        QCOMPARE(removed, taken ? QStringList{path} : QStringList());
        QCOMPARE(QFileInfo::exists(path), !taken);
        if (!taken)
            QCOMPARE(filesBelow(path), before);
    }

    // The exits of a class at one moment on a shared file take turns at the day's backup: one
    // copies and packs, the others wait for its archive and find it made. The backup folder never
    // holds more than one job's copy and archive, the day ends with one archive and no box, and
    // so it does on a backup folder with room for one job only. Before, each exit copied and
    // packed its own, all but one thrown away: four at once took about three times one exit's
    // room, and on a folder with little room no archive was left, or exits were told it could
    // not be made beside another's whole archive.
    void exitsAtOnceTakeTurns_data()
    {
        QTest::addColumn<int>("exits");
        QTest::addColumn<bool>("roomForOne"); // the backup folder a disk with room for one job
        QTest::newRow("one exit") << 1 << false;
        QTest::newRow("4 exits at once") << 4 << false;
        QTest::newRow("12 exits at once") << 12 << false;
        QTest::newRow("4 exits at once, room for one job") << 4 << true;
        QTest::newRow("12 exits at once, room for one job") << 12 << true;
    }
    void exitsAtOnceTakeTurns()
    {
        QFETCH(int, exits);
        QFETCH(bool, roomForOne);
        padSchool(4000000);
        const qint64 school = QFileInfo(database_).size();
        // One job's copy and archive, with room to spare for the marks and the engine's journal.
        const qint64 oneJob = 2 * school + 2 * 1024 * 1024;
        // The backup folder on a disk of its own where one can be mounted, whose use is read as it
        // goes; elsewhere the files below it are counted.
        OtherDisk disk(backups_, roomForOne ? oneJob : 64LL * 1024 * 1024);
        if (roomForOne && !disk.mounted())
            QSKIP(qPrintable(disk.why()));
        QVERIFY(QDir().mkpath(backups_));
        const QByteArray folder = QFile::encodeName(backups_);
        const bool mounted = disk.mounted();
        struct statvfs empty{};
        QVERIFY(::statvfs(folder.constData(), &empty) == 0);
        std::atomic<bool> sampling{true};
        std::atomic<qint64> peak{0};
        std::thread sampler([&] {
            while (sampling) {
                qint64 used = 0;
                struct statvfs now{};
                if (mounted && ::statvfs(folder.constData(), &now) == 0) {
                    used = qint64(empty.f_bfree - now.f_bfree) * qint64(now.f_frsize);
                } else {
                    std::error_code error;
                    for (auto it = std::filesystem::recursive_directory_iterator(folder.toStdString(), error);
                         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
                        if (std::error_code e; it->is_regular_file(e))
                            used += qint64(it->file_size(e) == std::uintmax_t(-1) ? 0 : it->file_size(e));
                }
                peak = std::max(peak.load(), used);
                ::usleep(500);
            }
        });
        const std::vector<Account> classmates(size_t(exits), Account{::geteuid(), ::getegid(), {}});
        const std::vector<ChildBackup> done = backupsAtOnce(now_.date(), classmates);
        sampling = false;
        sampler.join();
        int made = 0;
        for (const ChildBackup& exit : done) {
            QVERIFY2(exit.state == BackupOutcome::Made || exit.state == BackupOutcome::AlreadyMade,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(exit.state).arg(exit.box, exit.errors)));
            QVERIFY2(exit.box.isEmpty(), qPrintable(exit.box));
            made += exit.state == BackupOutcome::Made;
        }
        QCOMPARE(made, 1);
        const QString lunes = QDir(backups_).filePath(QStringLiteral("Lunes"));
        QCOMPARE(entriesOf(lunes), QStringList{QStringLiteral("020226.zip")});
        QCOMPARE(entriesOf(QDir(backups_).filePath(QStringLiteral("TMP"))), QStringList());
        QVERIFY(DayBackupMade(cliente_, backups_, now_));
        QVERIFY2(peak <= oneJob, qPrintable(QStringLiteral("%1 bytes at most in the backup folder; one job takes %2")
                                                .arg(peak.load()).arg(oneJob)));
    }

    // Only an archive the school's data records counts as the day's backup made: a file put
    // under its name (a small zip of one entry of the database's name, a whole archive of a
    // changed copy of the school, a bomb that would unpack to far more than its size) is no
    // backup, and the exit makes the day's and puts it in its place, nothing of the bomb
    // inflated. Beside them the honest road: the school's own archive is found made and nothing
    // is done; its own archive cut short is made again. Before, any zip holding an entry of that
    // name counted, and the bomb was inflated to its end before any window showed.
    void onlyTheSchoolsOwnArchiveCountsAsMade_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("state");
        QTest::newRow("the school's own archive") << "own" << int(BackupOutcome::AlreadyMade);
        QTest::newRow("its own archive cut short") << "own, cut short" << int(BackupOutcome::Made);
        QTest::newRow("a small zip of the day's entry") << "small zip" << int(BackupOutcome::Made);
        QTest::newRow("a whole archive of a changed school") << "changed school" << int(BackupOutcome::Made);
        QTest::newRow("a bomb") << "bomb" << int(BackupOutcome::Made);
    }
    void onlyTheSchoolsOwnArchiveCountsAsMade()
    {
        QFETCH(QString, planted);
        QFETCH(int, state);
        RecordingPresenter boxes;
        const QString archive = QDir(backups_).filePath(QStringLiteral("Lunes/020226.zip"));
        if (planted.startsWith(QLatin1String("own"))) {
            QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).state, BackupOutcome::Made);
            if (planted.endsWith(QLatin1String("cut short")))
                QVERIFY(QFile::resize(archive, QFileInfo(archive).size() / 2));
        } else if (planted == QLatin1String("small zip")) {
            QVERIFY(PlantedArchive::make(archive, {{"020226.mdb", "junk"}}));
        } else if (planted == QLatin1String("changed school")) {
            // A copy of the school with a student renamed, backed up by the program elsewhere.
            const QString otherFolder = dir_.filePath(QStringLiteral("otra"));
            QVERIFY(QDir().mkpath(otherFolder));
            const QString other = QDir(otherFolder).filePath(QStringLiteral("Pulsoria.MDB"));
            QVERIFY(QFile::copy(database_, other));
            Cliente changed;
            changed.ObrirBD(other);
            changed.Execute(QStringLiteral("UPDATE ALUMNOS SET Nombre = 'Cambiado'"));
            const BackupOutcome copy = Fer_Copia(changed, QString(), true, nullptr,
                                                 QDir(otherFolder).filePath(QStringLiteral("CopiaSeg")), now_);
            changed.TancarBD();
            QCOMPARE(copy.state, BackupOutcome::Made);
            QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
            QVERIFY(QFile::copy(copy.file, archive));
        } else {
            // The database's own first page, then 32 MB of nothing: some 32 KB packed.
            QVERIFY(PlantedArchive::make(archive, {{"020226.mdb", PlantedArchive::headOf(database_)
                                                                      + QByteArray(32 * 1024 * 1024, '\0')}}));
        }
        const bool own = state == BackupOutcome::AlreadyMade;
        QCOMPARE(DayBackupMade(cliente_, backups_, now_), own);
        const BackupOutcome exit = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_.addSecs(3600));
        QCOMPARE(int(exit.state), state);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(DayBackupMade(cliente_, backups_, now_));
        // What is there now is the school's, whole.
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archive, unpacked.path(), BackupZipLimits);
        const QString copy = unpacked.filePath(QStringLiteral("020226.mdb"));
        QCOMPARE(Cliente::CheckDatabaseFile(copy), 0);
        QCOMPARE(FixtureDatabase::queryRow(copy, QStringLiteral("SELECT COUNT(*) FROM ALUMNOS WHERE Nombre = 'Cambiado'"))
                     .value(0).toInt(), 0);
    }

    // A job that fails finds the day's archive another exit put in place meanwhile: the day's
    // backup is made and nothing is said. Before, it told that the backup could not be made
    // beside that whole archive.
    void aFailedJobFindsTheArchiveMadeMeanwhile()
    {
        RecordingPresenter boxes;
        // The school's own archive of the day, made and set aside.
        const BackupOutcome first = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(first.state, BackupOutcome::Made);
        const QString aside = dir_.filePath(QStringLiteral("aparte.zip"));
        QVERIFY(QFile::rename(first.file, aside));
        const QString tmp = QDir(backups_).filePath(QStringLiteral("TMP"));
        QProgressBar bar;
        bool arrived = false;
        const auto meanwhile = [&] {
            // Once this job's folder is made: the other exit's archive arrives, and this job's
            // folder goes.
            if (bar.value() != 2 || arrived)
                return false;
            arrived = QFile::rename(aside, first.file);
            QDir(QDir(tmp).filePath(entriesOf(tmp).value(0))).removeRecursively();
            return false;
        };
        const BackupOutcome exit = Fer_Copia(cliente_, QString(), true, &bar, backups_, now_.addSecs(60), meanwhile);
        QVERIFY(arrived);
        QCOMPARE(exit.state, BackupOutcome::AlreadyMade);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.shown.value(0).text));
        QVERIFY(DayBackupMade(cliente_, backups_, now_));
        expectDatabaseUsable();
    }

    void backupOfTheDayIsMadeOnceAndStamped()
    {
        RecordingPresenter boxes;
        const BackupOutcome first = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(first.state, BackupOutcome::Made);
        const QString archive = QDir(backups_).filePath(QStringLiteral("Lunes/020226.zip"));
        QCOMPARE(first.file, archive);
        QVERIFY(QFile::exists(archive));
        QVERIFY(!QFile::exists(QDir(backups_).filePath(QStringLiteral("Lunes/020226.mdb"))));
        QCOMPARE(stamp(), QStringLiteral("02/02/26 09:41"));

        // The archive holds a database of this program.
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archive, unpacked.path());
        QCOMPARE(Cliente::CheckDatabaseFile(unpacked.filePath(QStringLiteral("020226.mdb"))), 0);

        // Later the same day: nothing is made, the stamp stays.
        const BackupOutcome second = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_.addSecs(3600));
        QCOMPARE(second.state, BackupOutcome::AlreadyMade);
        QCOMPARE(stamp(), QStringLiteral("02/02/26 09:41"));
        QVERIFY(boxes.shown.isEmpty());
        expectDatabaseUsable();
    }

    // The user leaves without waiting for the backup of the day (its window's Cancel), whenever
    // he does: nothing of it is left below the backup folder, nothing is said or stamped, the
    // database goes on, and the next exit makes the backup. The archive's copy to another disk
    // shows its progress and takes the window's input as it goes: a click there (an event the
    // window handles) stops it midway. Before, that copy handled no event until it ended.
    void aStoppedBackupLeavesNothing_data()
    {
        QTest::addColumn<int>("barAtLeast");
        QTest::addColumn<int>("goOnAnswers");
        QTest::addColumn<int>("stoppedAt"); // where the bar stands once stopped
        QTest::addColumn<bool>("acrossDisks"); // the weekday folder on another disk; stopped by a click
        QTest::newRow("as it starts") << 0 << 0 << 1 << false;
        QTest::newRow("once copied") << 4 << 0 << 4 << false;
        QTest::newRow("while packing") << 4 << 1 << 4 << false;
        QTest::newRow("once packed") << 7 << 0 << 7 << false;
        QTest::newRow("midway through the copy to another disk") << 8 << 0 << 8 << true;
    }
    void aStoppedBackupLeavesNothing()
    {
        QFETCH(int, barAtLeast);
        QFETCH(int, goOnAnswers);
        QFETCH(int, stoppedAt);
        QFETCH(bool, acrossDisks);
        std::optional<OtherDisk> disk;
        const QString otherDay = dir_.filePath(QStringLiteral("disco1/Lunes"));
        if (acrossDisks) {
            disk.emplace(dir_.filePath(QStringLiteral("disco1")));
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
            QVERIFY(QDir().mkpath(otherDay));
            QVERIFY(QDir().mkpath(backups_));
            QVERIFY(QFile::link(otherDay, QDir(backups_).filePath(QStringLiteral("Lunes"))));
            // An archive of several pieces: the copy is stopped between two.
            cliente_.TancarBD();
            FixtureDatabase::queryRow(database_, QStringLiteral("CREATE TABLE relleno (x BLOB)"));
            FixtureDatabase::queryRow(database_, QStringLiteral("INSERT INTO relleno VALUES (randomblob(3500000))"));
            cliente_.ObrirBD(database_);
        }
        RecordingPresenter boxes;
        const QString before = stamp();
        QProgressBar bar;
        int asked = 0;
        bool clicked = false;
        // The click comes as an event once the bar shows the copy under way.
        connect(&bar, &QProgressBar::valueChanged, &bar, [&](int value) {
            if (acrossDisks && value == barAtLeast)
                QTimer::singleShot(0, &bar, [&] { clicked = true; });
        });
        const auto stop = [&] {
            return acrossDisks ? clicked : bar.value() >= barAtLeast && asked++ >= goOnAnswers;
        };
        QCOMPARE(Fer_Copia(cliente_, QString(), true, &bar, backups_, now_, stop).state, BackupOutcome::Stopped);
        QVERIFY(acrossDisks ? clicked : asked > goOnAnswers);
        QCOMPARE(bar.value(), stoppedAt);
        if (acrossDisks)
            QCOMPARE(filesBelow(otherDay), QStringList());
        QDirIterator left(backups_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
        QVERIFY(!QDir(QDir(backups_).filePath(QStringLiteral("TMP"))).exists());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(stamp(), before);
        expectDatabaseUsable();
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).state, BackupOutcome::Made);
    }

    void explicitDestinationAndProgress()
    {
        RecordingPresenter boxes;
        QDir().mkpath(dir_.filePath(QStringLiteral("elegida")));
        const QString target = dir_.filePath(QStringLiteral("elegida/copia.mdb"));
        QProgressBar bar;
        const BackupOutcome result = Fer_Copia(cliente_, target, true, &bar, backups_, now_);
        QCOMPARE(result.state, BackupOutcome::Made);
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("elegida/copia.zip"))));
        QCOMPARE(bar.maximum(), 10);
        QCOMPARE(bar.value(), 10);
        // An explicit destination is always written again.
        QCOMPARE(Fer_Copia(cliente_, target, true, nullptr, backups_, now_).state, BackupOutcome::Made);
    }

    // The day's archive holds the database whole: every row of every table, and a sound file.
    void dayArchiveHoldsTheWholeDatabase()
    {
        RecordingPresenter boxes;
        QProgressBar bar;
        QList<int> values;
        connect(&bar, &QProgressBar::valueChanged, &bar, [&](int v) { values << v; });
        const BackupOutcome result = Fer_Copia(cliente_, QString(), true, &bar, backups_, now_);
        QCOMPARE(result.state, BackupOutcome::Made);
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QVERIFY(values.contains(7));

        QTemporaryDir unpacked;
        ZIP().Descomprimir(result.file, unpacked.path());
        const QStringList entries = QDir(unpacked.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(entries, QStringList{QStringLiteral("020226.mdb")});
        const QString copy = unpacked.filePath(entries.first());
        QCOMPARE(FixtureDatabase::queryRow(copy, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
        const QString tables = QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                              "WHERE type = 'table' ORDER BY name)");
        const QStringList names = FixtureDatabase::queryRow(database_, tables).value(0).toString().split(',');
        QCOMPARE(FixtureDatabase::queryRow(copy, tables).value(0).toString(), names.join(','));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("compare"));
        db.setDatabaseName(database_);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS copy"));
            q.addBindValue(copy);
            QVERIFY(q.exec());
            for (const QString& table : names) {
                // The table names come from the database's own catalogue. CONFIG is stamped
                // after the copy is taken, so only its other columns are alike, and the
                // archive's own print is recorded in DAY_BACKUPS once it is packed.
                if (table == QStringLiteral("CONFIG") || table == QStringLiteral("DAY_BACKUPS"))
                    continue;
                QVERIFY(q.exec(QStringLiteral("SELECT (SELECT count(*) FROM main.\"%1\") - (SELECT count(*) FROM copy.\"%1\"),"
                                              " (SELECT count(*) FROM (SELECT * FROM main.\"%1\" EXCEPT SELECT * FROM copy.\"%1\"))")
                                   .arg(table)));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 0);
                QCOMPARE(q.value(1).toInt(), 0);
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("compare"));
    }

    void uncompressedCopyIsADatabase()
    {
        RecordingPresenter boxes;
        const BackupOutcome result = Fer_Copia(cliente_, QString(), false, nullptr, backups_, now_);
        QCOMPARE(result.state, BackupOutcome::Made);
        QCOMPARE(Cliente::CheckDatabaseFile(result.file), 0);
        expectDatabaseUsable();
    }

    void liveDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        // "hard": the target is made a hard link of the live file; "via": via/ is a link to its
        // folder.
        QTest::addColumn<QString>("reach");
        QTest::newRow("the live file") << "Pulsoria.MDB" << "";
        QTest::newRow("other case") << "PULSORIA.mdb" << "";
        QTest::newRow("another language") << "CATALA.MDB" << "";
        QTest::newRow("a hard link") << "copia.mdb" << "hard";
        QTest::newRow("a hard link in another folder") << "otra/copia.mdb" << "hard";
        QTest::newRow("through a link to its folder") << "via/Pulsoria.MDB" << "via";
        QTest::newRow("another language through a link to its folder") << "via/ENGLISH.MDB" << "via";
    }
    void liveDatabaseIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, reach);
        if (reach == QLatin1String("hard")) {
            QVERIFY(QDir().mkpath(QFileInfo(dir_.filePath(target)).absolutePath()));
            QCOMPARE(::link(QFile::encodeName(database_).constData(), QFile::encodeName(dir_.filePath(target)).constData()), 0);
        } else if (reach == QLatin1String("via")) {
            QVERIFY(QFile::link(dir_.path(), dir_.filePath(QStringLiteral("via"))));
        }
        RecordingPresenter boxes;
        const QByteArray before = [&] {
            QFile f(database_);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const BackupOutcome result = Fer_Copia(cliente_, dir_.filePath(target), false, nullptr, backups_, now_);
        QCOMPARE(result.state, BackupOutcome::Failed);
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].style & vbCritical);
        QFile f(database_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(stamp().isEmpty());
        expectDatabaseUsable();
    }

    // Each place tells its own cause, naming the file or folder, never the engine's words; the
    // database stays open and unchanged, and the date of the last backup stays as it was.
    void failureLeavesTheDatabaseOpenAndSaysSo_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("why");
        QTest::newRow("folder missing") << "nowhere/copia.mdb" << "" << "No se encuentra «";
        QTest::newRow("folder read-only") << "locked/copia.mdb" << "read-only" << "No se puede escribir en «";
        QTest::newRow("disk full") << "full/copia.mdb" << "full" << "No queda espacio en el disco donde está «";
        QTest::newRow("archive name taken by a folder") << "taken/copia.mdb" << "taken/copia.zip" << "«";
    }
    void failureLeavesTheDatabaseOpenAndSaysSo()
    {
        QFETCH(QString, target);
        QFETCH(QString, obstacle);
        QFETCH(QString, why);
        const QString folder = QFileInfo(dir_.filePath(target)).absolutePath();
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::optional<FullDisk> full;
        if (obstacle == QLatin1String("read-only")) {
            QDir().mkpath(folder);
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
            if (!readOnly->effective())
                QSKIP("this system lets the test write into a read-only folder");
        } else if (obstacle == QLatin1String("full")) {
            QDir().mkpath(folder);
        } else if (!obstacle.isEmpty()) {
            QDir().mkpath(dir_.filePath(obstacle));
        }
        QFile f(database_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        RecordingPresenter boxes;
        if (obstacle == QLatin1String("full"))
            full.emplace();
        const BackupOutcome result = Fer_Copia(cliente_, dir_.filePath(target), true, nullptr, backups_, now_);
        full.reset();
        readOnly.reset();
        QCOMPARE(result.state, BackupOutcome::Failed);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("No se ha podido realizar la copia de seguridad «")), qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
        // The file the user asked for, the archive, not the work copy it is packed from.
        const QString archive = QDir::toNativeSeparators(dir_.filePath(target)).replace(QStringLiteral(".mdb"), QStringLiteral(".zip"));
        QVERIFY2(text.startsWith(QStringLiteral("No se ha podido realizar la copia de seguridad «") + archive + QStringLiteral("»")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("copia.mdb")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("SQL")) && !text.contains(QStringLiteral("unable")), qPrintable(text));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Copia de seguridad"));
        QVERIFY(stamp().isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        expectDatabaseUsable();
    }

    // The backup of the day where something on the way of its folders is wrong names that
    // folder and why, not the archive it would have made.
    void theWrongFolderIsNamed_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("place"); // below the backup folder; empty: the backup folder
        QTest::addColumn<QString>("why");   // %1: the place
        const QString notAFolder = QStringLiteral("«%1» es un archivo, y ahí hace falta una carpeta.");
        const QString readOnly = QStringLiteral("No se puede escribir en «%1»: el disco o la carpeta son de solo lectura");
        QTest::newRow("TMP is a file") << "file" << "TMP" << notAFolder;
        QTest::newRow("the weekday folder is a file") << "file" << "Lunes" << notAFolder;
        QTest::newRow("read-only, no weekday folder yet") << "read-only" << "" << readOnly;
        QTest::newRow("read-only, no TMP") << "read-only with weekday" << "" << readOnly;
        QTest::newRow("TMP links to a disk removed") << "dangling" << "TMP"
                                                     << QStringLiteral("No se encuentra «%1»: la carpeta no existe");
    }
    void theWrongFolderIsNamed()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, place);
        QFETCH(QString, why);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        QVERIFY(QDir().mkpath(backups_));
        if (obstacle == QLatin1String("file")) {
            makeFile(place, now_);
        } else if (obstacle == QLatin1String("dangling")) {
            QVERIFY(QFile::link(dir_.filePath(QStringLiteral("retirado/TMP")), QDir(backups_).filePath(place)));
        } else {
            if (obstacle.endsWith(QLatin1String("weekday")))
                QVERIFY(QDir().mkpath(QDir(backups_).filePath(QStringLiteral("Lunes"))));
            readOnly = std::make_unique<ReadOnlyFolder>(backups_);
            if (!readOnly->effective())
                QSKIP("this system lets the test write into a read-only folder");
        }
        RecordingPresenter boxes;
        const BackupOutcome result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        readOnly.reset();
        QCOMPARE(result.state, BackupOutcome::Failed);
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.contains(why.arg(QDir::toNativeSeparators(QDir::cleanPath(QDir(backups_).filePath(place))))),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("No se encuentra «") + QDir::toNativeSeparators(result.file)),
                 qPrintable(text));
        QVERIFY(stamp().isEmpty());
        expectDatabaseUsable();
    }

    // With few descriptors left the backup is refused as this computer's trouble, naming the
    // archive, before anything is begun; the next exit with descriptors makes it.
    void outOfDescriptorsIsToldAsSuch_data()
    {
        QTest::addColumn<int>("left");
        for (const int left : {0, 1, 2, 4, 8, 16})
            QTest::addRow("%d left", left) << left;
    }
    void outOfDescriptorsIsToldAsSuch()
    {
        QFETCH(int, left);
        RecordingPresenter boxes;
        BackupOutcome result;
        {
            const FewDescriptors few(left);
            result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        }
        QCOMPARE(result.state, BackupOutcome::Failed);
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.contains(QStringLiteral("Este ordenador se ha quedado sin recursos (archivos abiertos o memoria) "
                                              "mientras trabajaba con «%1»")
                                   .arg(QDir::toNativeSeparators(result.file))),
                 qPrintable(text));
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
        QVERIFY(stamp().isEmpty());
        expectDatabaseUsable();
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).state, BackupOutcome::Made);
    }

    // A job's thread is not started without the descriptors its start takes: the program is
    // told so, where the toolkit would end it.
    void aThreadIsNotStartedWithoutDescriptors()
    {
        bool ran = false;
        int number = 0;
        try {
            const FewDescriptors few(0);
            RunOffThread([&] { ran = true; });
        } catch (const DatabaseError& error) {
            number = error.Number();
        }
        QVERIFY(!ran);
        QCOMPARE(number, DatabaseError::OutOfResources);
        RunOffThread([&] { ran = true; });
        QVERIFY(ran);
    }

    void emptyConfigGetsNoStamp()
    {
        RecordingPresenter boxes;
        cliente_.Execute(QStringLiteral("DELETE FROM CONFIG"));
        const BackupOutcome result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(result.state, BackupOutcome::Made);
        QCOMPARE(FixtureDatabase::queryRow(database_, QStringLiteral("SELECT COUNT(*) FROM CONFIG")).value(0).toInt(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], JobArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdWorkFolder(QString::fromLocal8Bit(argv[2]));
    }
    if ((argc == 5 || argc == 6) && qstrcmp(argv[1], BackupArgument) == 0) {
        const bool paused = argc == 6 && qstrcmp(argv[5], PausedArgument) == 0;
        // The paused exit's progress bar needs a window system: none is shown.
        if (paused)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        std::unique_ptr<QCoreApplication> app = paused ? std::make_unique<QApplication>(argc, argv)
                                                       : std::make_unique<QCoreApplication>(argc, argv);
        return makeDayBackup(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate),
                             argc == 6 && qstrcmp(argv[5], RefusedLocksArgument) == 0,
                             argc == 6 && qstrcmp(argv[5], AtOnceArgument) == 0, paused);
    }
    QApplication app(argc, argv);
    // Named once and kept before the mount namespace changes: from there the system may name the
    // test by a path of the namespace it started in, which a chroot does not reach.
    QCoreApplication::applicationFilePath();
    // The second disks of the tests that cross disks are mounted there.
    EnterPrivateMounts();
    TestBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_backup.moc"
