// The backup and restore screens as a teacher uses them, on a fixture database that stays open:
// what they offer, what they refuse, and what the database holds afterwards.
#include "MaintenanceDriver.h"
#include "support/ModalWait.h"
#include "maintenance/BackupChoices.h"
#include "core/Backup.h"
#include "support/PlantedArchive.h"
#include "maintenance/CopiaSeg.h"
#include "maintenance/RecuperarCopia.h"
#include "core/Backup.h"
#include "core/ZIP.h"
#include "db/Transaction.h"
#include "support/FewDescriptors.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "db/FreeSpace.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <QtEndian>

#include <limits>

#include <zip.h>

#include <memory>
#include <optional>

namespace {

const QString Presented = QStringLiteral("Repaso 1");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An archive of named entries, each holding a copy of `database` (or the given bytes).
void makeArchive(const QString& archivePath, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QDir().mkpath(QFileInfo(archivePath).absolutePath());
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    QList<QByteArray> keep;
    for (const auto& [name, bytes] : entries) {
        keep << bytes;
        zip_source_t* source = zip_source_buffer(archive, keep.last().constData(), keep.last().size(), 0);
        QVERIFY(zip_file_add(archive, name.constData(), source, 0) >= 0);
    }
    QVERIFY(zip_close(archive) == 0);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct BackupFixture : ContentFixture
{
    QString backups;

    explicit BackupFixture(int language = 0) : ContentFixture(language)
    {
        backups = dir.filePath(QStringLiteral("CopiaSeg"));
        QDir().mkpath(backups);
        cCarpetaCopia = backups;
        cTituloPrograma = QStringLiteral("Pulsoria");
    }

    // A copy of the database as it stands now.
    QString snapshot(const QString& name)
    {
        const QString path = dir.filePath(name);
        cliente.CompactarBD(path);
        return path;
    }

    QString comment() { return rows(QStringLiteral("SELECT Comentario FROM EJERCICIOS WHERE Curso=5")); }

    // Every message shown, whole, joined by "|".
    QString shownWhole() const
    {
        QStringList out;
        for (const auto& m : messages.shown)
            out << m.text;
        return out.join(QLatin1Char('|'));
    }

    // The restore screen with this file, both questions answered; the texts shown.
    QString restore(const QString& file, bool* closed = nullptr, const QList<int>& answers = {vbYes, vbYes},
                    const std::function<void(RecuperarCopia&)>& prepare = {})
    {
        messages.answers = answers;
        RecuperarCopia screen;
        if (prepare)
            prepare(screen);
        bool stayed = false;
        whenModalShown([&] {
            screen.txtFichero->setText(file);
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
            stayed = screen.isVisible();
            if (stayed)
                screen.close();
        });
        screen.Activar();
        if (closed)
            *closed = !stayed;
        return shown();
    }
};

// Sets the unpacked size an archive's headers declare for its first entry (local header and
// central directory alike, so the archive stays consistent).
void declareSize(const QString& archivePath, quint32 size)
{
    QByteArray bytes = bytesOf(archivePath);
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(local >= 0 && central > local);
    qToLittleEndian(size, bytes.data() + local + 22);
    qToLittleEndian(size, bytes.data() + central + 24);
    writeFile(archivePath, bytes);
}

// A copy with one page of a table overwritten, as a failing disk leaves it.
void damagePage(const QString& path)
{
    const int page = FixtureDatabase::queryRow(path, QStringLiteral("SELECT rootpage FROM sqlite_master "
                                                                   "WHERE name='EJERCICIOS'"))
                         .value(0)
                         .toInt();
    const int pageSize = FixtureDatabase::queryRow(path, QStringLiteral("PRAGMA page_size")).value(0).toInt();
    QByteArray bytes = bytesOf(path);
    QVERIFY(page > 1 && qsizetype(page) * pageSize <= bytes.size());
    for (int i = 8; i < pageSize; ++i)
        bytes[qsizetype(page - 1) * pageSize + i] = char(0xA5);
    writeFile(path, bytes);
}

// Letter rows enough for a database of a few megabytes.
void fillLetters(BackupFixture& db, int rows)
{
    db.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                           "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %1) "
                           "SELECT 1, 9, n / 1000, n % 1000, 'a', n FROM r")
                .arg(rows));
}

// The bytes of every file in a folder and below (links not followed): what a disk holding only
// it would have used.
qint64 bytesUnder(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// A disk of `room` free bytes holding the test's folder: what the program's room checks see.
struct SmallDisk
{
    static inline QString folder;
    static inline qint64 used = 0;
    static inline qint64 room = 0;
    static qint64 freeBytes(const QString&) { return std::max<qint64>(room - (bytesUnder(folder) - used), 0); }
};

} // namespace

class TestBackupScreens : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void backupNames_data();
    void backupNames();
    void lastBackupAndTree_data();
    void lastBackupAndTree();
    void clickingADayOffersItsNewestBackup();
    void theOfferIsTheNewestWholeArchive_data();
    void theOfferIsTheNewestWholeArchive();
    void theOfferIsTheSchoolsOwnArchive_data();
    void theOfferIsTheSchoolsOwnArchive();
    void weekdayOfferIsTheDatabasesOwn_data();
    void weekdayOfferIsTheDatabasesOwn();
    void restoreOnlyAWholeCopyOfThisDatabase_data();
    void restoreOnlyAWholeCopyOfThisDatabase();
    void restoreRefusals_data();
    void restoreRefusals();
    void aDamagedBackupIsToldInEnglish();
    void restoreFailuresAreToldByTheirPlace_data();
    void restoreFailuresAreToldByTheirPlace();
    void restoreWithoutDescriptorsIsRefused_data();
    void restoreWithoutDescriptorsIsRefused();
    void archiveNamedAsItsDatabase();
    void busyDatabaseIsLeftAlone();
    void fileBoxSelectsAllAndEnterMovesOn();
    void restoreKeepsTheWindowAlive();
    void restoreNeedsTheDatabaseOnceAndItsJournal_data();
    void restoreNeedsTheDatabaseOnceAndItsJournal();
    void restoreKeepsToAFolderOfItsOwn_data();
    void restoreKeepsToAFolderOfItsOwn();
    void aBackupOnAReadOnlyDiskIsRestored_data();
    void aBackupOnAReadOnlyDiskIsRestored();
    void theWeekdaysOwnFolderIsOffered();
};

