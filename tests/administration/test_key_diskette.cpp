// Key-diskette mode: the student's data saved on his volume at the exit and at the change of
// student (never for the teacher, never with the mode off), and the login from a volume: a
// key file selects the student, a transfer file is imported and logs him in (his own picked by
// name and opened by his password among several); the save goes back to the file he came from
// whatever was changed in his record meanwhile, and never over another student's; a failed save
// offers another drive; an export that removes the student's rows ends his session.
#include "KeyDisketteSteps.h"
#include "ModalHelper.h"
#include "TransferFixture.h"
#include "administration/DiscoLlave.h"
#include "administration/ExportDatos.h"
#include "administration/GuardarDisket.h"
#include "administration/LoginDisplay.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferKey.h"
#include "administration/TransferFileChoice.h"
#include "administration/TransferVolume.h"
#include "administration/Alumnos.h"
#include "administration/Usuario.h"
#include "app/Principal.h"
#include "app/StartAndExit.h"
#include "exercise/ResultSaving.h"
#include "localisation/OwnMessages.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmdSalir.h"
#include "widgets/TxtBoxDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cerrno>

namespace {

// The user of the session opens the student records and types a new password into the record
// shown (a student's own; the teacher's first one).
void changePasswordInTheRecord(const QString& password)
{
    Alumnos screen;
    whenShown([&screen, password] {
        QTest::mouseClick(screen.BotonsBD->cmdBotons[BotonsBD::Editar], Qt::LeftButton);
        screen.txtFields[9]->Text1->clear();
        QTest::keyClicks(screen.txtFields[9]->Text1, password);
        QTest::mouseClick(screen.BotonsBD->cmdBotons[BotonsBD::Actualizar], Qt::LeftButton);
        QTest::mouseClick(screen.cmdSalir1->cmdSalir, Qt::LeftButton);
    });
    screen.Activar();
}

// The teacher, on her own workstation on the same database, opens the student records and
// changes the password of the first student while his session goes on.
void teacherChangesThePassword(const QString& database, const QString& password)
{
    Cliente desk;
    desk.Iniciar();
    desk.ObrirBD(database);
    Cliente* const session = oCliente;
    const int student = nAlumnoActual;
    oCliente = &desk;
    nAlumnoActual = -1;
    changePasswordInTheRecord(password);
    oCliente = session;
    nAlumnoActual = student;
    desk.TancarBD();
}

// A workstation with a database of its own in key-diskette mode (the school's key typed there);
// the program's data path is this one's once it is used.
struct Workstation : TransferFixture
{
    Workstation() { exec("UPDATE CONFIG SET disket=1"); }
    void use()
    {
        oCliente = &cliente;
        cRutaBD = path;
    }
    // Every row of a table, whoever's.
    int rows(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    bool nothingOfAnyStudent() { return rows("ALUMNOS") == 0 && rows("EJER_ALUM") == 0 && rows("EJER_LETRAS") == 0; }
};

struct DisketFixture : TransferFixture
{
    QString root;
    explicit DisketFixture(bool disket, const QByteArray& key = schoolKey()) : TransferFixture(0, key)
    {
        exec("UPDATE CONFIG SET disket=?", {disket ? 1 : 0});
        root = mount("stick");
        addStudent(5, QStringLiteral("Ana Puig"), QStringLiteral("ana"), QVariant());
        addResults(5);
        cCarpetaCopia = dir.filePath("CopiaSeg");
    }
    bool exported() const { return QFile::exists(QDir(root).filePath("KX-ANA_P.MDB")); }
    // Ana and her classmate Jordi (two results) exported to the stick, nothing of theirs left here.
    void shareTheStick()
    {
        addStudent(6, QStringLiteral("Jordi Vila"), QStringLiteral("j"), QVariant());
        addResults(6, 2);
        StudentTransfer::Export(cliente, {5, QStringLiteral("Ana Puig"), root, true});
        StudentTransfer::Export(cliente, {6, QStringLiteral("Jordi Vila"), root, true});
    }
};

} // namespace

class TestKeyDiskette : public QObject
{
    Q_OBJECT

private slots:
    void saveAtExitAndChangeOfStudent_data()
    {
        QTest::addColumn<bool>("disket");
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("atExit");
        QTest::addColumn<bool>("saved");
        for (bool atExit : {true, false}) {
            const char* place = atExit ? "exit" : "Tools 40";
            QTest::addRow("off, student, %s", place) << false << 5 << atExit << false;
            QTest::addRow("off, teacher, %s", place) << false << -1 << atExit << false;
            QTest::addRow("on, student, %s", place) << true << 5 << atExit << true;
            QTest::addRow("on, teacher, %s", place) << true << -1 << atExit << false;
        }
    }
    void saveAtExitAndChangeOfStudent()
    {
        QFETCH(bool, disket);
        QFETCH(int, user);
        QFETCH(bool, atExit);
        QFETCH(bool, saved);
        DisketFixture db(disket);
        nAlumnoActual = user;
        cNombreAlumno = user == 5 ? QStringLiteral("Ana Puig") : QStringLiteral("PROFESOR");
        bool asked = false;
        if (saved)
            acceptDrive(&asked);
        QStringList steps;
        Principal window;
        if (atExit) {
            StartAndExitHooks hooks;
            hooks.alumnoActual = [] { return nAlumnoActual; };
            hooks.guardarDisket = [&] {
                Guardar_Disket(&window);
                steps << QString(db.exported() ? "saved" : "not saved");
            };
            hooks.backupOfDay = [&] { steps << QStringLiteral("backup"); };
            hooks.tancarBD = [&] { steps << QStringLiteral("close"); };
            bool done = false;
            hooks.salidaHecha = [&] { return done; };
            hooks.setSalidaHecha = [&](bool value) { done = value; };
            hooks.unload = [&] { steps << QStringLiteral("unload"); };
            StartAndExit(hooks).exitSequence(false);
        } else {
            window.setLogin([&] {
                steps << QString(db.exported() ? "saved" : "not saved") << QStringLiteral("login");
                return true;
            });
            window.mnuHerram_Click(40);
        }
        QCOMPARE(asked, saved);
        QCOMPARE(db.exported(), saved);
        QCOMPARE(db.count("ALUMNOS", 5), saved ? 0 : 1);
        QCOMPARE(db.count("EJER_ALUM", 5), saved ? 0 : 3);
        if (atExit) {
            const QString first = user >= 1 ? QString(saved ? "saved" : "not saved") : QString();
            QStringList expected{"backup", "close", "unload"};
            if (!first.isEmpty())
                expected.prepend(first);
            QCOMPARE(steps, expected);
        } else {
            QCOMPARE(steps, (QStringList{saved ? "saved" : "not saved", "login"}));
        }
    }

