// The student records screen driven as a user would (edit bar, fields, lists), then what the
// screen and the ALUMNOS table (and the tables of a deleted student) hold.
#include "AdminFixture.h"
#include "ModalHelper.h"
#include "administration/Alumnos.h"
#include "administration/LimitForm.h"
#include "app/AltChords.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmbComboBD.h"
#include "widgets/CmdSalir.h"
#include "widgets/TxtBoxDB.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include "widgets/FieldLengths.h"

#include <QtTest>


namespace {

// Sends a real mouse click to one button of the edit bar, so a greyed button stays inert as it
// would for a user. `button` is a BotonsBD constant indexing cmdBotons; the Editar position acts
// as Cancelar while a record is being edited, which is why tests press it to back out.
void press(Alumnos& screen, int button)
{
    QTest::mouseClick(screen.BotonsBD->cmdBotons[button], Qt::LeftButton);
}

// Replaces the field's content key by key, so the field's own key handling sees the characters as
// they arrive. The keys go straight to the inner Text1 and focus is not moved, so a test that
// depends on entering or leaving a field must set the focus itself.
void type(TxtBoxDB* field, const QString& text)
{
    field->Text1->clear();
    QTest::keyClicks(field->Text1, text);
}

// Closes the screen through its exit button, which lets the blocked Activar() return. The actions
// of a test end with this unless the screen closes by itself, as it does in new-student mode.
void leave(Alumnos& screen)
{
    QTest::mouseClick(screen.cmdSalir1->cmdSalir, Qt::LeftButton);
}

// A centre with a teacher, two courses with lessons, one class and two students.
void fill(AdminFixture& db, bool withClass = true)
{
    // This is the word teachersPasswordIsRefused later types as a student's password and expects
    // to be turned down.
    db.addConfig(QStringLiteral("Mestre"));
    // The second course has code 5, not 2, so code that mixes up a course's key with its position
    // in the list gives a wrong result.
    db.exec(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (1, 'Aprendizaje', 1), (5, 'Curso propio', 1)"));
    // Course 1 has two lessons and course 5 only one; the count of the lesson list therefore tells
    // which course it was filled for.
    db.exec(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (1, 1, 'Fila dominante'), (1, 2, 'Fila superior'), (5, 1, 'Repaso')"));
    if (withClass)
        db.addClass(1, QStringLiteral("Primero A"));
    // Codes 1 and 2 are taken by these students, so a student created on the screen is looked up
    // under code 3.
    db.addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("ana1"), 1);
    // Ana gets a past registration date and one non-zero limit, so an edit that resets either of
    // them shows in the table.
    db.exec(QStringLiteral("UPDATE ALUMNOS SET Fecha_Alta='2025-09-01', Curso=1, Leccion=2, err_velo=5 WHERE CODIGO=1"));
    // The apostrophe checks that names survive the trip through the database and back to the
    // screen.
    db.addStudent(2, QStringLiteral("Joan d'Arc"), QStringLiteral("joan"), 1);
}

} // namespace

// Drives the real Alumnos dialog against a fresh database per test. Activar() blocks until the
// screen closes, so a test first registers its user actions with whenShown, then calls Activar(),
// then checks the table and the messages. A failed check inside the lambda leaves only the lambda,
// so values needed later are copied to locals declared outside it and compared once the screen has
// closed.
class TestAlumnos : public QObject
{
    Q_OBJECT

private slots:
    void teacherCreatesAStudent();
    void aPasswordTypedAfterTheTabsLandsInItsField();
    void editKeepsTheRegistrationDate();
    void limitsTypedDownTheColumnsAreSaved_data();
    void limitsTypedDownTheColumnsAreSaved();
    void deleteRemovesTheStudentsRows_data();
    void deleteRemovesTheStudentsRows();
    void blankNameIsRefused();
    void teachersPasswordIsRefused();
    void newStudentModeHandsBackTheCode();
    void newStudentModeCancelled();
    void studentSeesOnlyHisRecord();
    void firstRunTeacherHasRights();
    void emptyTableStartsANewRecordWithoutClasses();
    void greyedButtonsAccessKeyTypesNothing_data();
    void greyedButtonsAccessKeyTypesNothing();
    void longNameIsCutAtItsMaximum();
    void positionNoFileHoldsIsRefused_data();
    void positionNoFileHoldsIsRefused();
};

// Creates a student from the defaults Nuevo offers, with deliberately awkward input in several
// fields, then compares what the screen shows with the row stored under code 3.
void TestAlumnos::teacherCreatesAStudent()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    QString shownLimit;
    whenShown([&] {
        QCOMPARE(screen.txtFields[2]->Text(), QStringLiteral("Ana Puig"));
        press(screen, BotonsBD::Nuevo);
        // A new record must open on exercise 0 and on the first course and lesson, without the
        // user touching the lists.
        QCOMPARE(screen.txtFields[8]->Text(), QStringLiteral("0"));
        QCOMPARE(screen.cmbCursos->Clau(), 1);
        QCOMPARE(screen.cmbLeccion->Clau(), 1);
        QVERIFY(screen.txtCoeficiente[1]->Enabled());
        type(screen.txtFields[2], QStringLiteral("Pere l'Avi"));
        type(screen.txtFields[3], QStringLiteral("   "));
        type(screen.txtFields[9], QStringLiteral("pere"));
        // The doubled separator is deliberate: "7.,5" has to end up as 7.5, both on the screen and
        // in err_velo.
        type(screen.txtCoeficiente[3], QStringLiteral("7.,5"));
        // Typing did not give this field the focus, so it is entered and then left here; only
        // after that is its text read in its displayed format.
        screen.txtCoeficiente[3]->Text1->setFocus();
        screen.txtPenaliza[1]->Text1->setFocus();
        shownLimit = screen.txtCoeficiente[3]->Text();
        type(screen.txtPenaliza[1], QStringLiteral("100"));
        screen.chAcceso[4]->setChecked(true);
        screen.cmbAcceso->setCurrentIndex(1);
        press(screen, BotonsBD::Actualizar);
        QCOMPARE(screen.txtFields[2]->Text(), QStringLiteral("Pere l'Avi"));
        // The name being closed again shows that the save was accepted and editing ended.
        QVERIFY(!screen.txtFields[2]->Enabled());
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(shownLimit, LimitForm::Format(7.5));
    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT Nombre, Direccion, Clave, Fecha_Alta, Curso, Leccion, Clase, "
                                "err_velo, pen_apren, Acc_Dicta, acc_Automat FROM ALUMNOS WHERE CODIGO=3"));
    QCOMPARE(row.value(0).toString(), QStringLiteral("Pere l'Avi"));
    // Three spaces typed as the address are stored as a single one: a blank address is accepted,
    // while a blank name is refused (blankNameIsRefused).
    QCOMPARE(row.value(1).toString(), QStringLiteral(" "));
    QVERIFY(Passwords::Verify(QStringLiteral("pere"), row.value(2).toString()));
    // No date was typed; saving a new record fills in today's, in ISO form.
    QCOMPARE(row.value(3).toString(), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(row.value(4).toInt(), 1);
    QCOMPARE(row.value(5).toInt(), 1);
    // The class was not chosen either: the only one in the centre is taken.
    QCOMPARE(row.value(6).toInt(), 1);
    QCOMPARE(row.value(7).toDouble(), 7.5);
    QCOMPARE(row.value(8).toDouble(), 100.0);
    QCOMPARE(row.value(9).toInt(), 1);
    QCOMPARE(row.value(10).toInt(), 1);
    QVERIFY(db.messages.shown.isEmpty());
}

// A teacher types a new student down the record with Tab: after the telephone come the course and
// the lesson, the exercise, then the password (the fields were once all before the lists, and the
// password typed four Tabs on moved the student to another lesson and stayed empty).
void TestAlumnos::aPasswordTypedAfterTheTabsLandsInItsField()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    QStringList reached;
    whenShown([&] {
        press(screen, BotonsBD::Nuevo);
        // The keys go to whatever has the focus, not to a named field, because where Tab leads is
        // the very thing tested. The widget is looked up again at each call, since Tab changes it.
        const auto typeHere = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
        const auto tab = [&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The focus sits on the inner editor of a composite control, so its parent carries the
            // name that identifies the field.
            reached << QApplication::focusWidget()->parentWidget()->objectName();
        };
        // Nothing is clicked first: Nuevo itself must have put the cursor in the name.
        typeHere(QStringLiteral("Pere"));
        for (const char* value : {"Carrer Major 1", "08500", "Vic", "938860000"}) {
            tab();
            typeHere(QString::fromUtf8(value));
        }
        // Four Tabs lead from the telephone through course, lesson and exercise to the password;
        // stopping one short would type the password into the exercise.
        for (int i = 0; i < 4; ++i)
            tab();
        typeHere(QStringLiteral("secreto"));
        press(screen, BotonsBD::Actualizar);
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(reached, QStringList({"txtFields_3", "txtFields_4", "txtFields_5", "txtFields_6", "cmbCursos",
                                   "cmbLeccion", "txtFields_8", "txtFields_9"}));
    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT Nombre, Telefono, Curso, Leccion, Ejercicio, Clave FROM ALUMNOS WHERE CODIGO=3"));
    // Course 1, lesson 1 and exercise 0 are the defaults, so passing through those controls with
    // Tab changed nothing.
    QCOMPARE(row.mid(0, 5), (QVariantList{"Pere", "938860000", 1, 1, 0}));
    QVERIFY(Passwords::Verify(QStringLiteral("secreto"), row.value(5).toString()));
    QVERIFY(db.messages.shown.isEmpty());
}

// Changes the name, course and lesson of an existing student and checks that the date, the
// password and the limit he already had are left alone.
void TestAlumnos::editKeepsTheRegistrationDate()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    QString shownLimit;
    whenShown([&] {
        shownLimit = screen.txtCoeficiente[3]->Text();
        press(screen, BotonsBD::Editar);
        QVERIFY(!screen.txtFields[1]->Enabled());
        QCOMPARE(screen.txtFields[9]->Text(), QString()); // the password is never shown
        type(screen.txtFields[2], QStringLiteral("Ana Puig Roca"));
        // The course has to be chosen before the lesson, because choosing it refills the lesson
        // list. One entry afterwards means the list now belongs to course 5; course 1 would give
        // two.
        screen.cmbCursos->Find({{QStringLiteral("CURSO"), 5}});
        QCOMPARE(screen.cmbLeccion->Combo1->count(), 1);
        screen.cmbLeccion->Find({{QStringLiteral("CURSO"), 5}, {QStringLiteral("CODIGO"), 1}});
        press(screen, BotonsBD::Actualizar);
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(shownLimit, LimitForm::Format(5));
    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT Nombre, Fecha_Alta, Clave, Curso, Leccion, err_velo FROM ALUMNOS WHERE CODIGO=1"));
    QCOMPARE(row.value(0).toString(), QStringLiteral("Ana Puig Roca"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("2025-09-01"));
    // The password box was left empty during the edit, which keeps the stored password instead of
    // replacing it with an empty one.
    QVERIFY(Passwords::Verify(QStringLiteral("ana1"), row.value(2).toString()));
    QCOMPARE(row.value(3).toInt(), 5);
    QCOMPARE(row.value(4).toInt(), 1);
    QCOMPARE(row.value(5).toDouble(), 5.0);
}

// The teacher clicks the first coefficient and types the eight limits one after another, moving
// on with Enter or Tab as the fields invite, then saves: down the coefficients, then down the
// penalties, each field shows and stores the value typed for it (across the rows, the value meant
// for the next penalty went into the next coefficient and the penalties saved as 00,00).
void TestAlumnos::limitsTypedDownTheColumnsAreSaved_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("typed");
    // The first four values are for the coefficients and the last four for the penalties. Moving
    // across the rows would put the third one, 12,25, into the second coefficient, where 2 is
    // expected.
    const QStringList comma{QStringLiteral("7,5"), QStringLiteral("2"), QStringLiteral("12,25"),
                            QStringLiteral("0,5"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("1"), QStringLiteral("12")};
    // The English row types the same numbers with a decimal point, so "7,5" becomes "7.5" while
    // the expected limits stay the same.
    QStringList point = comma;
    point.replaceInStrings(QStringLiteral(","), QStringLiteral("."));
    QTest::newRow("Spanish, editing, Enter") << 0 << false << int(Qt::Key_Return) << comma;
    QTest::newRow("Spanish, new student, Tab") << 0 << true << int(Qt::Key_Tab) << comma;
    QTest::newRow("Catalan, editing, Tab") << 1 << false << int(Qt::Key_Tab) << comma;
    QTest::newRow("English, new student, Enter") << 2 << true << int(Qt::Key_Return) << point;
}

void TestAlumnos::limitsTypedDownTheColumnsAreSaved()
{
    QFETCH(int, idioma);
    QFETCH(bool, adding);
    QFETCH(int, key);
    QFETCH(QStringList, typed);
    AdminFixture db(idioma);
    fill(db);
    const QLocale locale = languageLocale(idioma);
    const QList<double> limits{7.5, 2, 12.25, 0.5, 2, 3, 1, 12}; // coefficients, then penalties
    Alumnos screen;
    QStringList shown;
    whenShown([&] {
        press(screen, adding ? BotonsBD::Nuevo : BotonsBD::Editar);
        // A new record needs a name, otherwise the save would be refused and the limits would not
        // reach the table.
        if (adding)
            type(screen.txtFields[2], QStringLiteral("Pere"));
        QTest::mouseClick(screen.txtCoeficiente[1]->Text1, Qt::LeftButton);
        QCoreApplication::processEvents(); // the click's selection of the whole text
        for (const QString& value : typed) {
            QTest::keyClicks(QApplication::focusWidget(), value);
            // The key also follows the last value, so the eighth field has been left before the
            // save button is clicked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        press(screen, BotonsBD::Actualizar);
        // Reads the fields back in the order they were typed, coefficients first; both arrays are
        // used from index 1 to 4.
        for (const auto* column : {&screen.txtCoeficiente, &screen.txtPenaliza})
            for (int i = 1; i <= 4; ++i)
                shown << (*column)[i]->Text();
        leave(screen);
    });
    screen.Activar();
    QStringList expected;
    // The screen must show the limits in the format of the language under test, so the expected
    // text is built with that locale.
    for (double limit : limits)
        expected << LimitForm::Format(limit, locale);
    QCOMPARE(shown, expected);
    // The columns are listed in typing order, so position i of the row matches limits[i]. The row
    // is the new student's (3) or Ana's (1), depending on the mode.
    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT err_apren, err_alfa, err_velo, err_dicta, pen_apren, pen_alfa, "
                                "pen_velo, pen_dicta FROM ALUMNOS WHERE CODIGO=?"),
        {adding ? 3 : 1});
    for (int i = 0; i < limits.size(); ++i)
        QCOMPARE(row.value(i).toDouble(), limits[i]);
    QVERIFY(db.messages.shown.isEmpty());
}

void TestAlumnos::deleteRemovesTheStudentsRows_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("results");
    // With "yes" one student remains and none of the deleted one's results; with "no" both
    // students and the one result per table stay.
    QTest::newRow("yes") << int(vbYes) << 1 << 0;
    QTest::newRow("no") << int(vbNo) << 2 << 1;
}

void TestAlumnos::deleteRemovesTheStudentsRows()
{
    QFETCH(int, answer);
    QFETCH(int, students);
    QFETCH(int, results);
    AdminFixture db;
    fill(db);
    // Both students get the same rows, so a deletion that forgot to filter by student would be
    // caught by the count for student 1.
    for (int alumno : {1, 2}) {
        db.exec(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (?, 1, 1, 1)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO Asistencia (Alumno, fecha) VALUES (?, '14/12/26')"), {alumno});
    }
    // One message is sent by student 2 and one is addressed to him. Deleting him removes both,
    // hence the expected count of 2 * results.
    db.exec(QStringLiteral("INSERT INTO INTRANET (EMISOR, Receptor) VALUES (2, 0), (0, 2)"));
    // The answer is queued before the screen opens, because the confirmation box appears in the
    // middle of the click on Borrar.
    db.messages.answers = {answer};
    Alumnos screen;
    QString shownAfter;
    whenShown([&] {
        // Moves to the last record, so the student deleted is not the one the screen opened on.
        QTest::mouseClick(screen.Botonera->cmdBotons[Botonera::Fin], Qt::LeftButton);
        QCOMPARE(screen.txtFields[2]->Text(), QStringLiteral("Joan d'Arc"));
        press(screen, BotonsBD::Borrar);
        shownAfter = screen.txtFields[2]->Text();
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("¿ Esta seguro de borrar el registro ?"));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).toInt(), students);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=2")).toInt(), results);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno=2")).toInt(), results);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM INTRANET")).toInt(), 2 * results);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=1")).toInt(), 1);
    // Attendance rows are kept whatever the answer, unlike the results and the messages.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Asistencia WHERE Alumno=2")).toInt(), 1);
    // After a deletion the screen must move to a record that still exists; after a "no" it stays
    // where it was.
    QCOMPARE(shownAfter, students == 1 ? QStringLiteral("Ana Puig") : QStringLiteral("Joan d'Arc"));
}