// Backup, a change, restore: the row is back, the database open, a second workstation sees it.
void TestBackupScreens::roundTrip()
{
    BackupFixture db;
    // Into a folder of its own whatever day the test runs (the screen only makes today's).
    const QString archive = QDir(db.backups).filePath(QStringLiteral("Lunes/131025.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
    {
        CopiaSeg screen;
        bool stayed = false;
        whenModalShown([&] {
            screen.txtFichero->setText(archive);
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
            stayed = screen.isVisible();
            if (stayed)
                screen.close();
        });
        screen.Activar();
        QVERIFY(!stayed);
    }
    QVERIFY(QFile::exists(archive));
    QCOMPARE(db.shown(), QString());
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    Cliente second;
    second.ObrirBD(db.path);
    Recordset before = second.ObrirRecordset(QStringLiteral("SELECT Comentario FROM EJERCICIOS WHERE Curso=5"));
    QCOMPARE(before.Fields(0).toString(), QStringLiteral("cambiado"));

    bool closed = false;
    QCOMPARE(db.restore(archive, &closed).count(QLatin1Char('|')), 1); // the two questions only
    QVERIFY(closed);
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(db.comment(), Presented);
    Recordset after = second.ObrirRecordset(QStringLiteral("SELECT Comentario FROM EJERCICIOS WHERE Curso=5"));
    QCOMPARE(after.Fields(0).toString(), Presented);
    QVERIFY(!QFileInfo::exists(QDir(db.backups).filePath(QStringLiteral("TMP"))));
}

void TestBackupScreens::backupNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("closed");
    QTest::newRow("a dotted folder") << "x.d/copia" << "x.d/copia.zip" << true;
    QTest::newRow("mdb becomes zip") << "y/copia.mdb" << "y/copia.zip" << true;
    QTest::newRow("named as the live database") << "Pulsoria.MDB" << "" << false;
}

void TestBackupScreens::backupNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, closed);
    BackupFixture db;
    if (!typed.startsWith(QStringLiteral("Pulsoria")))
        QDir().mkpath(QFileInfo(db.dir.filePath(typed)).absolutePath());
    CopiaSeg screen;
    bool stayed = false;
    whenModalShown([&] {
        screen.txtFichero->setText(db.dir.filePath(typed));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        stayed = screen.isVisible();
        screen.close();
    });
    screen.Activar();
    QCOMPARE(!stayed, closed);
    if (closed) {
        QVERIFY(QFile::exists(db.dir.filePath(written)));
        QCOMPARE(db.shown(), QString());
    } else {
        QVERIFY(db.shown().startsWith(QStringLiteral("No se ha podido realizar la copia de seguridad")));
    }
    QVERIFY(db.cliente.IsOpen());
}

void TestBackupScreens::lastBackupAndTree_data()
{
    QTest::addColumn<QString>("copia");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QString>("offered");
    QTest::newRow("a Monday") << "13/10/25 10:00" << "Lunes, 13/10/25 10:00" << 0 << "Lunes/131025.zip";
    QTest::newRow("a Saturday") << "18/10/25 09:30" << QString::fromUtf8("Sábado, 18/10/25 09:30") << 5
                                << "Sabado/";
    QTest::newRow("a Wednesday") << "15/10/25 09:30" << "Miercoles, 15/10/25 09:30" << 2 << "Miercoles/";
    QTest::newRow("none") << "" << "" << -1 << "";
}

void TestBackupScreens::lastBackupAndTree()
{
    QFETCH(QString, copia);
    QFETCH(int, ticked);
    QFETCH(QString, offered);
    BackupFixture db;
    db.exec(QStringLiteral("UPDATE CONFIG SET copia=?"), {copia.isEmpty() ? QVariant() : QVariant(copia)});
    writeFile(QDir(db.backups).filePath(QStringLiteral("Lunes/131025.zip")), "x");
    RecuperarCopia screen;
    whenModalShown([&] {
        QTEST(screen.txtCopia->text(), "shown");
        QCOMPARE(screen.oTree->topLevelItemCount(), 7);
        QCOMPARE(screen.oTree->topLevelItem(2)->text(0), QString::fromUtf8("Miércoloes"));
        QCOMPARE(screen.oTree->topLevelItem(6)->data(0, Qt::UserRole).toString(), QStringLiteral("1"));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(screen.oTree->topLevelItem(i)->checkState(0) == Qt::Checked, i == ticked);
        QCOMPARE(screen.txtFichero->text(),
                 offered.isEmpty() ? QString() : QDir(db.backups).filePath(offered));
        screen.close();
    });
    screen.Activar();
}

// Three weeks of Monday backups, and an uncompressed one: the newest archive by its name.
void TestBackupScreens::clickingADayOffersItsNewestBackup()
{
    BackupFixture db;
    for (const char* name : {"Lunes/291025.ZIP", "Lunes/061025.zip", "Lunes/131025.zip", "Lunes/031125.mdb",
                             "Lunes/otra.zip", "Martes/141025.mdb", "Martes/071025.MDB"})
        writeFile(QDir(db.backups).filePath(QString::fromLatin1(name)), "x");
    QCOMPARE(BackupChoices::COPIA_SEGURETAT(2, db.backups, db.path), QDir(db.backups).filePath(QStringLiteral("Lunes/291025.ZIP")));
    QCOMPARE(BackupChoices::COPIA_SEGURETAT(3, db.backups, db.path), QDir(db.backups).filePath(QStringLiteral("Martes/141025.mdb")));
    QCOMPARE(BackupChoices::COPIA_SEGURETAT(1, db.backups, db.path), QDir(db.backups).filePath(QStringLiteral("Domingo/")));

    RecuperarCopia screen;
    whenModalShown([&] {
        QTreeWidgetItem* tuesday = screen.oTree->topLevelItem(1);
        tuesday->setCheckState(0, Qt::Checked);
        QCOMPARE(screen.txtFichero->text(), QDir(db.backups).filePath(QStringLiteral("Martes/141025.mdb")));
        // Unticking it by hand ticks it again: one weekday is always chosen.
        tuesday->setCheckState(0, Qt::Unchecked);
        QCOMPARE(tuesday->checkState(0), Qt::Checked);
        screen.close();
    });
    screen.Activar();
}