    void noVolumeAtSaveKeepsTheRows()
    {
        DisketFixture db(true);
        db.volumes.folders.clear();
        db.messages.answers = {vbNo};
        nAlumnoActual = 5;
        cNombreAlumno = QStringLiteral("Ana Puig");
        bool asked = false;
        acceptDrive(&asked);
        Guardar_Disket();
        QVERIFY(asked);
        QCOMPARE(db.messages.shown.size(), 2);
        QCOMPARE(db.messages.shown.first().style, 52);
        // The exit save is not silent: nothing reached a volume, the work stays here.
        QVERIFY(db.messages.shown.last().text.startsWith("Sus ejercicios no se han guardado en ningún disco"));
        QVERIFY(db.messages.shown.last().text.contains("siguen en este puesto de trabajo"));
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        QCOMPARE(QDir(db.root).entryList(QDir::Files).size(), 0);
    }

    void diskButtonFollowsTheMode()
    {
        for (bool disket : {false, true}) {
            DisketFixture db(disket);
            Usuario screen;
            QCOMPARE(screen.cmdDisco->isVisibleTo(&screen), disket);
        }
    }

    void keyFileSelectsTheStudent()
    {
        DisketFixture db(true);
        db.addStudent(12, QStringLiteral("Zoe"), QStringLiteral("z"), QVariant());
        QFile(QDir(db.root).filePath("0012.kxt")).open(QIODevice::WriteOnly);
        Usuario screen;
        int selected = 0;
        bool stillOpen = false;
        QTimer::singleShot(0, &screen, [&] {
            acceptDrive();
            screen.cmdDisco->click();
            selected = screen.cmbAlumnos->currentData().toInt();
            stillOpen = screen.isVisible();
            screen.cmdCancelar->click();
        });
        screen.Activar();
        QCOMPARE(selected, 12);
        QVERIFY(stillOpen);
        QVERIFY(db.messages.shown.isEmpty());
    }

