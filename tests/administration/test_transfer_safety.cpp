// A student's file between the school's workstations: the school's key verifies it anywhere
// and tells another key from a changed file; no fault of the volume loses a row or spoils the
// file already there; a file too large is not read, and a hostile row keeps everything out.
#include "ModalHelper.h"
#include "TransferFixture.h"
#include "administration/ExportDatos.h"
#include "administration/Importar.h"
#include "administration/StudentMark.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferKey.h"
#include "administration/TransferVolume.h"
#include "administration/WorkstationKey.h"
#include "support/ReadOnlyFolder.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QProgressBar>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <cerrno>

using StudentTransfer::Error;
using StudentTransfer::Reason;
using Step = TransferVolume::Step;

namespace {

const QString Ana = QStringLiteral("Ana Pérez");
const QString AnaFile = QStringLiteral("KX-ANA_P.MDB");

// The refusal an action throws, or none.
std::optional<Error> refusalOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// A volume fault for as long as it lives.
struct Fault
{
    explicit Fault(std::function<int(Step, const QString&)> fault) { TransferVolume::setFaultForTests(std::move(fault)); }
    ~Fault() { TransferVolume::setFaultForTests({}); }
};

// Changes one byte of a file where `from` first occurs.
void patch(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(from);
    QVERIFY(at >= 0);
    bytes.replace(at, from.size(), to);
    file.seek(0);
    file.write(bytes);
}

struct AnaFixture : TransferFixture
{
    QString root;
    explicit AnaFixture(const QByteArray& key = schoolKey(), int language = 0) : TransferFixture(language, key)
    {
        root = mount(QStringLiteral("stick"));
        addStudent(5, Ana, QStringLiteral("clau"), 2);
        addResults(5);
    }
    QString exportAna(bool removeRows) { return StudentTransfer::Export(cliente, {5, Ana, root, removeRows}).path(); }
    QString file() const { return QDir(root).filePath(AnaFile); }
    bool allRowsHere() { return count("ALUMNOS", 5) == 1 && count("EJER_ALUM", 5) == 3 && count("EJER_LETRAS", 5) == 3; }
};

} // namespace

class TestTransferSafety : public QObject
{
    Q_OBJECT

private slots:
    // --- The school's key ---------------------------------------------------------------

    void keysDeriveAlikeEverywhere()
    {
        // Blanks around it do not count: the settings test stores the same text without them.
        const QByteArray key = TransferKey::Derive(QString::fromUtf8("  Clau del centre 2026\t"));
        QCOMPARE(key.size(), 32);
        QCOMPARE(TransferKey::CheckCode(key), QStringLiteral("L3XH-CGU9"));
        // An accent typed as a combining mark is the same letter.
        QCOMPARE(TransferKey::Derive(QString::fromUtf8("Sol i Lluna, cafe\xcc\x81")),
                 TransferKey::Derive(QString::fromUtf8("Sol i Lluna, caf\xc3\xa9")));
        QCOMPARE(TransferKey::CheckCode(TransferFixture::schoolKey('A')).size(), 9);
        QVERIFY(TransferKey::CheckCode(TransferFixture::schoolKey('A')) != TransferKey::CheckCode(TransferFixture::schoolKey('B')));
    }