void TestBackupScreens::restoreRefusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip or mdb") << "a.txt" << QString::fromUtf8("Para poder restaurar la copia de seguridad, la extensión");
    QTest::newRow("a missing file") << "falta.zip" << "El archivo entrado no es valido o no existe";
    QTest::newRow("the live database") << "Pulsoria.MDB" << QString::fromUtf8("El archivo indicado es la base de datos que el programa está usando.");
    QTest::newRow("a text file named mdb") << "texto.mdb" << "está dañado o no es un archivo de este programa";
    QTest::newRow("another program's database") << "otro.mdb" << "está dañado o no es un archivo de este programa";
    QTest::newRow("an archive with two databases") << "dos.zip"
        << "contiene varias bases de datos (a.mdb, b.mdb) y no se sabe cuál recuperar";
    QTest::newRow("an archive without a database") << "nada.zip" << "no contiene ninguna base de datos";
    QTest::newRow("an archive reaching out of its folder") << "fuera.zip"
                                                           << "está dañado o no es un archivo de este programa";
    QTest::newRow("not an archive") << "roto.zip" << "está dañado o no es un archivo de este programa";
    QTest::newRow("first question answered No") << "bien.zip" << QString::fromUtf8("¿ Está seguro de recuperar");
}

// The weekday's offer is its newest whole archive: a newer file of the day's name that is no
// whole archive (7 bytes, a link, an archive emptied or cut short) is passed over and named as
// damaged on the screen. Beside it, a newest archive that is whole is offered with nothing said.
// Before, the newest name was offered whatever the file held.
void TestBackupScreens::theOfferIsTheNewestWholeArchive_data()
{
    QTest::addColumn<QString>("newest"); // what the newest name (Lunes/101125.zip) holds
    QTest::addColumn<bool>("passedOver");
    QTest::newRow("a whole archive") << "whole" << false;
    QTest::newRow("seven bytes") << "seven bytes" << true;
    QTest::newRow("a link to a whole archive") << "link" << true;
    QTest::newRow("an archive emptied") << "emptied" << true;
    QTest::newRow("an archive cut short") << "cut" << true;
}

void TestBackupScreens::theOfferIsTheNewestWholeArchive()
{
    QFETCH(QString, newest);
    QFETCH(bool, passedOver);
    BackupFixture db;
    // A database of the program's: its header, then bytes that pack to about their size.
    QByteArray data = PlantedArchive::headOf(db.path);
    QRandomGenerator bytes(139);
    for (int i = 0; i < 50000; ++i)
        data += QByteArray::number(bytes.generate(), 36);
    const QString older = QDir(db.backups).filePath(QStringLiteral("Lunes/031125.zip"));
    const QString newer = QDir(db.backups).filePath(QStringLiteral("Lunes/101125.zip"));
    makeArchive(older, {{"031125.mdb", data}});
    writeFile(QDir(db.backups).filePath(QStringLiteral("Lunes/271025.zip")), "x");
    if (newest == QLatin1String("seven bytes")) {
        writeFile(newer, "1234567");
    } else if (newest == QLatin1String("link")) {
        const QString elsewhere = db.dir.filePath(QStringLiteral("otra/101125.zip"));
        makeArchive(elsewhere, {{"101125.mdb", data}});
        QVERIFY(QFile::link(elsewhere, newer));
    } else {
        makeArchive(newer, {{"101125.mdb", data}});
        QFile file(newer);
        if (newest == QLatin1String("emptied"))
            QVERIFY(file.resize(0));
        if (newest == QLatin1String("cut"))
            QVERIFY(file.resize(file.size() / 2));
    }
    const QString offered = passedOver ? older : newer;
    QCOMPARE(BackupChoices::COPIA_SEGURETAT(2, db.backups, db.path), offered);
    RecuperarCopia screen;
    whenModalShown([&] {
        // Tuesday, then Monday: Monday chosen whatever the last backup's stamp ticked first.
        screen.oTree->topLevelItem(1)->setCheckState(0, Qt::Checked);
        screen.oTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(screen.txtFichero->text(), offered);
        QCOMPARE(screen.lblDamaged->isVisibleTo(&screen), passedOver);
        if (passedOver)
            QVERIFY2(screen.lblDamaged->text().contains(QStringLiteral("«%1» está dañado").arg(QDir::toNativeSeparators(newer))),
                     qPrintable(screen.lblDamaged->text()));
        screen.close();
    });
    screen.Activar();
}

// Where the school's data records its archives, the weekday's offer is the newest one the records
// describe: a whole archive of a changed copy of the school, a small zip of the day's entry, a
// bomb and the school's own archive cut short, each under a newer date, are passed over and
// named; a changed school's archive dated after today is neither offered nor named. Beside them
// the school's own newer archive is offered with nothing said. Before, the newest whole archive
// by its name was offered and restored, a later date winning over the teacher's own.
void TestBackupScreens::theOfferIsTheSchoolsOwnArchive_data()
{
    QTest::addColumn<QString>("planted"); // beside the school's own archive of the Monday before
    QTest::addColumn<bool>("offered");    // the planted file is offered
    QTest::addColumn<bool>("named");      // the planted file is named as passed over
    QTest::newRow("its own newer archive") << "own" << true << false;
    QTest::newRow("its own newer archive cut short") << "own, cut short" << false << true;
    QTest::newRow("a changed school's archive") << "changed school" << false << true;
    QTest::newRow("a small zip of the day's entry") << "small zip" << false << true;
    QTest::newRow("a bomb") << "bomb" << false << true;
    QTest::newRow("a changed school's archive dated after today") << "changed school, later" << false << false;
}

