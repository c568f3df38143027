#include "core/Backup.h"
#include "db/Cliente.h"
#include "data/FixtureDatabase.h"
#include "data/FullDisk.h"
#include "data/ReadOnlyFolder.h"
#include "localisation/RecordingPresenter.h"
#include "core/ZIP.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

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

    void setFolderTime(const QString& relative, const QDateTime& modified)
    {
        const auto since = std::chrono::seconds(modified.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
        std::filesystem::last_write_time(QFile::encodeName(QDir(backups_).filePath(relative)).toStdString(),
                                         std::filesystem::file_time_type::clock::now() + since);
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

    void leftoversOfAKilledBackupAreCleared()
    {
        RecordingPresenter boxes;
        const QDateTime old = now_.addDays(-7);
        // Left by a backup killed a week ago, in the old layout and in the work folder.
        makeFile(QStringLiteral("Lunes/260126.mdb"), old);
        makeFile(QStringLiteral("Lunes/260126.zip"), old);
        makeFile(QStringLiteral("Lunes/260126_CATALA.zip.a1B2c3"), old);
        makeFile(QStringLiteral("Lunes/.pulsoria-Xy12Zz.tmp"), old);
        makeFile(QStringLiteral("TMP/copia-AbC123/260126.mdb"), old);
        setFolderTime(QStringLiteral("TMP/copia-AbC123"), old);
        // Not of the backup's making, or too young to be sure, or the only copy of its day.
        const QStringList kept{QStringLiteral("Lunes/notes.txt"), QStringLiteral("Lunes/copia.mdb"),
                               QStringLiteral("Lunes/190126_CATALA.mdb"), QStringLiteral("Lunes/lista.zip.a1B2c3"),
                               QStringLiteral("Martes/270126.zip")};
        for (const QString& file : kept)
            makeFile(file, old);
        makeFile(QStringLiteral("Lunes/020226_ENGLISH.zip.QwErTy"), now_.addSecs(-60));
        makeFile(QStringLiteral("TMP/copia-Young1/020226_ENGLISH.mdb"), now_.addSecs(-60));

        const CopiaResultat result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QCOMPARE(archiveEntries(result.fitxer), QStringList{QStringLiteral("020226.mdb")});
        for (const QString& gone : {QStringLiteral("Lunes/260126.mdb"), QStringLiteral("Lunes/260126_CATALA.zip.a1B2c3"),
                                    QStringLiteral("Lunes/.pulsoria-Xy12Zz.tmp"), QStringLiteral("TMP/copia-AbC123")})
            QVERIFY2(!QFileInfo::exists(QDir(backups_).filePath(gone)), qPrintable(gone));
        for (const QString& file : kept + QStringList{QStringLiteral("Lunes/260126.zip"),
                                                      QStringLiteral("Lunes/020226_ENGLISH.zip.QwErTy"),
                                                      QStringLiteral("TMP/copia-Young1/020226_ENGLISH.mdb")})
            QVERIFY2(QFileInfo::exists(QDir(backups_).filePath(file)), qPrintable(file));
        QVERIFY(boxes.shown.isEmpty());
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

    void emptyConfigGetsNoStamp()
    {
        RecordingPresenter boxes;
        cliente_.Execute(QStringLiteral("DELETE FROM CONFIG"));
        const CopiaResultat result = Fer_Copia(cliente_, QString(), true, nullptr, backups_, now_);
        QCOMPARE(result.estat, CopiaResultat::Feta);
        QCOMPARE(FixtureDatabase::queryRow(database_, QStringLiteral("SELECT COUNT(*) FROM CONFIG")).value(0).toInt(), 0);
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