    void transferFileImportsAndLogsIn()
    {
        DisketFixture db(true);
        StudentTransfer::Export(db.cliente, {5, QStringLiteral("Ana Puig"), db.root, true});
        db.addStudent(6, QStringLiteral("Otro"), QStringLiteral("o"), QVariant());
        NoDisplay display;
        QCOMPARE(loginFromDisk(display), int(Usuario::LoggedIn));
        // Her file finds her mark here: she comes back under her own code.
        QCOMPARE(nAlumnoActual, 5);
        QCOMPARE(cNombreAlumno, QStringLiteral("Ana Puig"));
        QVERIFY(!lProfesor);
        QCOMPARE(display.cleared, 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM Asistencia WHERE Alumno=?", {nAlumnoActual}).toInt(), 1);
        QCOMPARE(db.count("EJER_ALUM", nAlumnoActual), 3);
    }

    // The student's file comes from another workstation's database: the school's key decides;
    // where neither has one (a fresh installation on both), the file is taken as it is.
    void fileOfAnotherWorkstation_data()
    {
        QTest::addColumn<char>("otherKey"); // 0: none on either workstation
        QTest::addColumn<char>("ownKey");
        QTest::addColumn<QString>("refusal"); // empty: logged in
        QTest::newRow("same school key") << 'A' << 'A' << QString();
        QTest::newRow("another key") << 'B' << 'A' << QStringLiteral("otra clave de traspaso del centro");
        QTest::newRow("no key on either side") << '\0' << '\0' << QString();
        QTest::newRow("key on the importer only") << '\0' << 'A' << QStringLiteral("no lleva el sello");
    }
    void fileOfAnotherWorkstation()
    {
        QFETCH(char, otherKey);
        QFETCH(char, ownKey);
        QFETCH(QString, refusal);
        QTemporaryDir carried;
        const QString file = QDir(carried.path()).filePath(QStringLiteral("KX-ANA_P.MDB"));
        {
            TransferFixture other(0, otherKey ? TransferFixture::schoolKey(otherKey) : QByteArray());
            other.addStudent(9, QStringLiteral("Ana Puig"), QStringLiteral("ana"), QVariant());
            other.addResults(9, 2);
            QVERIFY(QFile::copy(StudentTransfer::Export(other.cliente, {9, QStringLiteral("Ana Puig"),
                                                                        other.mount(QStringLiteral("stick")), true})
                                    .path(),
                                file));
        }
        DisketFixture db(true, ownKey ? TransferFixture::schoolKey(ownKey) : QByteArray());
        db.exec("DELETE FROM ALUMNOS");
        db.exec("DELETE FROM EJER_ALUM");
        QVERIFY(QFile::copy(file, QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB"))));
        NoDisplay display;
        const bool loggedIn = refusal.isEmpty();
        QCOMPARE(loginFromDisk(display), int(loggedIn ? Usuario::LoggedIn : Usuario::Cancelled));
        if (loggedIn) {
            QVERIFY(nAlumnoActual >= 1);
            QCOMPARE(cNombreAlumno, QStringLiteral("Ana Puig"));
            QCOMPARE(db.count("EJER_ALUM", nAlumnoActual), 2);
            QVERIFY(db.messages.shown.isEmpty());
        } else {
            QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
            QCOMPARE(db.messages.shown.size(), 1);
            QVERIFY(db.messages.shown.first().text.contains(refusal));
        }
    }

    // Several students' files on one stick: the stick is nobody's key. The student picks his own
    // by name and types his password (the teacher's opens it too, with the teacher's rights, as
    // at the login); a classmate picked without his password is refused, nothing imported.
    void severalFilesOnOneStick_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("teacher");
        QTest::newRow("his own password") << "j" << true << false;
        QTest::newRow("no password") << "" << false << false;
        QTest::newRow("a classmate's password") << "ana" << false << false;
        QTest::newRow("the teacher's password") << "GUARDIANES" << true << true;
    }
    void severalFilesOnOneStick()
    {
        QFETCH(QString, typed);
        QFETCH(bool, loggedIn);
        QFETCH(bool, teacher);
        DisketFixture db(true);
        db.shareTheStick();
        QStringList offered;
        onModal<TransferFileChoice>([&](TransferFileChoice* choice) {
            for (int i = 0; i < choice->lstAlumnos->count(); ++i)
                offered << choice->lstAlumnos->item(i)->text();
            choice->lstAlumnos->setCurrentRow(1);
            QTest::keyClicks(choice->txtClave, typed);
            QTest::mouseClick(choice->cmdAceptar, Qt::LeftButton);
        });
        NoDisplay display;
        QCOMPARE(loginFromDisk(display), int(loggedIn ? Usuario::LoggedIn : Usuario::Cancelled));
        QCOMPARE(offered, (QStringList{QStringLiteral("ANA PUIG"), QStringLiteral("JORDI VILA")}));
        if (loggedIn) {
            QCOMPARE(cNombreAlumno, QStringLiteral("Jordi Vila"));
            QCOMPARE(lProfesor, teacher);
            QCOMPARE(db.count("EJER_ALUM", nAlumnoActual), 2);
            QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
            QCOMPARE(db.value("SELECT COUNT(*) FROM Asistencia WHERE Alumno=?", {nAlumnoActual}).toInt(), teacher ? 0 : 1);
            QVERIFY(db.messages.shown.isEmpty());
        } else {
            QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
            QCOMPARE(db.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), 0);
            QCOMPARE(db.messages.shown.size(), 1);
            QCOMPARE(db.messages.shown.first().text, QStringLiteral("La clave no es correcta"));
            QCOMPARE(db.messages.shown.first().style, 16);
        }
    }

    // The exit save that fails offers the drive choice again; No leaves the work here, told so.
    void failedSaveOffersAnotherDrive_data()
    {
        QTest::addColumn<bool>("another");
        QTest::newRow("another drive") << true;
        QTest::newRow("work stays") << false;
    }
    void failedSaveOffersAnotherDrive()
    {
        QFETCH(bool, another);
        DisketFixture db(true);
        const QString second = db.mount(QStringLiteral("second"));
        TransferVolume::setFaultForTests([&](TransferVolume::Step at, const QString& path) {
            return at == TransferVolume::Step::Write && path.startsWith(db.root) ? ENOSPC : 0;
        });
        nAlumnoActual = 5;
        cNombreAlumno = QStringLiteral("Ana Puig");
        db.messages.answers = {vbOK, another ? vbYes : vbNo};
        int asked = 0;
        chooseDrives(another ? QStringList{db.root, second} : QStringList{db.root}, &asked);
        const bool saved = Guardar_Disket();
        TransferVolume::setFaultForTests({});
        QCOMPARE(saved, another);
        QCOMPARE(asked, another ? 2 : 1);
        // The error's number and what happened: the disk is full.
        QVERIFY(db.messages.shown[0].text.startsWith(QStringLiteral("61 - No se ha podido grabar el archivo «KX-ANA_P.MDB»")));
        QVERIFY(db.messages.shown[1].text.startsWith(QStringLiteral("¿Desea guardar sus ejercicios en otro disco?")));
        QCOMPARE(QFile::exists(QDir(second).filePath("KX-ANA_P.MDB")), another);
        QVERIFY(!db.exported());
        QCOMPARE(db.count("EJER_ALUM", 5), another ? 0 : 3);
        if (!another)
            QVERIFY(db.messages.shown.last().text.startsWith("Sus ejercicios no se han guardado en ningún disco"));
    }

    // An export that removed the student's rows ends his session: the login comes back.
    void exportThatRemovesTheRowsEndsTheSession_data()
    {
        QTest::addColumn<bool>("removeRows");
        QTest::newRow("rows removed") << true;
        QTest::newRow("rows kept") << false;
    }
    void exportThatRemovesTheRowsEndsTheSession()
    {
        QFETCH(bool, removeRows);
        DisketFixture db(false);
        nAlumnoActual = 5;
        cNombreAlumno = QStringLiteral("Ana Puig");
        Principal window;
        int logins = 0;
        window.setLogin([&] {
            ++logins;
            nAlumnoActual = -1;
            return true;
        });
        onModal<ExportDatos>([&](ExportDatos* s) {
            VolumeList::select(s->Unitat, db.root);
            s->chBorrar->setChecked(removeRows);
            QTest::mouseClick(s->cmdExportar, Qt::LeftButton);
        });
        window.mnuArchivos_Click(70);
        QVERIFY(db.exported());
        QCOMPARE(logins, removeRows ? 1 : 0);
        QCOMPARE(nAlumnoActual, removeRows ? -1 : 5);
    }

    // A student's days with one stick between two workstations, each with a database of its own
    // (his classmate's file on the stick too): he logs in from the stick, does an exercise and
    // leaves, and the save at the exit writes his file back. On day 2 his password is changed
    // during his session, by him in his record or by the teacher on her workstation: the save still
    // goes back to the file he came from. At the end every result is on the stick, nothing of his
    // is left on either workstation, the new password opens his session and the old one no more,
    // and his classmate's file is as it was.
    void threeDaysOnTwoWorkstationsWithOneStick_data()
    {
        QTest::addColumn<bool>("byTeacher");
        QTest::newRow("he changes his password") << false;
        QTest::newRow("the teacher changes it") << true;
    }
    void threeDaysOnTwoWorkstationsWithOneStick()
    {
        QFETCH(bool, byTeacher);
        Workstation first;
        first.addStudent(5, QStringLiteral("Ana Puig"), QStringLiteral("ana"), QVariant());
        first.addResults(5);
        first.addStudent(6, QStringLiteral("Jordi Vila"), QStringLiteral("j"), QVariant());
        first.addResults(6, 2);
        Workstation second;
        const QString stick = second.mount(QStringLiteral("stick"));
        StudentTransfer::Export(first.cliente, {5, QStringLiteral("Ana Puig"), stick, true});
        StudentTransfer::Export(first.cliente, {6, QStringLiteral("Jordi Vila"), stick, true});
        const QString anas = QDir(stick).filePath(QStringLiteral("KX-ANA_P.MDB"));
        const QString jordis = QDir(stick).filePath(QStringLiteral("KX-JORDI.MDB"));
        const QByteArray jordiBefore = hashOf(jordis);
        NoDisplay display;
        const auto session = [&](Workstation& at, const QString& password, int exercise,
                                 const std::function<void()>& meanwhile) {
            at.use();
            QCOMPARE(loginFromSharedStick(display, QStringLiteral("ANA PUIG"), password), int(Usuario::LoggedIn));
            doExercise(exercise);
            if (meanwhile)
                meanwhile();
            QVERIFY(Guardar_Disket());
            QVERIFY(at.nothingOfAnyStudent());
        };

        session(first, QStringLiteral("ana"), 11, {});
        session(second, QStringLiteral("ana"), 12, [&] {
            if (byTeacher)
                teacherChangesThePassword(second.path, QStringLiteral("nueva"));
            else
                changePasswordInTheRecord(QStringLiteral("nueva"));
        });
        QVERIFY(second.messages.shown.isEmpty());
        first.use();
        QCOMPARE(loginFromSharedStick(display, QStringLiteral("ANA PUIG"), QStringLiteral("ana")), int(Usuario::Cancelled));
        QCOMPARE(second.messages.shown.size(), 1);
        QCOMPARE(second.messages.shown.first().text, QStringLiteral("La clave no es correcta"));
        QVERIFY(first.nothingOfAnyStudent());
        session(first, QStringLiteral("nueva"), 13, {});

        QVERIFY(first.nothingOfAnyStudent());
        QVERIFY(second.nothingOfAnyStudent());
        QCOMPARE(filesOf(stick), (QStringList{QStringLiteral("KX-ANA_P.MDB"), QStringLiteral("KX-JORDI.MDB")}));
        QCOMPARE(FixtureDatabase::queryRow(anas, "SELECT group_concat(Ejercicio) FROM "
                                                 "(SELECT Ejercicio FROM EJER_ALUM ORDER BY Ejercicio)"),
                 QVariantList{QStringLiteral("1,2,3,11,12,13")});
        QCOMPARE(FixtureDatabase::queryRow(anas, "SELECT COUNT(*) FROM EJER_LETRAS").value(0).toInt(), 6);
        QVERIFY(Passwords::Verify(QStringLiteral("nueva"),
                                  FixtureDatabase::queryRow(anas, "SELECT Clave FROM ALUMNOS").value(0).toString()));
        QCOMPARE(hashOf(jordis), jordiBefore);
        QCOMPARE(second.messages.shown.size(), 1);
    }

    // In his key-diskette session his password is changed, then he exports from the File menu
    // keeping his rows: the file he came from is his, replaced without a question; the save at
    // the exit then goes to that same file.
    void fileMenuExportAfterAPasswordChange()
    {
        DisketFixture db(true);
        db.shareTheStick();
        NoDisplay display;
        QCOMPARE(loginFromSharedStick(display, QStringLiteral("ANA PUIG"), QStringLiteral("ana")), int(Usuario::LoggedIn));
        const int code = nAlumnoActual;
        changePasswordInTheRecord(QStringLiteral("nueva"));
        doExercise(11);
        const QString file = QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB"));
        onModal<ExportDatos>([&](ExportDatos* s) {
            VolumeList::select(s->Unitat, db.root);
            QTest::mouseClick(s->cmdExportar, Qt::LeftButton);
        });
        ExportDatos screen;
        screen.Activar();
        QVERIFY(screen.Exportado());
        QVERIFY(db.messages.shown.isEmpty());
        QVERIFY(Passwords::Verify(QStringLiteral("nueva"),
                                  FixtureDatabase::queryRow(file, "SELECT Clave FROM ALUMNOS").value(0).toString()));
        QCOMPARE(db.count("EJER_ALUM", code), 4);

        doExercise(12);
        QVERIFY(Guardar_Disket());
        QCOMPARE(FixtureDatabase::queryRow(file, "SELECT COUNT(*) FROM EJER_ALUM").value(0).toInt(), 5);
        QCOMPARE(db.count("ALUMNOS", code), 0);
        QVERIFY(db.messages.shown.isEmpty());
    }

    // His name changed during the session (the teacher's doing): the save writes the file of his
    // new name and removes the one he came from, so one file of his stays. A file of the new name
    // that is a classmate's is not his: refused, told whose it is, every file and row kept.
    void renamedStudentKeepsOneFile_data()
    {
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QStringList>("files"); // the stick after the save
        QTest::addColumn<bool>("saved");
        QTest::newRow("another file name") << "Berta Puig" << QStringList{"KX-BERTA.MDB", "KX-JORDI.MDB"} << true;
        QTest::newRow("the same file name") << "Ana Puigdemont" << QStringList{"KX-ANA_P.MDB", "KX-JORDI.MDB"} << true;
        QTest::newRow("a classmate's file name") << "Jordi Valls" << QStringList{"KX-ANA_P.MDB", "KX-JORDI.MDB"}
                                                 << false;
    }
    void renamedStudentKeepsOneFile()
    {
        QFETCH(QString, renamed);
        QFETCH(QStringList, files);
        QFETCH(bool, saved);
        DisketFixture db(true);
        db.shareTheStick();
        const QByteArray anaBefore = hashOf(QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB")));
        const QByteArray jordiBefore = hashOf(QDir(db.root).filePath(QStringLiteral("KX-JORDI.MDB")));
        NoDisplay display;
        QCOMPARE(loginFromSharedStick(display, QStringLiteral("ANA PUIG"), QStringLiteral("ana")), int(Usuario::LoggedIn));
        const int code = nAlumnoActual;
        doExercise(11);
        db.exec("UPDATE ALUMNOS SET Nombre=? WHERE CODIGO=?", {renamed, code});
        db.messages.answers = {vbOK, vbNo};
        QCOMPARE(Guardar_Disket(), saved);
        QCOMPARE(filesOf(db.root), files);
        QCOMPARE(hashOf(QDir(db.root).filePath(QStringLiteral("KX-JORDI.MDB"))), jordiBefore);
        if (saved) {
            const QString file = QDir(db.root).filePath(files.first());
            QCOMPARE(FixtureDatabase::queryRow(file, "SELECT Nombre FROM ALUMNOS").value(0).toString(), renamed);
            QCOMPARE(FixtureDatabase::queryRow(file, "SELECT COUNT(*) FROM EJER_ALUM").value(0).toInt(), 4);
            QCOMPARE(db.count("ALUMNOS", code), 0);
            QVERIFY(db.messages.shown.isEmpty());
            return;
        }
        QCOMPARE(hashOf(QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB"))), anaBefore);
        QCOMPARE(db.count("ALUMNOS", code), 1);
        QCOMPARE(db.count("EJER_ALUM", code), 4);
        const QString said = db.messages.shown.first().text;
        QVERIFY2(said.startsWith(QStringLiteral("58 - En este disco, el archivo «KX-JORDI.MDB» guarda los datos de otro "
                                                "alumno: Jordi Vila.")),
                 qPrintable(said));
    }

    // The file he came from cannot be deleted once his new one is written: his rows stay here and
    // he is told why and where his work is; the next save finishes the work.
    void formerFileThatStaysKeepsTheRows()
    {
        DisketFixture db(true);
        db.shareTheStick();
        NoDisplay display;
        QCOMPARE(loginFromSharedStick(display, QStringLiteral("ANA PUIG"), QStringLiteral("ana")), int(Usuario::LoggedIn));
        const int code = nAlumnoActual;
        db.exec("UPDATE ALUMNOS SET Nombre='Berta Puig' WHERE CODIGO=?", {code});
        TransferVolume::setFaultForTests([](TransferVolume::Step at, const QString& path) {
            return at == TransferVolume::Step::Remove && path.endsWith(QStringLiteral("KX-ANA_P.MDB")) ? EACCES : 0;
        });
        db.messages.answers = {vbOK, vbNo};
        const bool savedWithTheFault = Guardar_Disket();
        TransferVolume::setFaultForTests({});
        QVERIFY(!savedWithTheFault);
        QVERIFY2(db.messages.shown.first().text.startsWith(QStringLiteral(
                     "57 - El archivo «KX-BERTA.MDB» se ha grabado en el disco, pero no se ha podido borrar el archivo "
                     "anterior del alumno, «KX-ANA_P.MDB».")),
                 qPrintable(db.messages.shown.first().text));
        // Then where her work is: in her new file, and here too; no other disk offered.
        QCOMPARE(db.messages.shown.size(), 2);
        QCOMPARE(db.messages.shown.last().text,
                 MsgText(Msg::TransferSavedRowsStay, QStringLiteral("stick"), QStringLiteral("KX-BERTA.MDB")));
        QCOMPARE(db.count("EJER_ALUM", code), 3);
        QCOMPARE(filesOf(db.root),
                 (QStringList{QStringLiteral("KX-ANA_P.MDB"), QStringLiteral("KX-BERTA.MDB"), QStringLiteral("KX-JORDI.MDB")}));

        QVERIFY(Guardar_Disket());
        QCOMPARE(filesOf(db.root), (QStringList{QStringLiteral("KX-BERTA.MDB"), QStringLiteral("KX-JORDI.MDB")}));
        QCOMPARE(db.count("ALUMNOS", code), 0);
    }

    // Namesakes share a file name. The second Ana Puig's save at the exit never replaces the
    // first's file: she is told the file holds another student of her name (her own name is not
    // given to her as the other's), with the number of the error after the words; her work stays
    // here. The first Ana, come from the stick on this same workstation, saves to her file.
    void namesakesShareNoFile()
    {
        QTemporaryDir carried;
        const QString carriedFile = QDir(carried.path()).filePath(QStringLiteral("KX-ANA_P.MDB"));
        {
            TransferFixture other;
            other.addStudent(9, QStringLiteral("Ana Puig"), QStringLiteral("primera"), QVariant());
            other.addResults(9, 2);
            QVERIFY(QFile::copy(StudentTransfer::Export(other.cliente, {9, QStringLiteral("Ana Puig"),
                                                                        other.mount(QStringLiteral("stick")), true})
                                    .path(),
                                carriedFile));
        }
        DisketFixture db(true);
        const QString onStick = QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB"));
        QVERIFY(QFile::copy(carriedFile, onStick));
        const QByteArray firstAnas = hashOf(onStick);
        nAlumnoActual = 5;
        cNombreAlumno = QStringLiteral("Ana Puig");
        db.messages.answers = {vbOK, vbNo};
        acceptDrive();
        QVERIFY(!Guardar_Disket());
        const QString said = db.messages.shown.first().text;
        QCOMPARE(said, QStringLiteral("58 - En este disco, el archivo «KX-ANA_P.MDB» guarda los datos de otro alumno con el "
                                      "mismo nombre.\rLos datos del alumno siguen en este puesto de trabajo; no se ha "
                                      "borrado nada."));
        QCOMPARE(hashOf(onStick), firstAnas);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);

        db.messages.shown.clear();
        NoDisplay display;
        QCOMPARE(loginFromDisk(display), int(Usuario::LoggedIn));
        QVERIFY(nAlumnoActual > 5);
        doExercise(11);
        db.exec("UPDATE ALUMNOS SET Clave=? WHERE CODIGO=?", {TransferFixture::hashOf(QStringLiteral("otra")), nAlumnoActual});
        const int first = nAlumnoActual;
        QVERIFY(Guardar_Disket());
        QVERIFY(db.messages.shown.isEmpty());
        QCOMPARE(FixtureDatabase::queryRow(onStick, "SELECT COUNT(*) FROM EJER_ALUM").value(0).toInt(), 3);
        QCOMPARE(db.count("ALUMNOS", first), 0);
        QCOMPARE(db.count("EJER_ALUM", 5), 3); // the second Ana's work is hers, here
    }

    void changedTransferFileLogsNobodyIn()
    {
        DisketFixture db(true);
        const QString file = StudentTransfer::Export(db.cliente, {5, QStringLiteral("Ana Puig"), db.root, true}).path();
        FixtureDatabase::queryRow(file, "UPDATE ALUMNOS SET Acc_Velo=1");
        Usuario screen;
        bool stillOpen = false;
        QTimer::singleShot(0, &screen, [&] {
            acceptDrive();
            screen.cmdDisco->click();
            stillOpen = screen.isVisible();
            screen.cmdCancelar->click();
        });
        QCOMPARE(screen.Activar(), int(Usuario::Cancelled));
        QVERIFY(stillOpen);
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY(db.messages.shown.first().text.contains("modificado"));
    }

    // A school sets its transfer key mid-year, after Ana left for her stick with an unsealed file:
    // her "Leer disco" is refused (3343) saying the road that works; the teacher imports the file,
    // and Ana's exit asks to replace her own unsealed file with a sealed one (58 says the same
    // road when she answers No, and her rows stay). After Yes her stick logs her in again.
    void keySetMidYear_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("she replaces it at her exit") << true;
        QTest::newRow("she keeps it") << false;
    }
    void keySetMidYear()
    {
        QFETCH(bool, replace);
        DisketFixture db(true, QByteArray());
        const QString file = QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB"));
        StudentTransfer::Export(db.cliente, {5, QStringLiteral("Ana Puig"), db.root, true});
        QCOMPARE(db.count("EJER_ALUM", 5), 0);
        TransferKey::Store(db.cliente, TransferFixture::schoolKey('A'));
        const QString road = QStringLiteral("el profesor puede importarlo (Importar datos del alumno)");
        {
            NoDisplay display;
            QCOMPARE(loginFromDisk(display), int(Usuario::Cancelled));
            QCOMPARE(db.messages.shown.size(), 1);
            QVERIFY2(db.messages.shown.first().text.contains(QStringLiteral("no lleva el sello")),
                     qPrintable(db.messages.shown.first().text));
            QVERIFY2(db.messages.shown.first().text.contains(road), qPrintable(db.messages.shown.first().text));
            QCOMPARE(db.count("EJER_ALUM", 5), 0);
        }
        db.messages.shown.clear();
        // The teacher's import, asked about the missing seal.
        int asked = 0;
        const StudentTransfer::Import imported =
            StudentTransfer::ImportFile(db.cliente, file, [&](const StudentTransfer::Error&) { return ++asked > 0; });
        QCOMPARE(asked, 1);
        QCOMPARE(imported.code, 5);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        // Ana's session ends: her exit to her stick.
        nAlumnoActual = 5;
        cNombreAlumno = QStringLiteral("Ana Puig");
        db.messages.answers = replace ? QList<int>{vbYes} : QList<int>{vbNo, vbOK, vbNo};
        int drives = 0;
        chooseDrives({db.root}, &drives);
        QCOMPARE(Guardar_Disket(), replace);
        QVERIFY(!db.messages.shown.isEmpty());
        const QString question = db.messages.shown.first().text;
        QVERIFY2(question.startsWith(QStringLiteral("En este disco, el archivo «KX-ANA_P.MDB» es de este alumno, pero no "
                                                    "lleva el sello")),
                 qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("¿desea sustituirlo por un archivo con el sello?")), qPrintable(question));
        if (!replace) {
            QVERIFY(db.messages.shown.size() >= 2);
            const QString refusal = db.messages.shown[1].text;
            QVERIFY2(refusal.startsWith(QStringLiteral("58 - En este disco")), qPrintable(refusal));
            QVERIFY2(refusal.contains(QStringLiteral("El profesor puede importarlo (Importar datos del alumno)")),
                     qPrintable(refusal));
            QCOMPARE(db.count("EJER_ALUM", 5), 3);
            return;
        }
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.count("EJER_ALUM", 5), 0);
        // The sealed file logs her in again, with her work.
        db.messages.shown.clear();
        NoDisplay display;
        QCOMPARE(loginFromDisk(display), int(Usuario::LoggedIn));
        QCOMPARE(nAlumnoActual, 5);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        QVERIFY(db.messages.shown.isEmpty());
    }