void TestBackupScreens::theOfferIsTheSchoolsOwnArchive()
{
    QFETCH(QString, planted);
    QFETCH(bool, offered);
    QFETCH(bool, named);
    BackupFixture db;
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const auto archiveOf = [&](const QDate& date) {
        return QDir(db.backups).filePath(QStringLiteral("Lunes/%1.zip").arg(date.toString(QStringLiteral("ddMMyy"))));
    };
    const auto backupOn = [&](const QDate& date) {
        const BackupOutcome made = Fer_Copia(db.cliente, QString(), true, nullptr, db.backups, QDateTime(date, QTime(13, 0)));
        QCOMPARE(made.state, BackupOutcome::Made);
        QCOMPARE(made.file, archiveOf(date));
    };
    const QString own = archiveOf(monday.addDays(-7));
    backupOn(monday.addDays(-7));
    QString plantedFile = archiveOf(planted.endsWith(QLatin1String("later")) ? monday.addDays(7) : monday);
    const QString entry = QFileInfo(plantedFile).completeBaseName() + QStringLiteral(".mdb");
    if (planted.startsWith(QLatin1String("own"))) {
        backupOn(monday);
        if (planted.endsWith(QLatin1String("cut short")))
            QVERIFY(QFile::resize(plantedFile, QFileInfo(plantedFile).size() / 2));
    } else if (planted.startsWith(QLatin1String("changed school"))) {
        // The school's own archive of this Monday, a student renamed in it and packed again.
        backupOn(monday);
        QTemporaryDir unpacked;
        ZIP().Descomprimir(archiveOf(monday), unpacked.path(), BackupZipLimits);
        const QString copy = unpacked.filePath(QFileInfo(archiveOf(monday)).completeBaseName() + QStringLiteral(".mdb"));
        {
            QSqlDatabase changed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("changed"));
            changed.setDatabaseName(copy);
            QVERIFY(changed.open());
            QVERIFY(QSqlQuery(changed).exec(QStringLiteral("UPDATE ALUMNOS SET Nombre = 'Cambiado'")));
            changed.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("changed"));
        QVERIFY(QFile::remove(archiveOf(monday)));
        QVERIFY(PlantedArchive::make(plantedFile, {{entry.toUtf8(), bytesOf(copy)}}));
    } else if (planted == QLatin1String("small zip")) {
        QVERIFY(PlantedArchive::make(plantedFile, {{entry.toUtf8(), "junk"}}));
    } else {
        QVERIFY(PlantedArchive::make(plantedFile, {{entry.toUtf8(), PlantedArchive::headOf(db.path)
                                                                         + QByteArray(32 * 1024 * 1024, '\0')}}));
    }
    RecuperarCopia screen;
    whenModalShown([&] {
        screen.oTree->topLevelItem(1)->setCheckState(0, Qt::Checked);
        screen.oTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(screen.txtFichero->text(), offered ? plantedFile : own);
        QCOMPARE(screen.lblDamaged->isVisibleTo(&screen), named);
        if (named)
            QVERIFY2(screen.lblDamaged->text().contains(QStringLiteral("«%1» está dañado").arg(QDir::toNativeSeparators(plantedFile))),
                     qPrintable(screen.lblDamaged->text()));
        screen.close();
    });
    screen.Activar();
}

// One folder of Monday backups of several weeks and databases: each database is offered its own
// newest archive (else its newest uncompressed copy), never another's.
void TestBackupScreens::weekdayOfferIsTheDatabasesOwn_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("offered");
    QTest::newRow("Pulsoria.MDB") << "Pulsoria.MDB" << "Lunes/101125.zip";
    QTest::newRow("CATALA.MDB") << "CATALA.MDB" << "Lunes/031125_catala.ZIP";
    QTest::newRow("ENGLISH.MDB: only a copy") << "ENGLISH.MDB" << "Lunes/171125_ENGLISH.mdb";
    QTest::newRow("a database without backups") << "KX-1.MDB" << "Lunes/";
}

void TestBackupScreens::weekdayOfferIsTheDatabasesOwn()
{
    QFETCH(QString, database);
    QFETCH(QString, offered);
    BackupFixture db;
    for (const char* name : {"Lunes/131025.zip", "Lunes/101125.zip", "Lunes/271025.zip", "Lunes/171125.mdb",
                             "Lunes/131025_CATALA.zip", "Lunes/031125_catala.ZIP", "Lunes/201025_CATALA.zip",
                             "Lunes/171125_CATALA.mdb", "Lunes/171125_ENGLISH.mdb", "Lunes/241225_otra.zip",
                             "Lunes/otra.zip", "Lunes/991325.zip"})
        writeFile(QDir(db.backups).filePath(QString::fromLatin1(name)), "x");
    QCOMPARE(BackupChoices::COPIA_SEGURETAT(2, db.backups, db.dir.filePath(database)),
             QDir(db.backups).filePath(offered));
}

// What the restore takes in and what it refuses, checked before any page of the database is
// written: refused, the database keeps its rows and its integrity, and nothing of the copy is
// left behind.
void TestBackupScreens::restoreOnlyAWholeCopyOfThisDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("answer");   // to the question about an unmarked copy, 0: none asked
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("restored");
    QTest::newRow("a sound copy") << "sound" << "131025.zip" << 0 << "" << true;
    QTest::newRow("one damaged page") << "damaged" << "131025.mdb" << 0 << "La copia de seguridad «%1» está dañada" << false;
    QTest::newRow("another language's day backup") << "catalan" << "131025_CATALA.zip" << 0
                                                    << "La copia de seguridad «%1» es de otra base de datos (CATALA.MDB)" << false;
    QTest::newRow("another language's copy under a plain name") << "catalan" << "copia.mdb" << 0
        << "La copia de seguridad «%1» es de otra base de datos (CATALA.MDB)" << false;
    QTest::newRow("an unmarked day backup goes by its name") << "unmarked" << "131025.mdb" << 0 << "" << true;
    QTest::newRow("an unmarked day backup of another language") << "unmarked" << "131025_CATALA.mdb" << 0
        << "La copia de seguridad «%1» es de otra base de datos (CATALA.MDB)" << false;
    QTest::newRow("an unmarked plain copy, No") << "unmarked" << "copia.mdb" << int(vbNo)
                                                 << "No se puede saber si la copia de seguridad «%1»" << false;
    QTest::newRow("an unmarked plain copy, Yes") << "unmarked" << "copia.mdb" << int(vbYes)
                                                  << "No se puede saber si la copia de seguridad «%1»" << true;
    QTest::newRow("an archive over the cap") << "cap" << "131025.zip" << 0
        << "La copia de seguridad «%1» contiene más datos de los que puede tener una copia" << false;
    // Refused for its size, so not called damaged.
    QTest::newRow("an archive growing past its ratio") << "ratio" << "131025.zip" << 0
        << "La copia de seguridad «%1» contiene más datos de los que puede tener una copia" << false;
    QTest::newRow("an archive under-declaring its member") << "underDeclared" << "131025.zip" << 0
                                                            << "La copia de seguridad «%1» está dañada" << false;
    // Each naming the disk that lacks the room: the work folder's, the database's.
    QTest::newRow("no room to unpack") << "noRoom" << "131025.zip" << 0
        << "No se ha podido recuperar la copia de seguridad «%1»; los datos del programa siguen como estaban.\r\r"
           "No queda espacio en el disco donde está «%2»" << false;
    QTest::newRow("no room in the database's disk") << "noRoomToRestore" << "131025.zip" << 0
        << "No se ha podido recuperar la copia de seguridad «%1»; los datos del programa siguen como estaban.\r\r"
           "No queda espacio en el disco donde está «%2»" << false;
}

