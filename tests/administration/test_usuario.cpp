// The login screen driven as a user would: choosing the class and the user, typing the
// password, Aceptar and Cancelar; then what the program-wide user, the main window display
// and the attendance table show.
#include "AdminFixture.h"
#include "administration/LoginDisplay.h"
#include "administration/Alumnos.h"
#include "administration/Usuario.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/TxtBoxDB.h"
#include "support/ModalWait.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Keeps what the login screen last sent to the main window, so tests can read it after the screen
// has closed. The texts stay empty until showSession is called, and a test of a refused password
// relies on that to tell that no session began.
struct FakeDisplay : LoginDisplay
{
    int cleared = 0;
    QString userLabel;
    QString centre;
    QString heading;
    void clearLists() override { ++cleared; }
    void showSession(const QString& user, const QString& centreName, const QString& textsHeading) override
    {
        userLabel = user;
        centre = centreName;
        heading = textsHeading;
    }
};

// Runs `actions` once the screen's modal loop has started; a check of theirs that fails ends
// the screen.
void whenShown(const std::function<void()>& actions)
{
    // Activar blocks while the screen is open, so the actions have to be queued before it is
    // called; the zero timer fires as soon as an event loop runs. The lambda copies `actions`
    // because whenShown has returned by then, but what the actions capture by reference must still
    // be alive.
    QTimer::singleShot(0, [actions] {
        // A failing QVERIFY only returns from the function it stands in and would leave the modal
        // loop waiting for input. Declared first, this object is destroyed after the actions have
        // run or returned early.
        const ModalsEndedOnFailure ending;
        actions();
    });
}

// findText matches the whole text and its case, so names are passed in capitals, as the list shows
// them. A failed check returns from this helper alone; the caller still goes on.
void choose(QComboBox* list, const QString& text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

// The box is cleared first so that a second attempt does not add to what an earlier one left. Key
// and mouse events are delivered directly, so callers can look at the screen's state as soon as
// this returns.
void login(Usuario& screen, const QString& user, const QString& password)
{
    choose(screen.cmbAlumnos, user);
    screen.txtAlumno->clear();
    QTest::keyClicks(screen.txtAlumno, password);
    QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
}

// Counts the student's rows whatever their date; the teacher's code, -1, can be asked for in the
// same way.
int attendance(AdminFixture& db, int code)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM Asistencia WHERE Alumno=?"), {code}).toInt();
}

} // namespace

class TestUsuario : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there.
    void loginTable_data();
    void loginTable();
    void wrongPasswordThenCancel();
    void noStudentsLogsTheTeacherInSilently_data();
    void noStudentsLogsTheTeacherInSilently();
    void noStudentsAskForTheSchoolsOwnTeacherPassword();
    void noStudentsWithDisketShowsTheScreen();
    void attendanceOncePerDay();
    void noClassListsEveryone();
    void namesInTheAlphabet();
    void studentsWithoutClassStillListed();
    void enterInThePasswordBoxLogsIn();
    void newStudentLogsIn();
};

// Code -1 stands for the teacher. The profesor flag is not set by the teacher's own login, only
// when a student's name is entered with the teacher's password.
void TestUsuario::loginTable_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("profesor");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("attendanceRows");
    QTest::newRow("teacher") << "PROFESOR" << "Mestre" << -1 << false << " PROFESOR" << 0;
    // Blanks around the typed password do not count: "  Mestre " opens the same session as
    // "Mestre".
    QTest::newRow("teacher with blanks") << "PROFESOR" << "  Mestre " << -1 << false << " PROFESOR" << 0;
    QTest::newRow("student") << "ANA PUIG" << "ana1" << 1 << false << " ANA PUIG" << 1;
    QTest::newRow("student with an apostrophe") << "JOAN D'ARC" << "joan" << 2 << false << " JOAN D'ARC" << 1;
    // The teacher enters as Ana: the code is hers, 1, but the label gains (PROFESOR) and no
    // attendance is noted for her.
    QTest::newRow("student with the teacher's password")
        << "ANA PUIG" << "Mestre" << 1 << true << " ANA PUIG (PROFESOR)" << 0;
}