// A name made only of spaces counts as blank. The save is refused with a message, the record stays
// open for correction, and cancelling it leaves the table with its two students.
void TestAlumnos::blankNameIsRefused()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    bool stillEditing = false;
    whenShown([&] {
        press(screen, BotonsBD::Nuevo);
        type(screen.txtFields[2], QStringLiteral("   "));
        press(screen, BotonsBD::Actualizar);
        stillEditing = screen.txtFields[2]->Enabled()
                       && screen.BotonsBD->cmdBotons[BotonsBD::Actualizar]->isEnabled();
        press(screen, BotonsBD::Editar); // Cancelar
        leave(screen);
    });
    screen.Activar();
    QVERIFY(stillEditing);
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("No se ha entrado el nombre del alumno\rEl alumno no puede ser actualizado"));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).toInt(), 2);
}

void TestAlumnos::teachersPasswordIsRefused()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    QString boxAfter = QStringLiteral("unset");
    whenShown([&] {
        press(screen, BotonsBD::Editar);
        // The surrounding spaces check that the comparison with the teacher's password is not
        // fooled by padding.
        type(screen.txtFields[9], QStringLiteral(" Mestre "));
        press(screen, BotonsBD::Actualizar);
        // The refused password is wiped from the box. The second save then goes through with an
        // empty box, which keeps the old password; the single message counted below proves it was
        // not refused again.
        boxAfter = screen.txtFields[9]->Text();
        press(screen, BotonsBD::Actualizar);
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(boxAfter, QString());
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("Esta clave ya está ocupada por otro usuario \rPor favor valide la clave"));
    QCOMPARE(db.messages.shown[0].style, 16);
    // The refused password was not stored; the old one still works.
    const QString hash = db.value(QStringLiteral("SELECT Clave FROM ALUMNOS WHERE CODIGO=1")).toString();
    QVERIFY(Passwords::Verify(QStringLiteral("ana1"), hash));
    QVERIFY(!Passwords::Verify(QStringLiteral("Mestre"), hash));
}

