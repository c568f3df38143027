#include "core/Backup.h"
#include "core/BackupWorkFolder.h"
#include "core/OffThread.h"
#include "db/DatabaseError.h"
#include "db/Cliente.h"
#include "data/FixtureDatabase.h"
#include "data/FullDisk.h"
#include "data/FewDescriptors.h"
#include "data/ReadOnlyFolder.h"
#include "localisation/RecordingPresenter.h"
#include "core/ZIP.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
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

namespace {

const char* const JobArgument = "--work-folder-job";

// The child: a job of another program holding its work folder below `carpetaCopia`, a copy in
// it, until its standard input closes; the folder's path goes to standard output first.
int holdWorkFolder(const QString& carpetaCopia)
{
    const BackupWorkFolder work(carpetaCopia, BackupWorkFolder::DayBackup);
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

    // Another program's job making the backup of the day now, once its work folder is made.
    std::unique_ptr<QProcess> startJob(QString* folder)
    {
        auto child = std::make_unique<QProcess>();
        child->start(QCoreApplication::applicationFilePath(), {QLatin1String(JobArgument), backups_});
        QByteArray out;
        while (!out.contains('\n') && child->waitForReadyRead(30000))
            out += child->readAllStandardOutput();
        *folder = QFile::decodeName(out.trimmed());
        return child;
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
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).estat, CopiaResultat::Feta);
        const CopiaResultat second = Fer_Copia(catalan, QString(), true, nullptr, backups_, now_.addSecs(60));
        QCOMPARE(second.estat, CopiaResultat::Feta);
        QCOMPARE(second.fitxer, QDir(backups_).filePath(QStringLiteral("Lunes/020226_CATALA.zip")));
        // Each archive holds its own database only.
        QCOMPARE(archiveEntries(QDir(backups_).filePath(QStringLiteral("Lunes/020226.zip"))),
                 QStringList{QStringLiteral("020226.mdb")});
        QCOMPARE(archiveEntries(second.fitxer), QStringList{QStringLiteral("020226_CATALA.mdb")});
        QCOMPARE(QDir(QDir(backups_).filePath(QStringLiteral("Lunes"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("020226.zip"), QStringLiteral("020226_CATALA.zip")}));
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
        // Later the same day neither is made again.
        QCOMPARE(Fer_Copia(catalan, QString(), true, nullptr, backups_, now_.addSecs(3600)).estat,
                 CopiaResultat::JaFeta);
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_.addSecs(3600)).estat,
                 CopiaResultat::JaFeta);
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
                ::kill(pid_t(other->processId()), SIGKILL);
                QVERIFY(other->waitForFinished(30000));
            }
        }

        const CopiaResultat result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QCOMPARE(archiveEntries(result.fitxer), QStringList{QStringLiteral("020226.mdb")});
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
    // finds "TMP" gone under it or its folder removed, and nothing is taken for a leftover.
    // A job that does not make "TMP" again when another's end removed it fails here.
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
                if (!QFileInfo::exists(copy.fileName()))
                    ++failures;
            }
            --working;
        };
        QStringList takenForLeftovers;
        std::thread backup(jobs, BackupWorkFolder::DayBackup);
        std::thread restore(jobs, BackupWorkFolder::Restore);
        while (working > 0)
            takenForLeftovers << NetejarRestesCopia(backups_);
        backup.join();
        restore.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(takenForLeftovers, QStringList());
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
    }

    void backupOfTheDayIsMadeOnceAndStamped()
    {
        RecordingPresenter boxes;
        const CopiaResultat first = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(first.estat, CopiaResultat::Feta);
        const QString archive = QDir(backups_).filePath(QStringLiteral("Lunes/020226.zip"));
        QCOMPARE(first.fitxer, archive);
        QVERIFY(QFile::exists(archive));
        QVERIFY(!QFile::exists(QDir(backups_).filePath(QStringLiteral("Lunes/020226.mdb"))));
        QCOMPARE(stamp(), QStringLiteral("02/02/26 09:41"));

        // The archive holds a database of this program.
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archive, unpacked.path());
        QCOMPARE(Cliente::CheckDatabaseFile(unpacked.filePath(QStringLiteral("020226.mdb"))), 0);

        // Later the same day: nothing is made, the stamp stays.
        const CopiaResultat second = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_.addSecs(3600));
        QCOMPARE(second.estat, CopiaResultat::JaFeta);
        QCOMPARE(stamp(), QStringLiteral("02/02/26 09:41"));
        QVERIFY(boxes.shown.isEmpty());
        expectDatabaseUsable();
    }

    // The user leaves without waiting for the backup of the day (its window's Cancel), whenever
    // he does: nothing of it is left below the backup folder, nothing is said or stamped, the
    // database goes on, and the next exit makes the backup.
    void aStoppedBackupLeavesNothing_data()
    {
        QTest::addColumn<int>("barAtLeast");
        QTest::addColumn<int>("goOnAnswers");
        QTest::addColumn<int>("stoppedAt"); // where the bar stands once stopped
        QTest::newRow("as it starts") << 0 << 0 << 1;
        QTest::newRow("once copied") << 4 << 0 << 4;
        QTest::newRow("while packing") << 4 << 1 << 4;
        QTest::newRow("once packed") << 7 << 0 << 7;
    }
    void aStoppedBackupLeavesNothing()
    {
        QFETCH(int, barAtLeast);
        QFETCH(int, goOnAnswers);
        QFETCH(int, stoppedAt);
        RecordingPresenter boxes;
        const QString before = stamp();
        QProgressBar bar;
        int asked = 0;
        const auto stop = [&] { return bar.value() >= barAtLeast && asked++ >= goOnAnswers; };
        QCOMPARE(Fer_Copia(cliente_, QString(), true, &bar, backups_, now_, stop).estat, CopiaResultat::Aturada);
        QVERIFY(asked > goOnAnswers);
        QCOMPARE(bar.value(), stoppedAt);
        QDirIterator left(backups_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
        QVERIFY(!QDir(QDir(backups_).filePath(QStringLiteral("TMP"))).exists());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(stamp(), before);
        expectDatabaseUsable();
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).estat, CopiaResultat::Feta);
    }

    void explicitDestinationAndProgress()
    {
        RecordingPresenter boxes;
        QDir().mkpath(dir_.filePath(QStringLiteral("elegida")));
        const QString target = dir_.filePath(QStringLiteral("elegida/copia.mdb"));
        QProgressBar bar;
        const CopiaResultat result = Fer_Copia(cliente_, target, true, &bar, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("elegida/copia.zip"))));
        QCOMPARE(bar.maximum(), 10);
        QCOMPARE(bar.value(), 10);
        // An explicit destination is always written again.
        QCOMPARE(Fer_Copia(cliente_, target, true, nullptr, backups_, now_).estat, CopiaResultat::Feta);
    }

    // The day's archive holds the database whole: every row of every table, and a sound file.
    void dayArchiveHoldsTheWholeDatabase()
    {
        RecordingPresenter boxes;
        QProgressBar bar;
        QList<int> values;
        connect(&bar, &QProgressBar::valueChanged, &bar, [&](int v) { values << v; });
        const CopiaResultat result = Fer_Copia(cliente_, QString(), true, &bar, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QVERIFY(values.contains(7));

        QTemporaryDir unpacked;
        ZIP().Descomprimir(result.fitxer, unpacked.path());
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
                // after the copy is taken, so only its other columns are alike.
                if (table == QStringLiteral("CONFIG"))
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
        const CopiaResultat result = Fer_Copia(cliente_, QString(), false, nullptr, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QCOMPARE(Cliente::CheckDatabaseFile(result.fitxer), 0);
        expectDatabaseUsable();
    }

    void liveDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the live file") << "Pulsoria.MDB";
        QTest::newRow("other case") << "PULSORIA.mdb";
        QTest::newRow("another language") << "CATALA.MDB";
    }
    void liveDatabaseIsRefused()
    {
        QFETCH(QString, target);
        RecordingPresenter boxes;
        const QByteArray before = [&] {
            QFile f(database_);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const CopiaResultat result = Fer_Copia(cliente_, dir_.filePath(target), false, nullptr, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Fallida);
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
        const CopiaResultat result = Fer_Copia(cliente_, dir_.filePath(target), true, nullptr, backups_, now_);
        full.reset();
        readOnly.reset();
        QCOMPARE(result.estat, CopiaResultat::Fallida);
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
        const CopiaResultat result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        readOnly.reset();
        QCOMPARE(result.estat, CopiaResultat::Fallida);
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.contains(why.arg(QDir::toNativeSeparators(QDir::cleanPath(QDir(backups_).filePath(place))))),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("No se encuentra «") + QDir::toNativeSeparators(result.fitxer)),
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
        CopiaResultat result;
        {
            const FewDescriptors few(left);
            result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        }
        QCOMPARE(result.estat, CopiaResultat::Fallida);
        QCOMPARE(boxes.shown.size(), 1);
        const QString text = boxes.shown[0].text;
        QVERIFY2(text.contains(QStringLiteral("Este ordenador se ha quedado sin recursos (archivos abiertos o memoria) "
                                              "mientras trabajaba con «%1»")
                                   .arg(QDir::toNativeSeparators(result.fitxer))),
                 qPrintable(text));
        QVERIFY(!QFileInfo::exists(QDir(backups_).filePath(QStringLiteral("TMP"))));
        QVERIFY(stamp().isEmpty());
        expectDatabaseUsable();
        QCOMPARE(Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_).estat, CopiaResultat::Feta);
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
        const CopiaResultat result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QCOMPARE(FixtureDatabase::queryRow(database_, QStringLiteral("SELECT COUNT(*) FROM CONFIG")).value(0).toInt(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], JobArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdWorkFolder(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_backup.moc"