void TestBackupScreens::restoreOnlyAWholeCopyOfThisDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, restored);
    // The copy's checks are the same on a server, but this fixture damages and marks files.
    if (!FixtureDatabase::testServer().isEmpty())
        QSKIP("The restore's checks of a copy are tested on files.");
    BackupFixture db;
    const QString copy = db.snapshot(QStringLiteral("saved.tmp"));
    if (kind == QStringLiteral("catalan"))
        FixtureDatabase::queryRow(copy, QStringLiteral("UPDATE MARCA_IDIOMA SET Nom_MDB='CATALA.MDB'"));
    else if (kind == QStringLiteral("unmarked"))
        FixtureDatabase::queryRow(copy, QStringLiteral("DROP TABLE MARCA_IDIOMA"));
    else if (kind == QStringLiteral("damaged"))
        damagePage(copy);
    const QString path = db.dir.filePath(QStringLiteral("copias/") + file);
    if (file.endsWith(QStringLiteral(".zip"))) {
        makeArchive(path, {{QFileInfo(file).completeBaseName().toUtf8() + ".mdb", bytesOf(copy)}});
        if (kind == QStringLiteral("underDeclared"))
            declareSize(path, 4096);
    } else {
        writeFile(path, bytesOf(copy));
    }
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    const int results = db.cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).Fields(0).toInt();

    bool closed = false;
    QList<int> answers{vbYes, vbYes};
    if (answer != 0)
        answers << answer;
    db.restore(path, &closed, answers, [&](RecuperarCopia& screen) {
        if (kind == QStringLiteral("cap"))
            screen.archiveLimits.total = 100'000;
        else if (kind == QStringLiteral("ratio"))
            screen.archiveLimits.ratio = 1;
        else if (kind == QStringLiteral("noRoom"))
            screen.archiveLimits.reserve = std::numeric_limits<qint64>::max() / 2;
        else if (kind == QStringLiteral("noRoomToRestore"))
            screen.diskReserve = std::numeric_limits<qint64>::max() / 2;
    });
    QCOMPARE(closed, restored);
    const auto& shown = db.messages.shown;
    QCOMPARE(shown.size(), message.isEmpty() ? 2 : 3);
    if (!message.isEmpty()) {
        // %2: the place whose disk lacks the room.
        QString expected = message.arg(QDir::toNativeSeparators(path));
        if (expected.contains(QStringLiteral("%2")))
            expected = expected.arg(QDir::toNativeSeparators(kind == QStringLiteral("noRoom") ? QDir(db.backups).filePath(QStringLiteral("TMP")) : db.path));
        QVERIFY2(shown[2].text.startsWith(expected), qPrintable(shown[2].text));
    }
    if (answer != 0)
        QCOMPARE(shown[2].style, vbYesNo + vbQuestion + vbDefaultButton2);
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(db.comment(), restored ? Presented : QStringLiteral("cambiado"));
    QCOMPARE(db.cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM")).Fields(0).toInt(), results);
    QCOMPARE(FixtureDatabase::queryRow(db.path, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
             QStringLiteral("ok"));
    QCOMPARE(db.cliente.DatabaseLanguageMark(), QStringLiteral("Pulsoria.MDB"));
    QCOMPARE(Cliente::LanguageMarkOfFile(db.path), QStringLiteral("Pulsoria.MDB"));
    QVERIFY(!QFileInfo::exists(QDir(db.backups).filePath(QStringLiteral("TMP"))));
}

// Refused before or during the restore: the database open and unchanged, the screen still open.
void TestBackupScreens::restoreRefusals()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    BackupFixture db;
    const QByteArray ours = bytesOf(db.snapshot(QStringLiteral("ours.tmp")));
    writeFile(db.dir.filePath(QStringLiteral("a.txt")), "x");
    writeFile(db.dir.filePath(QStringLiteral("texto.mdb")), "texto");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(db.dir.filePath(QStringLiteral("otro.mdb")));
        QVERIFY(other.open());
        QSqlQuery(other).exec(QStringLiteral("CREATE TABLE CONFIG (x)"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    makeArchive(db.dir.filePath(QStringLiteral("dos.zip")), {{"a.mdb", ours}, {"b.mdb", ours}});
    makeArchive(db.dir.filePath(QStringLiteral("nada.zip")), {{"leeme.txt", "x"}});
    makeArchive(db.dir.filePath(QStringLiteral("fuera.zip")), {{"../x.mdb", ours}});
    makeArchive(db.dir.filePath(QStringLiteral("bien.zip")), {{"bien.mdb", ours}});
    writeFile(db.dir.filePath(QStringLiteral("roto.zip")), "no es un zip");
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));

    bool closed = true;
    const QList<int> answers = file == QStringLiteral("bien.zip") ? QList<int>{vbNo} : QList<int>{vbYes, vbYes};
    db.restore(db.dir.filePath(file), &closed, answers);
    const QString shown = db.shownWhole();
    QVERIFY(!closed);
    QVERIFY2(shown.contains(message), qPrintable(shown));
    // Never the work copy's name nor the libraries' words.
    QVERIFY2(!shown.contains(QStringLiteral("recupera.")) && !shown.contains(QStringLiteral("zip archive")), qPrintable(shown));
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(db.comment(), QStringLiteral("cambiado"));
}

void TestBackupScreens::restoreFailuresAreToldByTheirPlace_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("why");
    QTest::newRow("backup's folder gone") << "missing" << "El archivo entrado no es valido o no existe";
    // The backup folder alone read-only is no failure (aBackupOnAReadOnlyDiskIsRestored).
    QTest::newRow("work folders read-only") << "read-only" << "No se puede escribir en «";
    QTest::newRow("disk full") << "full" << "No queda espacio en el disco donde está «";
    QTest::newRow("work folder a file") << "work-file" << "TMP» es un archivo, y ahí hace falta una carpeta.";
}

