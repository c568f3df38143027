// A student's file between the school's workstations: the school's key verifies it anywhere
// and tells another key from a changed file; no fault of the volume loses a row or spoils the
// file already there; a file too large is not read, and a hostile row keeps everything out.
#include "ModalHelper.h"
#include "TransferFixture.h"
#include "administration/ExportDatos.h"
#include "administration/Importar.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferKey.h"
#include "administration/TransferVolume.h"
#include "data/ReadOnlyFolder.h"

#include <QCryptographicHash>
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

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

QStringList filesOf(const QString& root)
{
    return QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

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
    QString exportAna(bool removeRows) { return StudentTransfer::Export(cliente, 5, Ana, root, removeRows); }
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

    void refusalsSayWhy_data()
    {
        QTest::addColumn<char>("importerKey"); // 0: none stored
        QTest::addColumn<bool>("changeAByte");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("said");
        QTest::newRow("another key") << 'Z' << false << int(Reason::OtherKey) << "otra clave de traspaso";
        QTest::newRow("no key here") << '\0' << false << int(Reason::NoSchoolKeyHere) << "no tiene la clave de traspaso";
        QTest::newRow("one byte of the name") << 'K' << true << int(Reason::Modified) << "ha sido modificado";
    }
    void refusalsSayWhy()
    {
        QFETCH(char, importerKey);
        QFETCH(bool, changeAByte);
        QFETCH(int, reason);
        QFETCH(QString, said);
        QTemporaryDir carried;
        const QString file = QDir(carried.path()).filePath(AnaFile);
        {
            AnaFixture a(TransferFixture::schoolKey('K'));
            QFile::copy(a.exportAna(false), file);
        }
        if (changeAByte)
            patch(file, QByteArrayLiteral("Ana P"), QByteArrayLiteral("Ama P"));
        TransferFixture b(0, importerKey ? TransferFixture::schoolKey(importerKey) : QByteArray());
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

        // The teacher is told the same reason and may take the file in all the same.
        b.messages.answers = {vbYes};
        QFile::copy(file, QDir(b.mount(QStringLiteral("stick"))).filePath(AnaFile));
        Importar screen;
        onModal<Importar>([](Importar* s) { QTest::mouseClick(s->cmdImportar, Qt::LeftButton); });
        screen.Activar();
        QVERIFY(screen.Importado());
        QCOMPARE(b.messages.shown.size(), 1);
        QVERIFY(b.messages.shown.first().text.contains(said));
        QVERIFY(b.messages.shown.first().text.endsWith(QStringLiteral("¿Desea importar los datos igualmente?")));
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
        AnaFixture a;
        a.exec("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, 0)", {own});
        const QString file = a.exportAna(false);
        {
            Cliente transfer;
            transfer.ObrirBD(file, QStringLiteral("ALUMNOS"));
            const QByteArray mac = StudentTransfer::Mac(transfer, own);
            transfer.TancarBD();
            FixtureDatabase::queryRow(file, "DROP TABLE KX_FIRMA");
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
        QTest::newRow("other file stays") << int(Step::Remove) << EPERM << int(Reason::OtherFileLeft)
                                          << int(FailureClass::Other) << false;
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
        QVERIFY2(text.startsWith(QStringLiteral("61 The file KX-ANA_P.MDB could not be written")), qPrintable(text));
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