void TestUsuario::loginTable()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(bool, profesor);
    QFETCH(QString, label);
    QFETCH(int, attendanceRows);

    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addClass(1, QStringLiteral("Primero A"));
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("ana1"), 1);
    db.addStudent(2, QStringLiteral("Joan d'Arc"), QStringLiteral("joan"), 1);
    FakeDisplay display;
    Usuario screen;
    screen.setDisplay(&display);
    whenShown([&] { login(screen, user, password); });
    QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));

    QCOMPARE(nAlumnoActual, code);
    QCOMPARE(lProfesor, profesor);
    QCOMPARE(screen.Alumno(), code);
    QCOMPARE(display.cleared, 1);
    QCOMPARE(display.userLabel, label);
    QCOMPARE(display.centre, QStringLiteral("Academia Sol"));
    // The heading follows the code, not the password: only -1 gets it, so Ana's name with the
    // teacher's password leaves it empty.
    QCOMPARE(display.heading, code < 0 ? QStringLiteral("TEXTOS REALIZADOS") : QString());
    QCOMPARE(attendance(db, code), attendanceRows);
    QVERIFY(db.messages.shown.isEmpty());
}

// Both attempts differ from the stored passwords in case alone, ANA1 for ana1 and mestre for
// Mestre, so this also shows that case counts. Each one brings its own message, hence two.
void TestUsuario::wrongPasswordThenCancel()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("ana1"), QVariant());
    Usuario screen;
    bool stayedOpen = false;
    // A starting text the box would not hold, so the later comparison with an empty one fails if
    // the actions never ran.
    QString boxAfter = QStringLiteral("unset");
    whenShown([&] {
        login(screen, QStringLiteral("ANA PUIG"), QStringLiteral("ANA1"));
        stayedOpen = screen.isVisible();
        boxAfter = screen.txtAlumno->text();
        login(screen, QStringLiteral("PROFESOR"), QStringLiteral("mestre"));
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    // Any code other than -1 will do: it shows that cancelling resets the current user, not that
    // the value was already there.
    nAlumnoActual = 5;
    QCOMPARE(screen.Activar(), int(Usuario::Cancelled));
    QVERIFY(stayedOpen);
    QCOMPARE(boxAfter, QString());
    QCOMPARE(db.messages.shown.size(), 2);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("La clave no es correcta"));
    QCOMPARE(db.messages.shown[0].style, 16);
    QCOMPARE(db.messages.shown[0].title, QStringLiteral("Entrada de usuario"));
    QCOMPARE(nAlumnoActual, -1);
    QCOMPARE(attendance(db, 1), 0);
}

void TestUsuario::noStudentsLogsTheTeacherInSilently_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shipped");
    QTest::newRow("no teacher password") << QVariant() << "GUARDIANES";
    QTest::newRow("the first-run password") << QVariant(QStringLiteral("GUARDIANES")) << "GUARDIANES";
}

void TestUsuario::noStudentsLogsTheTeacherInSilently()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shipped);
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    // Replaces the password addConfig has just stored, either with null or with the hash of the
    // row's text.
    db.exec(QStringLiteral("UPDATE CONFIG SET Clave=?"),
            {stored.isNull() ? QVariant() : QVariant(AdminFixture::hashOf(stored.toString()))});
    SettingsFile::WriteProfileString(SettingsFile::InstalledPath(), QLatin1String(SettingsFile::Properties),
                                     QLatin1String(Passwords::InitialKey), shipped);
    FakeDisplay display;
    Usuario screen;
    screen.setDisplay(&display);
    bool shown = false;
    // Not expected to run inside Activar. Should the screen appear after all, Cancelar closes it,
    // so the test fails instead of hanging.
    whenShown([&] {
        shown = screen.isVisible();
        if (shown)
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));
    // With no modal loop the queued check is still pending. It runs here, while the screen and
    // `shown` it refers to still exist.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(nAlumnoActual, -1);
    QCOMPARE(lProfesor, false);
    QCOMPARE(display.heading, QStringLiteral("TEXTOS REALIZADOS"));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Asistencia")).toInt(), 0);
}