// A removed disk, a backup folder that cannot be written and a full disk each say their own
// cause; the database stays as it was.
void TestBackupScreens::restoreFailuresAreToldByTheirPlace()
{
    QFETCH(QString, place);
    QFETCH(QString, why);
    BackupFixture db;
    const QString file = db.snapshot(QStringLiteral("guardada.mdb"));
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    QString chosen = file;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<ReadOnlyFolder> readOnlyDatabaseFolder;
    std::optional<FullDisk> full;
    if (place == QLatin1String("missing")) {
        chosen = db.dir.filePath(QStringLiteral("retirado/guardada.mdb"));
    } else if (place == QLatin1String("read-only")) {
        // Where a restore works: the backup folder, else the database's folder.
        readOnly = std::make_unique<ReadOnlyFolder>(db.backups);
        readOnlyDatabaseFolder = std::make_unique<ReadOnlyFolder>(db.dir.path());
        if (!readOnly->effective() || !readOnlyDatabaseFolder->effective())
            QSKIP("this system lets the test write into a read-only folder");
    } else if (place == QLatin1String("work-file")) {
        writeFile(QDir(db.backups).filePath(QStringLiteral("TMP")), "de la profesora");
    } else {
        full.emplace();
    }
    bool closed = true;
    db.restore(chosen, &closed, {vbYes, vbYes});
    const QString shown = db.shownWhole();
    full.reset();
    readOnly.reset();
    readOnlyDatabaseFolder.reset();
    QVERIFY(!closed);
    QVERIFY2(shown.contains(why), qPrintable(shown));
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(db.comment(), QStringLiteral("cambiado"));
}

void TestBackupScreens::restoreWithoutDescriptorsIsRefused_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("left");
    for (const char* chosen : {"guardada.mdb", "guardada.zip"})
        for (const int left : {0, 1, 4, 8, 16})
            QTest::addRow("%s, %d left", chosen, left) << QString::fromLatin1(chosen) << left;
}

// With few descriptors left the restore is refused as this computer's trouble, naming the
// backup, whatever step would have failed first (the job's thread starting, the archive, the
// copy); the database keeps its rows and nothing is left in the work folder.
void TestBackupScreens::restoreWithoutDescriptorsIsRefused()
{
    QFETCH(QString, chosen);
    QFETCH(int, left);
    BackupFixture db;
    QString file = db.snapshot(QStringLiteral("guardada.mdb"));
    if (chosen.endsWith(QStringLiteral(".zip")))
        file = ZIP().Comprimir(file);
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    // From the click to the first box after the two questions: the toolkit's own threads need
    // descriptors to paint the box.
    std::optional<FewDescriptors> few;
    db.messages.whileShown = [&](const RecordingPresenter::Shown&) {
        if (db.messages.shown.size() > 2)
            few.reset();
    };
    bool closed = true;
    db.restore(file, &closed, {vbYes, vbYes}, [&](RecuperarCopia& screen) {
        QObject::connect(screen.cmdAceptar, &QPushButton::pressed, [&] { few.emplace(left); });
    });
    db.messages.whileShown = nullptr;
    few.reset();
    QVERIFY(!closed);
    const QString shown = db.messages.shown.last().text;
    QVERIFY2(shown.contains(QStringLiteral("Este ordenador se ha quedado sin recursos (archivos abiertos o memoria) "
                                           "mientras trabajaba con «%1»")
                                .arg(QDir::toNativeSeparators(file))),
             qPrintable(shown));
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(db.comment(), QStringLiteral("cambiado"));
    QVERIFY(!QFileInfo::exists(QDir(db.backups).filePath(QStringLiteral("TMP"))));
}

// The restore screen keeps its Spanish texts, but what the program adds about a failure is in
// the user's language and names the teacher's file.
void TestBackupScreens::aDamagedBackupIsToldInEnglish()
{
    BackupFixture db(2);
    const QString file = db.dir.filePath(QStringLiteral("lunes.zip"));
    writeFile(file, "not a zip at all");
    bool closed = true;
    db.restore(file, &closed, {vbYes, vbYes});
    QVERIFY(!closed);
    QCOMPARE(db.messages.shown.size(), 3); // the screen's two questions, then the failure
    const QString shown = db.messages.shown.last().text;
    QVERIFY2(shown.startsWith(QStringLiteral("The backup “%1” could not be restored").arg(QDir::toNativeSeparators(file))),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("“%1” is damaged or is not a file of this program").arg(QDir::toNativeSeparators(file))),
             qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("recupera.")));
    QVERIFY(db.cliente.IsOpen());
}

// A name without a point before its type is still taken; an archive holding an older leftover
// restores the database named as the archive.
void TestBackupScreens::archiveNamedAsItsDatabase()
{
    BackupFixture db;
    const QByteArray saved = bytesOf(db.snapshot(QStringLiteral("saved.tmp")));
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='viejo' WHERE Curso=5"));
    const QByteArray old = bytesOf(db.snapshot(QStringLiteral("old.tmp")));
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    makeArchive(db.dir.filePath(QStringLiteral("131025.zip")), {{"010125.mdb", old}, {"131025.mdb", saved}});
    bool closed = false;
    db.restore(db.dir.filePath(QStringLiteral("131025.zip")), &closed);
    QVERIFY(closed);
    QCOMPARE(db.comment(), Presented);

    writeFile(db.dir.filePath(QStringLiteral("fooMDB")), old);
    db.restore(db.dir.filePath(QStringLiteral("fooMDB")), &closed);
    QVERIFY(closed);
    QCOMPARE(db.comment(), QStringLiteral("viejo"));
}

// Another workstation writing: the restore says so and changes nothing.
void TestBackupScreens::busyDatabaseIsLeftAlone()
{
    BackupFixture db;
    const QString saved = db.snapshot(QStringLiteral("saved.mdb"));
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    db.cliente.setBusyTimeout(100);
    Cliente other;
    other.ObrirBD(db.path);
    bool closed = true;
    QString shown;
    {
        Transaction writing(other);
        other.Execute(QStringLiteral("UPDATE CONFIG SET Nombre='otra'"));
        shown = db.restore(saved, &closed);
    }
    QVERIFY(!closed);
    QVERIFY2(shown.endsWith(QStringLiteral("Hay usuarios dentro del sistema")), qPrintable(shown));
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(db.comment(), QStringLiteral("cambiado"));
}