// With NouAlumno set, the screen opens already adding, with the record navigator closed, and hands
// the caller the new code in CodiNouAlumno.
void TestAlumnos::newStudentModeHandsBackTheCode()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    bool navigatorEnabled = true;
    whenShown([&] {
        navigatorEnabled = screen.Botonera->Enabled();
        QVERIFY(screen.txtFields[2]->Enabled());
        type(screen.txtFields[2], QStringLiteral("Nou"));
        // No leave() follows: in this mode a successful save closes the screen.
        press(screen, BotonsBD::Actualizar);
    });
    // The mode has to be set before Activar(), which opens the screen in it and returns only when
    // it has closed.
    screen.NouAlumno = true;
    screen.Activar();
    QVERIFY(!navigatorEnabled);
    QCOMPARE(screen.CodiNouAlumno, 3);
    QCOMPARE(db.value(QStringLiteral("SELECT Nombre FROM ALUMNOS WHERE CODIGO=3")).toString(), QStringLiteral("Nou"));
    // No password typed: the new student logs in with an empty box.
    QVERIFY(Passwords::Verify(QString(), db.value(QStringLiteral("SELECT Clave FROM ALUMNOS WHERE CODIGO=3")).toString()));
}

void TestAlumnos::newStudentModeCancelled()
{
    AdminFixture db;
    fill(db);
    // Goes through the two ways out, Cancelar and the exit button. Both must close the screen,
    // return -1 as the code and store nothing, even though a name was typed.
    for (int way = 0; way < 2; ++way) {
        Alumnos screen;
        whenShown([&] {
            type(screen.txtFields[2], QStringLiteral("Nou"));
            if (way == 0)
                press(screen, BotonsBD::Editar); // Cancelar
            else
                leave(screen);
        });
        screen.NouAlumno = true;
        screen.Activar();
        QCOMPARE(screen.CodiNouAlumno, -1);
    }
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).toInt(), 2);
}