// The stored password, Mestre, differs from the initial one in the settings file, so the silent
// login does not apply: the screen appears and the initial password is refused.
void TestUsuario::noStudentsAskForTheSchoolsOwnTeacherPassword()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    SettingsFile::WriteProfileString(SettingsFile::InstalledPath(), QLatin1String(SettingsFile::Properties),
                                     QLatin1String(Passwords::InitialKey), QStringLiteral("GUARDIANES"));
    FakeDisplay display;
    QStringList entries;
    bool refusedAndOpen = false;
    {
        Usuario screen;
        screen.setDisplay(&display);
        whenShown([&] {
            for (int i = 0; i < screen.cmbAlumnos->count(); ++i)
                entries << screen.cmbAlumnos->itemText(i);
            login(screen, QStringLiteral("PROFESOR"), QStringLiteral("GUARDIANES"));
            // -1 is also the code of a teacher who is logged in, so it proves nothing alone; the
            // empty label shows that no session was opened.
            refusedAndOpen = screen.isVisible() && nAlumnoActual == -1 && display.userLabel.isEmpty();
            login(screen, QStringLiteral("PROFESOR"), QStringLiteral("Mestre"));
        });
        QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));
    }
    QCOMPARE(entries, QStringList{QStringLiteral("PROFESOR")});
    QVERIFY(refusedAndOpen);
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("La clave no es correcta"));
    QCOMPARE(display.userLabel, QStringLiteral(" PROFESOR"));

    // Cancelar ends the program, as at every login.
    Usuario again;
    // A login that succeeded earlier does not make the next one silent: the screen must appear
    // again for this click to reach it.
    whenShown([&] { QTest::mouseClick(again.cmdCancelar, Qt::LeftButton); });
    QCOMPARE(again.Activar(), int(Usuario::Cancelled));
}

// With the second argument of addConfig set, the screen opens even without students and offers its
// buttons for a new student and for the disk. Visibility is read inside the actions, since a
// closed screen's buttons no longer count as visible.
void TestUsuario::noStudentsWithDisketShowsTheScreen()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"), true);
    Usuario screen;
    QStringList entries;
    bool newStudentVisible = false;
    bool diskVisible = false;
    whenShown([&] {
        for (int i = 0; i < screen.cmbAlumnos->count(); ++i)
            entries << screen.cmbAlumnos->itemText(i);
        newStudentVisible = screen.cmdAlumno->isVisible();
        diskVisible = screen.cmdDisco->isVisible();
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(Usuario::Cancelled));
    QCOMPARE(entries, QStringList{QStringLiteral("PROFESOR")});
    QVERIFY(newStudentVisible);
    QVERIFY(diskVisible);
}

// Two separate screens log the same student in on one database. The second login of the day adds
// no row, so the count stays at 1, and the date is kept as text, such as 05/03/24 for 5 March
// 2024.
void TestUsuario::attendanceOncePerDay()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("ana1"), QVariant());
    for (int i = 0; i < 2; ++i) {
        Usuario screen;
        whenShown([&] { login(screen, QStringLiteral("ANA PUIG"), QStringLiteral("ana1")); });
        QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));
    }
    QCOMPARE(attendance(db, 1), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT fecha FROM Asistencia")).toString(),
             QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
}