void TestBackupScreens::fileBoxSelectsAllAndEnterMovesOn()
{
    BackupFixture db;
    CopiaSeg screen;
    QString selected;
    QWidget* after = nullptr;
    whenModalShown([&] {
        QApplication::setActiveWindow(&screen);
        screen.cmdAceptar->setFocus();
        screen.txtFichero->setFocus(Qt::MouseFocusReason);
        QTest::qWait(20);
        selected = screen.txtFichero->selectedText();
        QTest::keyClick(screen.txtFichero, Qt::Key_Return);
        after = QApplication::focusWidget();
        screen.close();
    });
    screen.Activar();
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected, screen.txtFichero->text());
    QVERIFY(after && after != screen.txtFichero);
}

// The restore runs apart from the window: it repaints and its gauge moves meanwhile, while it
// takes no click and cannot be closed (nothing else can start); then the copy is in.
void TestBackupScreens::restoreKeepsTheWindowAlive()
{
    BackupFixture db;
    fillLetters(db, 60'000);
    const QString file = db.snapshot(QStringLiteral("guardada.mdb"));
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    db.messages.answers = {vbYes, vbYes};
    RecuperarCopia screen;
    int beats = 0;
    QSet<int> gauge;
    bool open = true;
    bool answering = false;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        ++beats;
        gauge << screen.oGauge->value();
        answering = answering || screen.cmdAceptar->isEnabled() || screen.cmdCancelar->isEnabled();
        screen.close();
        QTest::keyClick(&screen, Qt::Key_Escape);
        open = open && screen.isVisible();
    });
    bool stayed = true;
    whenModalShown([&] {
        screen.txtFichero->setText(file);
        beat.start();
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        beat.stop();
        stayed = screen.isVisible();
        if (stayed)
            screen.close();
    });
    screen.Activar();
    QVERIFY2(beats >= 2, qPrintable(QString::number(beats)));
    QVERIFY2(gauge.size() >= 2, qPrintable(QString::number(gauge.size())));
    QVERIFY(open);
    QVERIFY(!answering);
    QVERIFY2(!stayed, qPrintable(db.shownWhole()));
    QCOMPARE(db.comment(), Presented);
    QVERIFY(db.cliente.IsOpen());
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='otra vez' WHERE Curso=5"));
    QCOMPARE(db.comment(), QStringLiteral("otra vez"));
}

void TestBackupScreens::restoreNeedsTheDatabaseOnceAndItsJournal_data()
{
    QTest::addColumn<double>("room"); // the disk's free space, in sizes of the backup's database
    QTest::addColumn<bool>("restored");
    // As a 349 MB backup on a disk with 731 MB free, where unzip and the engine's own restore
    // succeed: the database unpacked once, the journal of the live file beside it.
    QTest::newRow("731 MB free for a 349 MB backup") << 731.0 / 349.0 << true;
    QTest::newRow("room for the database once, not for its journal") << 1.5 << false;
}

// On one disk with the database, its backups and the work folder, a restore asks for the room it
// uses, and uses no more than it asked for; where that is not there it says which disk lacks it.
void TestBackupScreens::restoreNeedsTheDatabaseOnceAndItsJournal()
{
    QFETCH(double, room);
    QFETCH(bool, restored);
    if (!FixtureDatabase::testServer().isEmpty())
        QSKIP("The disk's room is a file's.");
    BackupFixture db;
    fillLetters(db, 120'000);
    // The live database as large as its backup: the school's of yesterday.
    db.cliente.CompactarBD(db.path);
    const QString copy = db.snapshot(QStringLiteral("saved.tmp"));
    const qint64 bytes = QFileInfo(copy).size();
    const QString archive = QDir(db.backups).filePath(QStringLiteral("Lunes/131025.zip"));
    makeArchive(archive, {{"131025.mdb", bytesOf(copy)}});
    QVERIFY(QFile::remove(copy));
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));

    SmallDisk::folder = db.dir.path();
    SmallDisk::used = bytesUnder(db.dir.path());
    SmallDisk::room = qint64(room * double(bytes));
    setFreeBytesProbe(SmallDisk::freeBytes);
    qint64 peak = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { peak = std::max(peak, bytesUnder(db.dir.path()) - SmallDisk::used); });
    watch.start();
    bool closed = false;
    // The reserves scaled with the database: 64 MB of 349.
    const qint64 reserve = bytes * 64 / 349;
    db.restore(archive, &closed, {vbYes, vbYes}, [&](RecuperarCopia& screen) {
        screen.archiveLimits.reserve = reserve;
        screen.diskReserve = reserve;
    });
    watch.stop();
    setFreeBytesProbe(nullptr);
    QCOMPARE(closed, restored);
    QVERIFY2(peak <= SmallDisk::room, qPrintable(QStringLiteral("%1 of %2").arg(peak).arg(SmallDisk::room)));
    QCOMPARE(db.comment(), restored ? Presented : QStringLiteral("cambiado"));
    if (!restored) {
        const QString named = QStringLiteral("No queda espacio en el disco donde está «%1»").arg(QDir::toNativeSeparators(db.path));
        QVERIFY2(db.shownWhole().contains(named), qPrintable(db.shownWhole()));
    }
    QVERIFY(!QFileInfo::exists(QDir(db.backups).filePath(QStringLiteral("TMP"))));
}

void TestBackupScreens::restoreKeepsToAFolderOfItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("chosen"); // in the work folder, where a cut-short job leaves copies
    QTest::addColumn<QString>("message"); // the refusal's start, %1 the chosen file; empty: restored
    QTest::newRow("a sound archive") << "sound" << "131025.zip" << "";
    QTest::newRow("a sound copy") << "sound" << "131025.mdb" << "";
    QTest::newRow("an archive with one name twice") << "sameName" << "131025.zip"
                                                   << "La copia de seguridad «%1» está dañada";
    QTest::newRow("an archive with two entries unpacking to one name") << "twoFolders" << "131025.zip"
                                                                       << "La copia de seguridad «%1» está dañada";
    const QString gone = QStringLiteral("No se ha podido recuperar la copia de seguridad «%1»; los datos del programa "
                                        "siguen como estaban.\r\rNo se encuentra «%1»");
    QTest::newRow("an archive gone once the questions are answered") << "gone" << "131025.zip" << gone;
    QTest::newRow("a copy gone once the questions are answered") << "gone" << "131025.mdb" << gone;
}