void TestAlumnos::studentSeesOnlyHisRecord()
{
    AdminFixture db;
    fill(db);
    // The session's user is a global, set before the screen is built so that the screen opens on
    // his record with his rights.
    nAlumnoActual = 2;
    Alumnos screen;
    bool navigatorEnabled = true;
    bool limitsOpen = true;
    bool listsOpen = true;
    whenShown([&] {
        QCOMPARE(screen.txtFields[2]->Text(), QStringLiteral("Joan d'Arc"));
        navigatorEnabled = screen.Botonera->Enabled();
        press(screen, BotonsBD::Nuevo); // refused by the bar
        press(screen, BotonsBD::Editar);
        // Joined with "or", so a single open control among the limits and accesses is enough to
        // fail the test.
        limitsOpen = screen.txtCoeficiente[1]->Enabled() || screen.chAcceso[1]->isEnabled();
        listsOpen = screen.cmbCursos->Enabled() || screen.txtFields[8]->Enabled();
        // The telephone is among the data a student may still change, and the change must reach
        // his own row.
        type(screen.txtFields[6], QStringLiteral("972 000 000"));
        press(screen, BotonsBD::Actualizar);
        leave(screen);
    });
    screen.Activar();
    QVERIFY(!navigatorEnabled);
    QVERIFY(!limitsOpen);
    QVERIFY(!listsOpen);
    QCOMPARE(db.messages.shown.size(), 1); // no permission to create
    QCOMPARE(db.value(QStringLiteral("SELECT Telefono FROM ALUMNOS WHERE CODIGO=2")).toString(), QStringLiteral("972 000 000"));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).toInt(), 2);
}

