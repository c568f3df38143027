// Key-diskette mode: the student's data saved on his volume at the exit and at the change of
// student (never for the teacher, never with the mode off), and the login from a volume: a
// key file selects the student, a transfer file is imported and logs him in.
#include "ModalHelper.h"
#include "TransferFixture.h"
#include "administration/DiscoLlave.h"
#include "administration/GuardarDisket.h"
#include "administration/LoginDisplay.h"
#include "administration/StudentTransfer.h"
#include "administration/Usuario.h"
#include "app/Principal.h"
#include "app/StartAndExit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

struct NoDisplay : LoginDisplay
{
    int cleared = 0;
    void clearLists() override { ++cleared; }
    void showSession(const QString&, const QString&, const QString&) override {}
};

// Answers boxes in the user's place and may change the world first (a volume mounted again).
struct ActingPresenter final : MessagePresenter
{
    std::function<int(const QString& text)> answer;
    QStringList shown;
    ActingPresenter() { MessagePresenter::install(this); }
    ~ActingPresenter() override { MessagePresenter::install(nullptr); }
    int show(const QString& text, int, const QString&) override
    {
        shown << text;
        return answer(text);
    }
};

void acceptDrive(bool* seen = nullptr)
{
    onModal<DiscoLlave>([seen](DiscoLlave* d) {
        if (seen)
            *seen = true;
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
    });
}

// "Leer disco" on the login screen with the volume chosen; Cancelar when nobody logged in.
int loginFromDisk(LoginDisplay& display)
{
    Usuario screen;
    screen.setDisplay(&display);
    QTimer::singleShot(0, &screen, [&] {
        acceptDrive();
        screen.cmdDisco->click();
        if (screen.isVisible())
            screen.cmdCancelar->click();
    });
    return screen.Activar();
}

struct DisketFixture : TransferFixture
{
    QString root;
    explicit DisketFixture(bool disket)
    {
        exec("UPDATE CONFIG SET disket=?", {disket ? 1 : 0});
        root = mount("stick");
        addStudent(5, QStringLiteral("Ana Puig"), QStringLiteral("ana"), QVariant());
        addResults(5);
        cCarpetaCopia = dir.filePath("CopiaSeg");
    }
    bool exported() const { return QFile::exists(QDir(root).filePath("KX-ANA_P.MDB")); }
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
        StudentTransfer::Export(db.cliente, 5, QStringLiteral("Ana Puig"), db.root, true);
        db.addStudent(6, QStringLiteral("Otro"), QStringLiteral("o"), QVariant());
        NoDisplay display;
        QCOMPARE(loginFromDisk(display), int(Usuario::LoggedIn));
        QVERIFY(nAlumnoActual > 6);
        QCOMPARE(cNombreAlumno, QStringLiteral("Ana Puig"));
        QVERIFY(!lProfesor);
        QCOMPARE(display.cleared, 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM Asistencia WHERE Alumno=?", {nAlumnoActual}).toInt(), 1);
        QCOMPARE(db.count("EJER_ALUM", nAlumnoActual), 3);
    }

    // The student's file comes from another workstation's database: the school's key decides.
    void fileOfAnotherWorkstation_data()
    {
        QTest::addColumn<char>("otherKey");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("same school key") << 'A' << true;
        QTest::newRow("another key") << 'B' << false;
    }
    void fileOfAnotherWorkstation()
    {
        QFETCH(char, otherKey);
        QFETCH(bool, loggedIn);
        QTemporaryDir carried;
        const QString file = QDir(carried.path()).filePath(QStringLiteral("KX-ANA_P.MDB"));
        {
            TransferFixture other(0, TransferFixture::schoolKey(otherKey));
            other.addStudent(9, QStringLiteral("Ana Puig"), QStringLiteral("ana"), QVariant());
            other.addResults(9, 2);
            QVERIFY(QFile::copy(StudentTransfer::Export(other.cliente, 9, QStringLiteral("Ana Puig"),
                                                        other.mount(QStringLiteral("stick")), true),
                                file));
        }
        DisketFixture db(true);
        db.exec("DELETE FROM ALUMNOS");
        db.exec("DELETE FROM EJER_ALUM");
        QVERIFY(QFile::copy(file, QDir(db.root).filePath(QStringLiteral("KX-ANA_P.MDB"))));
        NoDisplay display;
        QCOMPARE(loginFromDisk(display), int(loggedIn ? Usuario::LoggedIn : Usuario::Cancelled));
        if (loggedIn) {
            QVERIFY(nAlumnoActual >= 1);
            QCOMPARE(cNombreAlumno, QStringLiteral("Ana Puig"));
            QCOMPARE(db.count("EJER_ALUM", nAlumnoActual), 2);
            QVERIFY(db.messages.shown.isEmpty());
        } else {
            QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
            QCOMPARE(db.messages.shown.size(), 1);
            QVERIFY(db.messages.shown.first().text.contains(QStringLiteral("otra clave de traspaso del centro")));
        }
    }

    void changedTransferFileLogsNobodyIn()
    {
        DisketFixture db(true);
        const QString file = StudentTransfer::Export(db.cliente, 5, QStringLiteral("Ana Puig"), db.root, true);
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