// The restore unpacks and reads in a folder of its own and removes only that: a backup chosen
// from the work folder, and a file of the teacher's there, are there afterwards as they were,
// whether the restore was made or refused. Each refusal names the chosen file and its cause;
// the database keeps its rows.
void TestBackupScreens::restoreKeepsToAFolderOfItsOwn()
{
    QFETCH(QString, kind);
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    BackupFixture db;
    const QByteArray saved = bytesOf(db.snapshot(QStringLiteral("saved.tmp")));
    const QString work = QDir(db.backups).filePath(QStringLiteral("TMP"));
    const QString file = QDir(work).filePath(chosen);
    if (chosen.endsWith(QStringLiteral(".mdb"))) {
        writeFile(file, saved);
    } else if (kind == QStringLiteral("twoFolders")) {
        makeArchive(file, {{"a/131025.mdb", saved}, {"b/131025.mdb", saved}});
    } else if (kind == QStringLiteral("sameName")) {
        // Written under two names, then the second renamed in both of its headers.
        makeArchive(file, {{"131025.mdb", saved}, {"999999.mdb", saved}});
        QByteArray bytes = bytesOf(file);
        QCOMPARE(bytes.count("999999.mdb"), 2);
        writeFile(file, bytes.replace("999999.mdb", "131025.mdb"));
    } else {
        makeArchive(file, {{"131025.mdb", saved}});
    }
    const QString teachers = QDir(work).filePath(QStringLiteral("apuntes/lista.txt"));
    writeFile(teachers, "de la profesora");
    const QByteArray chosenBytes = bytesOf(file);
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));

    if (kind == QStringLiteral("gone"))
        db.messages.whileShown = [&](const RecordingPresenter::Shown& box) {
            if (box.text.startsWith(QStringLiteral("Recuerde que para recuperar")))
                QFile::remove(file);
        };
    bool closed = false;
    db.restore(file, &closed);
    db.messages.whileShown = nullptr;
    QCOMPARE(closed, message.isEmpty());
    QCOMPARE(db.messages.shown.size(), message.isEmpty() ? 2 : 3);
    if (!message.isEmpty()) {
        const QString text = db.messages.shown.last().text;
        QVERIFY2(text.startsWith(message.arg(QDir::toNativeSeparators(file))), qPrintable(text));
    }
    QCOMPARE(db.comment(), message.isEmpty() ? Presented : QStringLiteral("cambiado"));
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(bytesOf(teachers), QByteArray("de la profesora"));
    // Nothing of the restore's own is left there either.
    QStringList left;
    QDirIterator it(work, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(work).relativeFilePath(it.next());
    left.sort();
    QStringList kept{"apuntes", "apuntes/lista.txt"};
    if (kind != QStringLiteral("gone")) {
        kept << chosen;
        QCOMPARE(bytesOf(file), chosenBytes);
    }
    kept.sort();
    QCOMPARE(left, kept);
}

void TestBackupScreens::aBackupOnAReadOnlyDiskIsRestored_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the day's archive") << "zip";
    QTest::newRow("an uncompressed copy") << "mdb";
}

// A backup on a disk that cannot be written (a read-only share, a stick's lock) is restored:
// the restore only reads it, and works in a folder of its own in the database's folder, which
// it leaves as it found it. Before, it made its work folder in the backup folder and failed.
void TestBackupScreens::aBackupOnAReadOnlyDiskIsRestored()
{
    QFETCH(QString, kind);
    BackupFixture db;
    QString file = QDir(db.backups).filePath(QStringLiteral("Lunes/131025.mdb"));
    if (kind == QLatin1String("zip")) {
        const BackupOutcome made =
            Fer_Copia(db.cliente, QString(), true, nullptr, db.backups, QDateTime(QDate(2025, 10, 13), QTime(9, 41)));
        QCOMPARE(made.state, BackupOutcome::Made);
        file = made.file;
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        db.cliente.CompactarBD(file);
    }
    db.exec(QStringLiteral("UPDATE EJERCICIOS SET Comentario='cambiado' WHERE Curso=5"));
    const QStringList besideDatabase = QDir(db.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList backups = QDir(db.backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    bool closed = false;
    {
        const ReadOnlyFolder weekday(QFileInfo(file).path());
        const ReadOnlyFolder backupFolder(db.backups);
        if (!backupFolder.effective() || !weekday.effective())
            QSKIP("this system lets the test write into a read-only folder");
        db.restore(file, &closed);
    }
    QVERIFY2(closed, qPrintable(db.shownWhole()));
    QCOMPARE(db.comment(), Presented);
    QVERIFY(db.cliente.IsOpen());
    QCOMPARE(QDir(db.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), besideDatabase);
    QCOMPARE(QDir(db.backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), backups);
}

// Where another account's folder, file or link stood at the weekday folder's name when the
// backup of the day was made, its archive is in a folder of the weekday's own beside it: the
// restore screen offers it for that weekday, whatever stands at the weekday's name; a link
// named like such a folder is none.
void TestBackupScreens::theWeekdaysOwnFolderIsOffered()
{
    BackupFixture db;
    const BackupOutcome made =
        Fer_Copia(db.cliente, QString(), true, nullptr, db.backups, QDateTime(QDate(2025, 10, 13), QTime(9, 41)));
    QCOMPARE(made.state, BackupOutcome::Made);
    const QString own = QDir(db.backups).filePath(QStringLiteral("Lunes-Ab12Cd"));
    QVERIFY(QDir().rename(QDir(db.backups).filePath(QStringLiteral("Lunes")), own));
    writeFile(QDir(db.backups).filePath(QStringLiteral("Lunes")), "de otra cuenta");
    // A link named like such a folder, to a folder of older backups, is passed over.
    const QString older = db.dir.filePath(QStringLiteral("otras"));
    writeFile(QDir(older).filePath(QStringLiteral("061025.zip")), "x");
    QVERIFY(QFile::link(older, QDir(db.backups).filePath(QStringLiteral("Lunes-Zz99Yy"))));
    const BackupChoices::WeekdayOffer offer = BackupChoices::weekdayOffer(2, db.backups, db.path);
    QCOMPARE(offer.file, QDir(own).filePath(QStringLiteral("131025.zip")));
    QCOMPARE(offer.passedOver, QString());
}

QTEST_MAIN(TestBackupScreens)
#include "test_backup_screens.moc"