void TestAlumnos::firstRunTeacherHasRights()
{
    AdminFixture db;
    fill(db);
    // User 0 must have the teacher's full rights, both on a new record and on an existing one.
    nAlumnoActual = 0;
    Alumnos screen;
    bool newOpen = false;
    bool editOpen = false;
    whenShown([&] {
        press(screen, BotonsBD::Nuevo);
        newOpen = screen.txtCoeficiente[1]->Enabled() && screen.chAcceso[9]->isEnabled();
        press(screen, BotonsBD::Editar); // Cancelar
        // The same button is pressed three times in a row: to cancel the new record, to open the
        // existing one for editing, and to cancel that edit.
        press(screen, BotonsBD::Editar);
        editOpen = screen.txtPenaliza[4]->Enabled() && screen.cmbCursos->Enabled();
        press(screen, BotonsBD::Editar);
        leave(screen);
    });
    screen.Activar();
    QVERIFY(newOpen);
    QVERIFY(editOpen);
}

// Without fill() there are no students, classes or courses. The screen must start adding on its
// own, hide the class list, and store the student with class 0.
void TestAlumnos::emptyTableStartsANewRecordWithoutClasses()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    Alumnos screen;
    bool adding = false;
    bool classVisible = true;
    whenShown([&] {
        adding = screen.txtFields[2]->Enabled();
        classVisible = screen.cmbClases->isVisible();
        type(screen.txtFields[2], QStringLiteral("Primera"));
        press(screen, BotonsBD::Actualizar);
        // Unlike new-student mode, saving here leaves the screen open, so it has to be closed.
        leave(screen);
    });
    screen.Activar();
    QVERIFY(adding);
    QVERIFY(!classVisible);
    QCOMPARE(db.value(QStringLiteral("SELECT Clase FROM ALUMNOS")).toInt(), 0);
}