// No class exists here, although Ana's record names class 3. Both students are listed all the
// same, and the class list and its label stay hidden.
void TestUsuario::noClassListsEveryone()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("a"), 3);
    db.addStudent(2, QStringLiteral("Berta"), QStringLiteral("b"), QVariant());
    Usuario screen;
    QStringList entries;
    // Starts as true so that the check below fails if the actions never ran.
    bool classesVisible = true;
    whenShown([&] {
        for (int i = 0; i < screen.cmbAlumnos->count(); ++i)
            entries << screen.cmbAlumnos->itemText(i);
        classesVisible = screen.cmbClases->isVisible() || screen.lbClase->isVisible();
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    QCOMPARE(entries, QStringList({"ANA PUIG", "BERTA", "PROFESOR"}));
    QVERIFY(!classesVisible);
}

// Á has a higher character code than any plain capital, so a plain comparison would put ÁNGELA
// after PEDRO. It must count as A: ANA, ÁNGELA, ANTONIO. The students are added in another order,
// so the order of their codes would not pass either.
void TestUsuario::namesInTheAlphabet()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addStudent(1, QStringLiteral("Pedro"), QStringLiteral("a"), QVariant());
    db.addStudent(2, QStringLiteral("Ángela"), QStringLiteral("b"), QVariant());
    db.addStudent(3, QStringLiteral("Antonio"), QStringLiteral("c"), QVariant());
    db.addStudent(4, QStringLiteral("Ana"), QStringLiteral("d"), QVariant());
    Usuario screen;
    QStringList entries;
    whenShown([&] {
        for (int i = 0; i < screen.cmbAlumnos->count(); ++i)
            entries << screen.cmbAlumnos->itemText(i);
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    QCOMPARE(entries, QStringList({"ANA", "ÁNGELA", "ANTONIO", "PEDRO", "PROFESOR"}));
}

// Carles has class 0, which is no class, and so appears under both classes, while Ana and Berta
// appear only under their own. The first class is already chosen when the screen opens.
void TestUsuario::studentsWithoutClassStillListed()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addClass(1, QStringLiteral("Primero A"));
    db.addClass(2, QStringLiteral("Segundo B"));
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("a"), 1);
    db.addStudent(2, QStringLiteral("Berta"), QStringLiteral("b"), 2);
    db.addStudent(3, QStringLiteral("Carles"), QStringLiteral("c"), 0);
    Usuario screen;
    QStringList first;
    QStringList second;
    whenShown([&] {
        for (int i = 0; i < screen.cmbAlumnos->count(); ++i)
            first << screen.cmbAlumnos->itemText(i);
        // Choosing a class refills the list of users at once, so it can be read on the next line.
        choose(screen.cmbClases, QStringLiteral("SEGUNDO B"));
        for (int i = 0; i < screen.cmbAlumnos->count(); ++i)
            second << screen.cmbAlumnos->itemText(i);
        login(screen, QStringLiteral("CARLES"), QStringLiteral("c"));
    });
    QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));
    QCOMPARE(first, QStringList({"ANA PUIG", "CARLES", "PROFESOR"}));
    QCOMPARE(second, QStringList({"BERTA", "CARLES", "PROFESOR"}));
    QCOMPARE(nAlumnoActual, 3);
}

void TestUsuario::enterInThePasswordBoxLogsIn()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("a"), QVariant());
    Usuario screen;
    bool stillOpen = true;
    whenShown([&] {
        screen.activateWindow();
        screen.txtAlumno->setFocus();
        QTest::keyClicks(screen.txtAlumno, QStringLiteral("a"));
        QTest::keyClick(screen.txtAlumno, Qt::Key_Return);
        stillOpen = screen.isVisible();
        // Return alone should have closed the screen; the click only keeps a failing run from
        // waiting for ever.
        if (stillOpen)
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));
    QVERIFY(!stillOpen);
    QCOMPARE(nAlumnoActual, 1);
}

void TestUsuario::newStudentLogsIn()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"), true);
    Usuario screen;
    whenShown([&] {
        // The click on cmdAlumno opens a second modal window and does not return until that
        // closes, so the steps for it must be queued beforehand. They run in a timer call of their
        // own and need their own guard.
        QTimer::singleShot(0, [] {
            const ModalsEndedOnFailure ending;
            // The innermost modal window is the active one; the cast gives null if that is not the
            // students' window.
            auto* students = qobject_cast<Alumnos*>(QApplication::activeModalWidget());
            QVERIFY(students);
            QApplication::setActiveWindow(students);
            students->txtFields[2]->Text1->setText(QStringLiteral("Nova Alumna"));
            QTest::mouseClick(students->BotonsBD->cmdBotons[BotonsBD::Actualizar], Qt::LeftButton);
        });
        QTest::mouseClick(screen.cmdAlumno, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(Usuario::LoggedIn));
    const int code = db.value(QStringLiteral("SELECT CODIGO FROM ALUMNOS WHERE Nombre='Nova Alumna'")).toInt();
    // A missing row would be read as 0, so this also checks that the student was saved.
    QVERIFY(code >= 1);
    QCOMPARE(nAlumnoActual, code);
    QCOMPARE(lProfesor, false);
    // The name is kept as typed, not in the capitals the login list uses.
    QCOMPARE(cNombreAlumno, QStringLiteral("Nova Alumna"));
    // Created, not logged in by password: no attendance row.
    QCOMPARE(attendance(db, code), 0);
}

QTEST_MAIN(TestUsuario)
#include "test_usuario.moc"