    void sameKeyVerifiesOnAnotherWorkstation()
    {
        QTemporaryDir carried;
        QString file;
        {
            AnaFixture a(TransferFixture::schoolKey('K'));
            file = QDir(carried.path()).filePath(AnaFile);
            QFile::copy(a.exportAna(true), file);
        }
        TransferFixture b(0, TransferFixture::schoolKey('K'));
        b.addStudent(1, QStringLiteral("Otro"), QStringLiteral("o"), 1);
        const auto imported = StudentTransfer::ImportFile(b.cliente, file, {});
        QVERIFY(imported.verified);
        QCOMPARE(imported.seal, StudentTransfer::Seal::Verified);
        QCOMPARE(b.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {imported.code}).toString(), Ana);
        QCOMPARE(b.count("EJER_ALUM", imported.code), 3);
        QCOMPARE(b.count("EJER_LETRAS", imported.code), 3);
    }

    // A file from another workstation, by the keys on either side: taken as it is where
    // neither has one; otherwise what does not verify is refused with its reason, a student
    // is refused at the screen, and the teacher is told the reason and may take it in.
    void sealBetweenWorkstations_data()
    {
        QTest::addColumn<char>("exporterKey"); // 0: none stored
        QTest::addColumn<char>("importerKey");
        QTest::addColumn<QString>("changed"); // after the export: "byte" of the name, the "mark"
        QTest::addColumn<int>("reason"); // -1: imported without a question
        QTest::addColumn<QString>("said");
        QTest::newRow("no key on either side") << '\0' << '\0' << QString() << -1 << QString();
        QTest::newRow("another key") << 'K' << 'Z' << QString() << int(Reason::OtherKey) << "otra clave de traspaso";
        QTest::newRow("no key here") << 'K' << '\0' << QString() << int(Reason::NoSchoolKeyHere) << "no tiene la clave de traspaso";
        QTest::newRow("key on the importer only") << '\0' << 'K' << QString() << int(Reason::Unsealed) << "no lleva el sello";
        QTest::newRow("one byte of the name") << 'K' << 'K' << "byte" << int(Reason::Modified) << "ha sido modificado";
        // The mark says whose record the file takes: the seal covers it.
        QTest::newRow("another mark") << 'K' << 'K' << "mark" << int(Reason::Modified) << "ha sido modificado";
    }
    void sealBetweenWorkstations()
    {
        QFETCH(char, exporterKey);
        QFETCH(char, importerKey);
        QFETCH(QString, changed);
        QFETCH(int, reason);
        QFETCH(QString, said);
        QTemporaryDir carried;
        const QString file = QDir(carried.path()).filePath(AnaFile);
        {
            AnaFixture a(exporterKey ? TransferFixture::schoolKey(exporterKey) : QByteArray());
            QFile::copy(a.exportAna(true), file);
        }
        if (changed == QLatin1String("byte"))
            patch(file, QByteArrayLiteral("Ana P"), QByteArrayLiteral("Ama P"));
        else if (changed == QLatin1String("mark"))
            FixtureDatabase::queryRow(file, "UPDATE KX_MARCA SET Marca=?", {StudentMark::New()});
        TransferFixture b(0, importerKey ? TransferFixture::schoolKey(importerKey) : QByteArray());
        if (reason < 0) {
            // A fresh installation on both sides: the student and every result arrive.
            const auto imported = StudentTransfer::ImportFile(b.cliente, file, {});
            QVERIFY(!imported.verified);
            QCOMPARE(imported.seal, StudentTransfer::Seal::Unsealed);
            QCOMPARE(b.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=?", {imported.code}).toString(), Ana);
            QCOMPARE(b.count("EJER_ALUM", imported.code), 3);
            QCOMPARE(b.count("EJER_LETRAS", imported.code), 3);
            return;
        }
        const auto refusal = refusalOf([&] { StudentTransfer::ImportFile(b.cliente, file, {}); });
        QVERIFY(refusal);
        QCOMPARE(int(refusal->reason()), reason);
        QVERIFY2(refusal->Description().contains(said), qPrintable(refusal->Description()));
        if (reason == int(Reason::OtherKey)) {
            QVERIFY(refusal->Description().contains(TransferKey::CheckCode(TransferFixture::schoolKey('K'))));
            QVERIFY(refusal->Description().contains(TransferKey::CheckCode(TransferFixture::schoolKey('Z'))));
        }
        QCOMPARE(b.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
        QCOMPARE(b.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), 0);

        // A student asking from the menu is refused, told why; the teacher is told the same
        // reason and may take the file in all the same.
        QFile::copy(file, QDir(b.mount(QStringLiteral("stick"))).filePath(AnaFile));
        for (int user : {7, -1}) {
            nAlumnoActual = user;
            b.messages.shown.clear();
            b.messages.answers = {vbYes};
            Importar screen;
            onModal<Importar>([](Importar* s) {
                QTest::mouseClick(s->cmdImportar, Qt::LeftButton);
                if (s->isVisible())
                    QTest::mouseClick(s->cmdCancelar, Qt::LeftButton);
            });
            screen.Activar();
            QCOMPARE(screen.Importado(), user < 1);
            QCOMPARE(b.messages.shown.size(), 1);
            QVERIFY(b.messages.shown.first().text.contains(said));
            if (user < 1)
                QVERIFY(b.messages.shown.first().text.endsWith(QStringLiteral("¿Desea importar los datos igualmente?")));
        }
        QCOMPARE(b.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
    }

    // What seals stays on the workstation: the database, and so every backup of it, holds only
    // the check code; read on another workstation it verifies nothing.
    void theDatabaseCannotSeal()
    {
        const QByteArray key = TransferFixture::schoolKey('K');
        AnaFixture db(key);
        const QString file = db.exportAna(false);
        QCOMPARE(TransferKey::SchoolCode(db.cliente), TransferKey::CheckCode(key));
        QCOMPARE(WorkstationKey::Read().school, key);
        QCOMPARE(QFile::permissions(WorkstationKey::Path()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QFile bytes(db.path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray whole = bytes.readAll();
        QVERIFY(!whole.contains(key) && !whole.contains(key.toHex()) && !whole.contains(key.toHex().toUpper()));

        // No value of the key table makes the file's seal.
        const QString mac = FixtureDatabase::queryRow(file, "SELECT MAC FROM KX_FIRMA").value(0).toString();
        Cliente transfer;
        transfer.ObrirBD(file, QStringLiteral("ALUMNOS"));
        for (Recordset rs = db.cliente.ObrirRecordset("SELECT Secreto FROM CLAVE_TRASPASO"); !rs.Eof(); rs.MoveNext())
            QVERIFY(StudentTransfer::Mac(transfer, rs.Fields(0).Value().toByteArray()) != mac.toLatin1());
        transfer.TancarBD();

        // The same database on a workstation where the key was never typed.
        QTemporaryDir otherUser;
        SettingsFile::setFolders(db.dir.filePath(QStringLiteral("installed")), otherUser.path());
        const auto refusal = refusalOf([&] { StudentTransfer::ImportFile(db.cliente, file, {}); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::NoSchoolKeyHere);
    }

    // The key an earlier version kept in the database moves to the first workstation that uses
    // it, overwritten in the file; files sealed before still verify there, and the other
    // workstations see the school's code. A settings file that cannot be written leaves it.
    void earlierKeyMovesToTheWorkstation()
    {
        const QByteArray key = TransferFixture::schoolKey('K');
        const QByteArray own(32, 'o');
        QTemporaryDir carried;
        QString sealed;
        {
            AnaFixture before(key);
            sealed = QDir(carried.path()).filePath(AnaFile);
            QFile::copy(before.exportAna(false), sealed);
        }
        TransferFixture db(0, QByteArray());
        // Its table as that version made it: without the mark of keys kept in key files.
        db.raw("ALTER TABLE CLAVE_TRASPASO DROP COLUMN KeyFile");
        db.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 1), (?, 0)", {key, own});
        {
            ReadOnlyFolder readOnly(db.dir.filePath(QStringLiteral("user")));
            if (readOnly.effective()) {
                TransferKey::MoveOutOfDatabase(db.cliente);
                QCOMPARE(db.value("SELECT COUNT(*) FROM CLAVE_TRASPASO WHERE Centro IN (0, 1)").toInt(), 2);
                QCOMPARE(TransferKey::School(db.cliente), key); // still seals meanwhile
            }
        }
        TransferKey::MoveOutOfDatabase(db.cliente);
        QCOMPARE(WorkstationKey::Read().school, key);
        QCOMPARE(WorkstationKey::Read().own, own);
        QCOMPARE(db.value("SELECT COUNT(*) FROM CLAVE_TRASPASO WHERE Centro IN (0, 1)").toInt(), 0);
        QCOMPARE(TransferKey::SchoolCode(db.cliente), TransferKey::CheckCode(key));
        QFile bytes(db.path);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        const QByteArray whole = bytes.readAll();
        QVERIFY(!whole.contains(key) && !whole.contains(own));
        QVERIFY(StudentTransfer::ImportFile(db.cliente, sealed, {}).verified);

        QTemporaryDir otherUser;
        SettingsFile::setFolders(db.dir.filePath(QStringLiteral("installed")), otherUser.path());
        QCOMPARE(TransferKey::School(db.cliente), QByteArray());
        QCOMPARE(TransferKey::SchoolCode(db.cliente), TransferKey::CheckCode(key));
    }

    // A database of an earlier version (no key table, or one without Centro holding its own
    // secret) takes the school's key and keeps its own secret.
    void earlierVersionTableTakesTheSchoolKey_data()
    {
        QTest::addColumn<QString>("earlierTable");
        QTest::newRow("no table") << QString();
        QTest::newRow("no Centro") << QStringLiteral("CREATE TABLE CLAVE_TRASPASO (Secreto BLOB NOT NULL)");
    }
    void earlierVersionTableTakesTheSchoolKey()
    {
        QFETCH(QString, earlierTable);
        const QByteArray own(32, 'o');
        TransferFixture db(0, QByteArray());
        db.raw("DROP TABLE CLAVE_TRASPASO");
        if (!earlierTable.isEmpty()) {
            db.raw(earlierTable);
            db.exec("INSERT INTO CLAVE_TRASPASO (Secreto) VALUES (?)", {own});
        }
        QCOMPARE(TransferKey::School(db.cliente), QByteArray());
        TransferKey::Store(db.cliente, TransferFixture::schoolKey('B'));
        QCOMPARE(TransferKey::School(db.cliente), TransferFixture::schoolKey('B'));
        QCOMPARE(TransferKey::Own(db.cliente), earlierTable.isEmpty() ? QByteArray() : own);
    }

    // A file sealed by an earlier version with its database's own secret verifies there and
    // only there.
    void earlierVersionFileVerifiesWhereItWasMade()
    {
        const QByteArray own(32, 'o');
        // That version's database, its own secret in its key table (without the mark of keys
        // kept in key files), and no school key.
        AnaFixture a{QByteArray()};
        a.raw("ALTER TABLE CLAVE_TRASPASO DROP COLUMN KeyFile");
        a.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 0)", {own});
        const QString file = a.exportAna(false);
        {
            Cliente transfer;
            transfer.ObrirBD(file, QStringLiteral("ALUMNOS"));
            const QByteArray mac = StudentTransfer::Mac(transfer, own);
            transfer.TancarBD();
            FixtureDatabase::queryRow(file, "DROP TABLE IF EXISTS KX_FIRMA");
            FixtureDatabase::queryRow(file, "CREATE TABLE KX_FIRMA (MAC TEXT)");
            FixtureDatabase::queryRow(file, QStringLiteral("INSERT INTO KX_FIRMA VALUES ('%1')").arg(QString::fromLatin1(mac)));
        }
        QVERIFY(StudentTransfer::ImportFile(a.cliente, file, {}).verified);
        TransferFixture b;
        const auto refusal = refusalOf([&] { StudentTransfer::ImportFile(b.cliente, file, {}); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::EarlierVersion);
    }

    // --- Export safety ------------------------------------------------------------------

    void secondExportOfRemovedRowsTouchesNothing()
    {
        AnaFixture db;
        const QString file = db.exportAna(true);
        const QByteArray before = hashOf(file);
        QCOMPARE(db.count("ALUMNOS", 5), 0);
        const auto refusal = refusalOf([&] { db.exportAna(true); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::StudentMissing);
        QCOMPARE(hashOf(file), before);
        QCOMPARE(filesOf(db.root), QStringList{AnaFile});
        // The file still brings the student back.
        QVERIFY(StudentTransfer::ImportFile(db.cliente, file, {}).verified);
    }

    void volumeFaultsKeepEveryRow_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error"); // -1: the bytes change on the volume, no error
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("fileKept");
        const int fault = int(Reason::VolumeFault);
        QTest::newRow("full while writing") << int(Step::Write) << ENOSPC << fault << int(FailureClass::DiskFull) << true;
        QTest::newRow("write-protected") << int(Step::Write) << EROFS << fault << int(FailureClass::ReadOnly) << true;
        QTest::newRow("taken out") << int(Step::Write) << ENODEV << fault << int(FailureClass::NotFound) << true;
        QTest::newRow("sync fails") << int(Step::Sync) << EIO << fault << int(FailureClass::Other) << true;
        QTest::newRow("read back differs") << int(Step::Sync) << -1 << int(Reason::CheckFailed)
                                           << int(FailureClass::Other) << true;
        QTest::newRow("rename refused") << int(Step::Rename) << EACCES << fault << int(FailureClass::ReadOnly) << true;
        QTest::newRow("folder sync fails") << int(Step::SyncFolder) << EIO << fault << int(FailureClass::Other) << false;
    }
    void volumeFaultsKeepEveryRow()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(int, reason);
        QFETCH(int, how);
        QFETCH(bool, fileKept);
        AnaFixture db;
        const QString file = db.exportAna(false);
        db.exec("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) VALUES (5, 1, 3, 1, 'k', 2)");
        const QByteArray before = hashOf(file);
        const QString other = QDir(db.root).filePath(QStringLiteral("KX-OTRO.MDB"));
        QFile(other).open(QIODevice::WriteOnly);

        std::optional<Error> refusal;
        {
            Fault fault([&](Step at, const QString& path) {
                if (int(at) != step)
                    return 0;
                if (error == -1) {
                    patch(path, QByteArrayLiteral("asdf jkl"), QByteArrayLiteral("asdf jkm"));
                    return 0;
                }
                return error;
            });
            refusal = refusalOf([&] { db.exportAna(true); });
        }
        QVERIFY(refusal);
        QCOMPARE(int(refusal->reason()), reason);
        QCOMPARE(int(refusal->failureClass()), how);
        QVERIFY(refusal->Description().contains(QStringLiteral("siguen en este puesto de trabajo")));
        QCOMPARE(db.count("ALUMNOS", 5), 1);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        QCOMPARE(db.count("EJER_LETRAS", 5), 4);
        if (fileKept) {
            QCOMPARE(hashOf(file), before);
            QVERIFY(QFile::exists(other));
        }
        QCOMPARE(filesOf(db.root), (QStringList{AnaFile, QStringLiteral("KX-OTRO.MDB")}));
    }

    void removedOrWriteProtectedVolume()
    {
        {
            AnaFixture db;
            QDir(db.root).removeRecursively();
            const auto refusal = refusalOf([&] { db.exportAna(true); });
            QVERIFY(refusal);
            QCOMPARE(refusal->reason(), Reason::VolumeFault);
            QCOMPARE(refusal->failureClass(), FailureClass::NotFound);
            QVERIFY(db.allRowsHere());
        }
        AnaFixture db;
        const QString file = db.exportAna(false);
        const QByteArray before = hashOf(file);
        ReadOnlyFolder readOnly(db.root);
        if (!readOnly.effective())
            QSKIP("this file system cannot make a folder read-only");
        const auto refusal = refusalOf([&] { db.exportAna(true); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::VolumeFault);
        QCOMPARE(refusal->failureClass(), FailureClass::ReadOnly);
        QVERIFY(db.allRowsHere());
        QCOMPARE(hashOf(file), before);
    }

    // Another workstation adds a result while the file is written: the file is good, but the
    // rows stay, the new one with them.
    void rowsChangedMeanwhileStay()
    {
        AnaFixture db;
        std::optional<Error> refusal;
        {
            Fault fault([&](Step at, const QString&) {
                if (at == Step::Write)
                    db.raw("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) VALUES (5, 1, 4, 1, 'z', 1)");
                return 0;
            });
            refusal = refusalOf([&] { db.exportAna(true); });
        }
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::ChangedMeanwhile);
        QCOMPARE(db.count("ALUMNOS", 5), 1);
        QCOMPARE(db.count("EJER_LETRAS", 5), 4);
        QVERIFY(QFile::exists(db.file()));
    }

    // A class shares one stick: an export replaces its own student's file and no other. A file
    // of his name that is another student's (or nobody's) stays unless the user says so: No
    // keeps the screen open for another drive.
    void sharedStickKeepsEveryStudentsFile()
    {
        AnaFixture db;
        const QString file = db.exportAna(true);
        const QByteArray anas = hashOf(file);
        db.addStudent(6, QStringLiteral("Jordi Vila"), QStringLiteral("j"), 2);
        db.addResults(6, 2);
        StudentTransfer::Export(db.cliente, {6, QStringLiteral("Jordi Vila"), db.root, true});
        QCOMPARE(filesOf(db.root), (QStringList{AnaFile, QStringLiteral("KX-JORDI.MDB")}));
        QCOMPARE(hashOf(file), anas);

        // Ana Puig's file would be KX-ANA_P.MDB too.
        db.addStudent(7, QStringLiteral("Ana Puig"), QStringLiteral("p"), 2);
        const auto refusal = refusalOf([&] { StudentTransfer::Export(db.cliente, {7, QStringLiteral("Ana Puig"), db.root, true}); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::OtherStudentsFile);
        QVERIFY(refusal->Description().contains(Ana));
        QCOMPARE(hashOf(file), anas);
        QCOMPARE(db.count("ALUMNOS", 7), 1);

        nAlumnoActual = 7;
        cNombreAlumno = QStringLiteral("Ana Puig");
        for (int answer : {vbNo, vbYes}) {
            db.messages.shown.clear();
            db.messages.answers = {answer};
            ExportDatos screen;
            bool stillOpen = false;
            onModal<ExportDatos>([&](ExportDatos* s) {
                VolumeList::select(s->Unitat, db.root);
                s->chBorrar->setChecked(true);
                QTest::mouseClick(s->cmdExportar, Qt::LeftButton);
                stillOpen = s->isVisible();
                if (stillOpen)
                    QTest::mouseClick(s->cmdCancelar, Qt::LeftButton);
            });
            screen.Activar();
            QCOMPARE(db.messages.shown.size(), 1); // the question only
            QCOMPARE(db.messages.shown.first().style, vbYesNo + vbExclamation + vbDefaultButton2);
            QVERIFY(db.messages.shown.first().text.contains(Ana));
            QCOMPARE(stillOpen, answer == vbNo);
            QCOMPARE(screen.Exportado(), answer == vbYes);
            QCOMPARE(hashOf(file) == anas, answer == vbNo);
            QCOMPARE(db.count("ALUMNOS", 7), answer == vbNo ? 1 : 0);
        }
        QCOMPARE(FixtureDatabase::queryRow(file, "SELECT Nombre FROM ALUMNOS").value(0).toString(), QStringLiteral("Ana Puig"));

        // A file of that name that is no student's is not replaced on the quiet either.
        QFile garbage(QDir(db.root).filePath(QStringLiteral("KX-JORDI.MDB")));
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write("not a database");
        garbage.close();
        db.addStudent(8, QStringLiteral("Jordi Vila"), QStringLiteral("j"), 2);
        const auto notOurs = refusalOf([&] { StudentTransfer::Export(db.cliente, {8, QStringLiteral("Jordi Vila"), db.root, true}); });
        QVERIFY(notOurs);
        QCOMPARE(notOurs->reason(), Reason::OtherStudentsFile);
        QCOMPARE(db.count("ALUMNOS", 8), 1);
    }

    // Two students of one name are two students: what travels with him in the file (his password
    // hash) tells them apart, never the name, nor a code another workstation gave too. The same
    // student moving on replaces his own file without a question, and so does he after a
    // password change on the workstation that holds his row.
    void namesakesAreTwoStudentsAndOneStudentStaysHimself()
    {
        const QString anaPuig = QStringLiteral("Ana Puig");
        const QString file = QStringLiteral("KX-ANA_P.MDB");
        QTemporaryDir carried;
        {
            TransferFixture first;
            first.addStudent(5, anaPuig, QStringLiteral("primera"), 2);
            first.exec("UPDATE ALUMNOS SET Fecha_Alta='2026-09-14'");
            first.addResults(5, 2);
            QVERIFY(QFile::copy(StudentTransfer::Export(first.cliente, {5, anaPuig, first.mount("stick"), true}).path(),
                                QDir(carried.path()).filePath(file)));
        }
        TransferFixture db;
        const QString root = db.mount(QStringLiteral("stick"));
        QVERIFY(QFile::copy(QDir(carried.path()).filePath(file), QDir(root).filePath(file)));
        const QString onStick = QDir(root).filePath(file);
        const QByteArray firstAnas = hashOf(onStick);

        // Her namesake here, with the same code and no row of hers: refused, both files whole.
        db.addStudent(5, anaPuig, QStringLiteral("segunda"), 2);
        db.exec("UPDATE ALUMNOS SET Fecha_Alta='2026-10-01'");
        const auto refusal = refusalOf([&] { StudentTransfer::Export(db.cliente, {5, anaPuig, root, true}); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::OtherStudentsFile);
        QCOMPARE(hashOf(onStick), firstAnas);
        QCOMPARE(db.count("ALUMNOS", 5), 1);

        // The first Ana comes to this workstation with another code and leaves again: her file.
        const int moved = StudentTransfer::ImportFile(db.cliente, onStick, {}).code;
        QVERIFY(moved > 5);
        StudentTransfer::Export(db.cliente, {moved, anaPuig, root, false});
        QCOMPARE(FixtureDatabase::queryRow(onStick, "SELECT CODIGO, Fecha_Alta FROM ALUMNOS"),
                 (QVariantList{moved, QStringLiteral("2026-09-14")}));

        // Her password changed here: still her row, her file.
        db.exec("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=?", {TransferFixture::hashOf(QStringLiteral("nueva")), moved});
        StudentTransfer::Export(db.cliente, {moved, anaPuig, root, true});
        QVERIFY(Passwords::Verify(QStringLiteral("nueva"),
                                  FixtureDatabase::queryRow(onStick, "SELECT Clave FROM ALUMNOS").value(0).toString()));
        QCOMPARE(db.count("ALUMNOS", moved), 0);
        QCOMPARE(db.count("ALUMNOS", 5), 1); // the namesake stays
    }

    // The export reads the file it wrote back whole under the import's very rules before a row
    // goes: a value the import would refuse (an exercise position of 40000, stored before the
    // record refused it) keeps every row here and the file already on the stick, and says which;
    // a position the rules take travels and comes back equal.
    void exportReadsItsFileBackUnderTheImportsRules_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("travels");
        QTest::newRow("40000") << 40000 << false;
        QTest::newRow("32767") << 32767 << true;
    }
    void exportReadsItsFileBackUnderTheImportsRules()
    {
        QFETCH(int, position);
        QFETCH(bool, travels);
        AnaFixture db;
        const QString file = db.exportAna(false);
        const QByteArray before = hashOf(file);
        db.exec("UPDATE ALUMNOS SET Ejercicio=? WHERE CODIGO=5", {position});
        const auto refusal = refusalOf([&] { db.exportAna(true); });
        if (!travels) {
            QVERIFY(refusal);
            QCOMPARE(refusal->reason(), Reason::BadRow);
            QVERIFY2(refusal->Description().startsWith(QStringLiteral(
                         "El archivo «KX-ANA_P.MDB» no se ha grabado: no se podría volver a importar, porque tiene un "
                         "dato no válido (tabla ALUMNOS, fila 1, campo Ejercicio: debe ser un número entero de 0 a "
                         "32767). El disco conserva lo que tenía.\rCorrija ese dato en la ficha del alumno y vuelva a "
                         "guardar.")),
                     qPrintable(refusal->Description()));
            QVERIFY(refusal->Description().endsWith(QStringLiteral("siguen en este puesto de trabajo; no se ha borrado nada.")));
            QVERIFY(db.allRowsHere());
            QCOMPARE(hashOf(file), before);
            QCOMPARE(filesOf(db.root), QStringList{AnaFile});
            return;
        }
        QVERIFY(!refusal);
        QCOMPARE(db.count("ALUMNOS", 5), 0);
        const int back = StudentTransfer::ImportFile(db.cliente, file, {}).code;
        QCOMPARE(db.value("SELECT Ejercicio FROM ALUMNOS WHERE CODIGO=?", {back}).toInt(), position);
        QCOMPARE(db.count("EJER_ALUM", back), 3);
    }

    // Work files exports cut short left behind go with the next export whatever their age or
    // any clock, a journal left alone too; a work file another workstation's export holds stays
    // with its journal, old as it may look to this computer's clock, and nothing else is touched.
    // Before, a file went by its name once ten minutes old by this computer's clock (another
    // workstation's export under way on a shared folder with it) and a younger leftover stayed.
    void leftoverWorkFilesGo()
    {
        AnaFixture db;
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        QString underWay;
        int held = -1;
        QCOMPARE(TransferVolume::CreateTemporary(db.root, &underWay, &held), 0);
        QVERIFY(held >= 0);
        const QString underWayName = QFileInfo(underWay).fileName();
        for (const QString& name : {QStringLiteral(".kx-Ab12Cd.tmp"), QStringLiteral(".kx-Ab12Cd.tmp-journal"),
                                    QStringLiteral(".kx-Yz98Xw.tmp"), QStringLiteral(".kx-Qq11Ww.tmp-journal"),
                                    QStringLiteral(".kx-notes.txt"), underWayName + QStringLiteral("-journal")}) {
            QFile file(QDir(db.root).filePath(name));
            QVERIFY(file.open(QIODevice::Append));
            file.write("x");
            file.flush();
            if (name != QLatin1String(".kx-Yz98Xw.tmp"))
                QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QFile underWayFile(underWay);
        QVERIFY(underWayFile.open(QIODevice::Append));
        QVERIFY(underWayFile.setFileTime(old, QFileDevice::FileModificationTime));
        underWayFile.close();
        db.exportAna(false);
        QStringList expected{QStringLiteral(".kx-notes.txt"), underWayName, underWayName + QStringLiteral("-journal"), AnaFile};
        expected.sort();
        QCOMPARE(filesOf(db.root), expected);

        // Once that export is killed, the next export takes what it left.
        TransferVolume::Release(held);
        db.exportAna(false);
        QCOMPARE(filesOf(db.root), (QStringList{QStringLiteral(".kx-notes.txt"), AnaFile}));

        // A failed export leaves nothing of its own: the volume holds what it held.
        Fault fault([](Step at, const QString&) { return at == Step::Sync ? EIO : 0; });
        QVERIFY(refusalOf([&] { db.exportAna(true); }));
        QCOMPARE(filesOf(db.root), (QStringList{QStringLiteral(".kx-notes.txt"), AnaFile}));
    }

    // After a failed export the bar is not left showing the failed run; the next starts at 0.
    void everyExportStartsItsBarAtZero()
    {
        AnaFixture db;
        nAlumnoActual = 5;
        cNombreAlumno = Ana;
        ExportDatos screen;
        QList<int> atWrite;
        bool failOnce = true;
        bool hiddenAfterFailure = false;
        Fault fault([&](Step at, const QString&) {
            if (at == Step::Write)
                atWrite << screen.Gauge->value();
            if (at == Step::Sync && failOnce) {
                failOnce = false;
                return EIO;
            }
            return 0;
        });
        onModal<ExportDatos>([&](ExportDatos* s) {
            VolumeList::select(s->Unitat, db.root);
            QTest::mouseClick(s->cmdExportar, Qt::LeftButton);
            hiddenAfterFailure = !s->Gauge->isVisible() && s->Gauge->value() == 0;
            QTest::mouseClick(s->cmdExportar, Qt::LeftButton);
        });
        screen.Activar();
        QVERIFY(screen.Exportado());
        QVERIFY(hiddenAfterFailure);
        QCOMPARE(atWrite, (QList<int>{4, 4})); // the rows read, nothing more
    }

    // The automatic export at the key diskette tells the student in his language and closes.
    void automaticExportTellsTheFault()
    {
        AnaFixture db(TransferFixture::schoolKey(), 2);
        nAlumnoActual = 5;
        cNombreAlumno = Ana;
        Fault fault([](Step at, const QString&) { return at == Step::Write ? ENOSPC : 0; });
        ExportDatos screen;
        QVERIFY(VolumeList::select(screen.Unitat, db.root));
        screen.Automatic = true;
        screen.Activar();
        QVERIFY(!screen.Exportado());
        QCOMPARE(db.messages.shown.size(), 1);
        const QString text = db.messages.shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("61 - The file “KX-ANA_P.MDB” could not be written")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("There is no space left on the disk")));
        QVERIFY(text.contains(QStringLiteral("still on this workstation")));
        QVERIFY(db.allRowsHere());
    }

    // --- Import bounds ------------------------------------------------------------------

    void oversizedFileIsNotRead()
    {
        TransferFixture db;
        const QString root = db.mount(QStringLiteral("stick"));
        const QString file = QDir(root).filePath(AnaFile);
        {
            QFile sparse(file);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(StudentTransfer::MaxFileBytes + 1)); // all holes: nothing to read
        }
        const auto refusal = refusalOf([&] { StudentTransfer::ImportFile(db.cliente, file, {}); });
        QVERIFY(refusal);
        QCOMPARE(refusal->reason(), Reason::TooLarge);
        QVERIFY(refusal->Description().contains(QStringLiteral("32 MB")));
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
    }

    void hostileRowKeepsEverythingOut_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("where");
        QTest::newRow("student code -1") << "UPDATE ALUMNOS SET CODIGO=-1" << "tabla ALUMNOS, fila 1, campo CODIGO";
        QTest::newRow("student code 0") << "UPDATE ALUMNOS SET CODIGO=0" << "tabla ALUMNOS, fila 1, campo CODIGO";
        QTest::newRow("51-character name") << QString("UPDATE ALUMNOS SET Nombre='%1'").arg(QString(51, 'n'))
                                         << "tabla ALUMNOS, fila 1, campo Nombre: tiene más de 50 caracteres";
        QTest::newRow("text of 1 MB and 1 byte")
            << QString("UPDATE EJER_ALUM SET Texto=printf('%.*c', %1, 'x') WHERE rowid=2").arg(1024 * 1024 + 1)
            << "tabla EJER_ALUM, fila 2, campo Texto: ocupa más de 1 MB";
        QTest::newRow("date garbage") << "UPDATE EJER_ALUM SET fecha='garbage' WHERE rowid=3"
                                      << "tabla EJER_ALUM, fila 3, campo fecha: no es una fecha";
        QTest::newRow("speed -5") << "UPDATE EJER_ALUM SET PPM=-5 WHERE rowid=1"
                                  << "tabla EJER_ALUM, fila 1, campo PPM: es negativo";
        // Every row is the one student's: another's would come in under his name.
        QTest::newRow("a result of another student") << "UPDATE EJER_ALUM SET Alumno=6 WHERE rowid=2"
                                                     << "tabla EJER_ALUM, fila 2, campo Alumno: no es el código del "
                                                        "alumno del archivo (5)";
        QTest::newRow("errors of another student") << "UPDATE EJER_LETRAS SET Alumno=6 WHERE rowid=3"
                                                   << "tabla EJER_LETRAS, fila 3, campo Alumno: no es el código";
        QTest::newRow("a result of nobody") << "UPDATE EJER_ALUM SET Alumno=NULL WHERE rowid=1"
                                            << "tabla EJER_ALUM, fila 1, campo Alumno: no es el código";
        QTest::newRow("a result twice") << "UPDATE EJER_ALUM SET Ejercicio=1 WHERE rowid=3"
                                        << "tabla EJER_ALUM, fila 3, campo Ejercicio: repite el resultado del mismo "
                                           "curso, lección y ejercicio que la fila 1";
        // Figures the program could have written.
        QTest::newRow("speed Inf") << "UPDATE EJER_ALUM SET PPM_NETAS=9e999 WHERE rowid=2"
                                   << "tabla EJER_ALUM, fila 2, campo PPM_NETAS: no es un número finito";
        QTest::newRow("speed NaN") << "UPDATE EJER_ALUM SET PPM_BRUTAS='NaN' WHERE rowid=1"
                                   << "tabla EJER_ALUM, fila 1, campo PPM_BRUTAS: no es un número finito";
        QTest::newRow("speed 1e308") << "UPDATE EJER_ALUM SET PPM_BRUTAS=1e308 WHERE rowid=1"
                                     << "tabla EJER_ALUM, fila 1, campo PPM_BRUTAS: pasa de 2147483647";
        QTest::newRow("error limit -Inf") << "UPDATE ALUMNOS SET err_velo=-9e999"
                                          << "tabla ALUMNOS, fila 1, campo err_velo: no es un número finito";
        // Keys within range.
        QTest::newRow("course -5") << "UPDATE EJER_ALUM SET Curso=-5 WHERE rowid=1"
                                   << "tabla EJER_ALUM, fila 1, campo Curso: debe ser un número entero de 0 a 32767";
        QTest::newRow("lesson 99999999999") << "UPDATE EJER_LETRAS SET Leccion=99999999999 WHERE rowid=2"
                                            << "tabla EJER_LETRAS, fila 2, campo Leccion: debe ser un número entero";
        QTest::newRow("exercise 'abc'") << "UPDATE EJER_ALUM SET Ejercicio='abc' WHERE rowid=3"
                                        << "tabla EJER_ALUM, fila 3, campo Ejercicio: debe ser un número entero";
        QTest::newRow("exercise 1.5") << "UPDATE EJER_ALUM SET Ejercicio=1.5 WHERE rowid=3"
                                      << "tabla EJER_ALUM, fila 3, campo Ejercicio: debe ser un número entero";
        QTest::newRow("a result without its course") << "UPDATE EJER_ALUM SET Curso=NULL WHERE rowid=2"
                                                     << "tabla EJER_ALUM, fila 2, campo Curso: debe ser un número";
        QTest::newRow("student's lesson -1") << "UPDATE ALUMNOS SET Leccion=-1"
                                             << "tabla ALUMNOS, fila 1, campo Leccion: debe ser un número entero";
        // Texts the program could have written.
        QTest::newRow("a name with a null character") << "UPDATE ALUMNOS SET Nombre='Ana' || char(0) || 'x'"
                                                      << "tabla ALUMNOS, fila 1, campo Nombre: contiene un carácter nulo";
        QTest::newRow("a typed text with a null character")
            << "UPDATE EJER_ALUM SET Texto='asdf' || char(0) WHERE rowid=2"
            << "tabla EJER_ALUM, fila 2, campo Texto: contiene un carácter nulo";
        // A password hash naming a cost that checking it would pay: 4 GiB.
        QTest::newRow("a password hash of 4 GiB")
            << "UPDATE ALUMNOS SET Clave='$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
               "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g'"
            << "tabla ALUMNOS, fila 1, campo Clave: no está guardada como este programa guarda las claves";
    }
    void hostileRowKeepsEverythingOut()
    {
        QFETCH(QString, change);
        QFETCH(QString, where);
        AnaFixture db;
        const QString file = db.exportAna(true);
        FixtureDatabase::queryRow(file, change);
        // Even the teacher's question is not reached: the row is refused first.
        db.messages.answers = {vbYes};
        Importar screen;
        onModal<Importar>([](Importar* s) {
            QTest::mouseClick(s->cmdImportar, Qt::LeftButton);
            QTest::mouseClick(s->cmdCancelar, Qt::LeftButton);
        });
        screen.Activar();
        QVERIFY(!screen.Importado());
        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY2(db.messages.shown.first().text.contains(where), qPrintable(db.messages.shown.first().text));
        QVERIFY(db.messages.shown.first().text.contains(QStringLiteral("No se ha importado nada")));
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM EJER_LETRAS").toInt(), 0);
    }
};

QTEST_MAIN(TestTransferSafety)
#include "test_transfer_safety.moc"