// Opened with no student, the screen starts adding with New greyed: its access key, pressed out
// of habit (X11 hands the key over with its letter as text), types nothing into the name; the
// letter alone still types.
void TestAlumnos::greyedButtonsAccessKeyTypesNothing_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Spanish, Nuevo") << 0;
    QTest::newRow("Catalan, Nou") << 1;
}

void TestAlumnos::greyedButtonsAccessKeyTypesNothing()
{
    QFETCH(int, language);
    // As the program runs: its shell keeps an Alt chord from typing.
    AltChords::install();
    AdminFixture db(language);
    db.addConfig(QStringLiteral("Mestre"));
    Alumnos screen;
    QString typed;
    bool newGreyed = false;
    whenShown([&] {
        QPushButton* nuevo = screen.BotonsBD->cmdBotons[BotonsBD::Nuevo];
        newGreyed = !nuevo->isEnabled();
        // Nuevo and Nou share the access key Alt+N, so the same key events serve both languages.
        QCOMPARE(QKeySequence::mnemonic(nuevo->text()), QKeySequence(Qt::ALT | Qt::Key_N));
        QLineEdit* name = screen.txtFields[2]->Text1;
        // A line edit only receives the keyboard focus in the active window, so the window is
        // activated before setFocus().
        QApplication::setActiveWindow(&screen);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Na"));
        // sendKeyEvent takes the text apart from the key, which allows an Alt chord that still
        // carries the letter "n".
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_N, QStringLiteral("n"), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_N, QStringLiteral("n"), Qt::NoModifier);
        typed = name->text();
        leave(screen);
    });
    screen.Activar();
    QVERIFY(newGreyed);
    // "Na", then nothing from the chord, then the plain "n" give "Nan"; a chord that typed its
    // letter would give "Nann".
    QCOMPARE(typed, QStringLiteral("Nan"));
}