    void nothingOnTheVolumeSays18()
    {
        DisketFixture db(true);
        Usuario screen;
        QTimer::singleShot(0, &screen, [&] {
            acceptDrive();
            screen.cmdDisco->click();
            screen.cmdCancelar->click();
        });
        screen.Activar();
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown.first().text, QStringLiteral("Alumno no encontrado"));
        QCOMPARE(db.messages.shown.first().style, 48);
    }

    void volumeTakenOutThenMountedAgain()
    {
        DisketFixture db(true);
        db.addStudent(12, QStringLiteral("Zoe"), QStringLiteral("z"), QVariant());
        ActingPresenter presenter;
        presenter.answer = [&](const QString& text) {
            if (!text.startsWith(QStringLiteral("Ha habido un error en la lectura del disco")))
                return int(vbOK);
            QDir().mkpath(db.root);
            QFile(QDir(db.root).filePath("0012.KXT")).open(QIODevice::WriteOnly);
            return int(vbYes);
        };
        Usuario screen;
        int selected = 0;
        QTimer::singleShot(0, &screen, [&] {
            onModal<DiscoLlave>([&](DiscoLlave* d) {
                QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
                QDir(db.root).removeRecursively();
            });
            screen.cmdDisco->click();
            selected = screen.cmbAlumnos->currentData().toInt();
            screen.cmdCancelar->click();
        });
        screen.Activar();
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(selected, 12);
    }
};

QTEST_MAIN(TestKeyDiskette)
#include "test_key_diskette.moc"