void TestAlumnos::longNameIsCutAtItsMaximum()
{
    AdminFixture db;
    fill(db);
    Alumnos screen;
    int widthBefore = 0, widthAfter = 0;
    whenShown([&] {
        press(screen, BotonsBD::Nuevo);
        widthBefore = screen.width();
        // Pasted at once, as a user pasting a long text would.
        screen.txtFields[2]->Text1->setFocus();
        // Inserting in one go bypasses key handling, so the field's maximum length alone has to
        // cut the 10000 letters down to FieldLengths::ShortText.
        screen.txtFields[2]->Text1->insert(QString(10000, QLatin1Char('n')));
        type(screen.txtFields[9], QStringLiteral("nova"));
        press(screen, BotonsBD::Actualizar);
        // Lets pending layout work run before measuring; otherwise a window about to grow with the
        // long name could still report its old width.
        QCoreApplication::processEvents();
        widthAfter = screen.width();
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(widthAfter, widthBefore);
    QCOMPARE(db.value(QStringLiteral("SELECT Nombre FROM ALUMNOS WHERE CODIGO=3")).toString(),
             QString(FieldLengths::ShortText, QLatin1Char('n')));
}

// What the record stores travels in the student's file: an exercise position no import would take
// back is refused at the record, told which field and why, and nothing is stored; the largest one
// a file holds is stored.
void TestAlumnos::positionNoFileHoldsIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    // 40000 is just a number above the limit of 32767, while the eleven digits do not even fit a
    // 32-bit integer, so a conversion that overflows must not slip through as a valid position.
    // The last row is the limit itself, which is accepted.
    QTest::newRow("40000") << "40000" << false;
    QTest::newRow("eleven digits") << "99999999999" << false;
    QTest::newRow("32767") << "32767" << true;
}

void TestAlumnos::positionNoFileHoldsIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    AdminFixture db;
    fill(db);
    Alumnos screen;
    bool stillEditing = false;
    bool focusOnTheField = false;
    whenShown([&] {
        press(screen, BotonsBD::Editar);
        type(screen.txtFields[8], typed);
        press(screen, BotonsBD::Actualizar);
        stillEditing = screen.txtFields[8]->Enabled();
        focusOnTheField = screen.txtFields[8]->Text1->hasFocus();
        // Pressed only while the record is still open: after a successful save the same button
        // would start a new edit.
        if (stillEditing)
            press(screen, BotonsBD::Editar); // Cancelar
        leave(screen);
    });
    screen.Activar();
    QCOMPARE(stillEditing, !stored);
    // Read as a 64-bit number so that an oversized value, had it been stored, would show as it is;
    // after a refusal the position is still 0.
    QCOMPARE(db.value(QStringLiteral("SELECT Ejercicio FROM ALUMNOS WHERE CODIGO=1")).toLongLong(),
             stored ? typed.toLongLong() : 0);
    if (stored) {
        QVERIFY(db.messages.shown.isEmpty());
        return;
    }
    // A refusal also puts the cursor back in the offending field, ready for the correction.
    QVERIFY(focusOnTheField);
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown.first().style, 48);
    QCOMPARE(db.messages.shown.first().text,
             QStringLiteral("No se puede guardar el alumno: el campo «Ejercicio» debe ser un número entero de 0 a "
                            "32767.\rCorrija el valor y vuelva a guardar; así sus datos podrán pasar a otro puesto de "
                            "trabajo."));
}

QTEST_MAIN(TestAlumnos)
#include "test_alumnos.moc"
