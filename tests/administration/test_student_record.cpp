// The rules of an ALUMNOS row: the two-decimal limit form, what a row shows and stores, the
// password rules and the removal of a deleted student's other rows.
#include "AdminFixture.h"
#include "administration/LimitForm.h"
#include "administration/Passwords.h"
#include "administration/StudentRecord.h"
#include "core/ValueRules.h"

#include <QtTest>

// Checks how a student's data travels from typed text to an ALUMNOS row and back. The first tests
// give LimitForm, Passwords and TeacherRights plain values and need no database. The later ones
// each build their own AdminFixture, so no test depends on rows left by another. They write
// through a Recordset with StudentRecord::Write, then look at the row both with direct SQL and
// through StudentRecord::Show, so that an error made alike in writing and reading still shows. The
// last one counts what RemoveDependentRows deletes and what it must leave alone.
class TestStudentRecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot with the same name plus _data is not a test
    // itself: it runs first and fills the table whose rows the test then takes one by one.
    void limitForm_data();
    void limitForm();
    void limitStored_data();
    void limitStored();
    void pointIsTypedWhereTheLanguageWritesIt_data();
    void pointIsTypedWhereTheLanguageWritesIt();
    void passwordsAreHashes();
    void teacherRights_data();
    void teacherRights();
    void writeAndShow();
    void editKeepsRegistrationDateAndPassword();
    void teacherPasswordCheck();
    void removeDependentRows();
};

namespace {
// A fixed locale, so that the decimal comma in the expected texts does not depend on the settings
// of the machine running the tests.
const QLocale spanish(QLocale::Spanish, QLocale::Spain);
}

// The form has at least two digits before the separator and two after it, and its value stays
// within 0 to 100. So 3,456 is rounded to 03,46, 250 is capped to 100,00, and -3, letters or
// nothing at all give 00,00.
void TestStudentRecord::limitForm_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::newRow("five") << "5" << "05,00";
    QTest::newRow("comma decimal") << "7,5" << "07,50";
    QTest::newRow("rounded to two") << "3,456" << "03,46";
    QTest::newRow("half") << "0,5" << "00,50";
    QTest::newRow("letters") << "abc" << "00,00";
    QTest::newRow("empty") << "" << "00,00";
    QTest::newRow("blanks around") << "  12  " << "12,00";
    QTest::newRow("hundred") << "100" << "100,00";
    QTest::newRow("above hundred is capped") << "250" << "100,00";
    QTest::newRow("negative") << "-3" << "00,00";
}

void TestStudentRecord::limitForm()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QCOMPARE(LimitForm::Normalise(entry, spanish), shown);
}

// The way back from text to the number kept in the row. Stored takes the normalised form (07,50
// gives 7.5) and also an entry not yet normalised (12,5 gives 12.5); an empty field counts as 0.
void TestStudentRecord::limitStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("form") << "05,00" << 5.0;
    QTest::newRow("decimals") << "07,50" << 7.5;
    QTest::newRow("hundred stays hundred") << "100,00" << 100.0;
    QTest::newRow("raw entry") << "12,5" << 12.5;
    QTest::newRow("zero form") << "00,00" << 0.0;
}

void TestStudentRecord::limitStored()
{
    QFETCH(QString, field);
    QFETCH(double, stored);
    QCOMPARE(LimitForm::Stored(field, spanish), stored);
}

// English writes its decimals after a point, so there the point types ("1.5" shows 01.50, not
// 15.00); in a comma language the separator is typed as a comma.
void TestStudentRecord::pointIsTypedWhereTheLanguageWritesIt_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Spanish") << 0 << true << "15,00";
    QTest::newRow("Catalan") << 1 << true << "15,00";
    QTest::newRow("English") << 2 << false << "01.50";
}

void TestStudentRecord::pointIsTypedWhereTheLanguageWritesIt()
{
    QFETCH(int, idioma);
    const QLocale locale = languageLocale(idioma);
    // QTEST compares with the column of that name in the current data row.
    QTEST(LimitForm::DropsPoint(locale), "dropped");
    // Plays the keystrokes 1, point, 5. Where the point is dropped the field is left holding 15,
    // so Normalise gives 15,00; in English the point arrives and 1.5 gives 01.50.
    const QString typed = LimitForm::DropsPoint(locale) ? QStringLiteral("15") : QStringLiteral("1.5");
    QTEST(LimitForm::Normalise(typed, locale), "shown");
}

void TestStudentRecord::passwordsAreHashes()
{
    const QString hash = Passwords::Hash(QStringLiteral("Secreto"));
    QVERIFY(Passwords::IsHash(hash));
    QVERIFY(!hash.contains(QStringLiteral("Secreto")));
    // Blanks around the typed password do not count, but upper and lower case do, as the next
    // check shows.
    QVERIFY(Passwords::Verify(QStringLiteral("  Secreto "), hash));
    QVERIFY(!Passwords::Verify(QStringLiteral("secreto"), hash));
    // A stored value that is not a hash matches nothing, not even the identical text. The same
    // holds for an empty stored value against an empty password.
    QVERIFY(!Passwords::Verify(QStringLiteral("Secreto"), QStringLiteral("Secreto")));
    QVERIFY(!Passwords::Verify(QString(), QString()));
    // A password of blanks only is hashed as the empty one, so typing nothing matches it.
    QVERIFY(Passwords::Verify(QString(), Passwords::Hash(QStringLiteral("  "))));
}

// The codes -1 and 0 carry the teacher's rights by themselves. A student's code, here 3, has them
// only when the flag is set.
void TestStudentRecord::teacherRights_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("rights");
    QTest::newRow("login teacher") << -1 << false << true;
    QTest::newRow("first-run teacher") << 0 << false << true;
    QTest::newRow("student") << 3 << false << false;
    QTest::newRow("student with the teacher's password") << 3 << true << true;
}

void TestStudentRecord::teacherRights()
{
    QFETCH(int, code);
    QFETCH(bool, flag);
    QFETCH(bool, rights);
    QCOMPARE(StudentRecord::TeacherRights(code, flag), rights);
}

void TestStudentRecord::writeAndShow()
{
    AdminFixture db;
    // The 2 given here comes back below as acc_Automat in the row and as accAutomat when shown.
    StudentRecord::StudentFields f = StudentRecord::NewRecord(2);
    f.nombre = QStringLiteral("Joan d'Arc");
    // An address of blanks only, and the postal code this test leaves as NewRecord gives it, are
    // both stored as a single blank and not as an empty text.
    f.direccion = QStringLiteral("   ");
    f.telefono = QStringLiteral("555");
    f.clave = QStringLiteral("clau");
    f.curso = 5;
    f.leccion = 1;
    f.clase = 0;
    f.ejercicio = QStringLiteral("3");
    // The array index chooses the column: 2 goes to Acc_Velo and err_velo, 0 to Acc_Apren and
    // pen_apren. Setting different indexes lets the test notice a limit or an access that lands in
    // the wrong column.
    f.acceso[2] = true;
    f.coeficiente[2] = QStringLiteral("07,50");
    f.penaliza[0] = QStringLiteral("100,00");

    Recordset rs = db.cliente.ObrirRecordset(QStringLiteral("ALUMNOS"));
    rs.AddNew();
    // With true the row is a new one and takes the date given here as Fecha_Alta. Write only fills
    // the row opened by AddNew; Update then stores it.
    StudentRecord::Write(rs, f, true, QDate(2026, 12, 14), spanish);
    rs.Update();

    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT Nombre, Direccion, codpost, Telefono, Fecha_Alta, Clave, "
                                "Curso, Leccion, Clase, Ejercicio, Acc_Velo, Acc_Apren, err_velo, "
                                "pen_apren, acc_Automat FROM ALUMNOS"));
    QCOMPARE(row.value(0).toString(), QStringLiteral("Joan d'Arc"));
    QCOMPARE(row.value(1).toString(), QStringLiteral(" "));
    QCOMPARE(row.value(2).toString(), QStringLiteral(" "));
    QCOMPARE(row.value(3).toString(), QStringLiteral("555"));
    QCOMPARE(row.value(4).toString(), QStringLiteral("2026-12-14"));
    QVERIFY(Passwords::Verify(QStringLiteral("clau"), row.value(5).toString()));
    QCOMPARE(row.value(6).toInt(), 5);
    QCOMPARE(row.value(7).toInt(), 1);
    QCOMPARE(row.value(8).toInt(), 0);
    QCOMPARE(row.value(9).toInt(), 3);
    QCOMPARE(row.value(10).toInt(), 1);
    QCOMPARE(row.value(11).toInt(), 0);
    QCOMPARE(row.value(12).toDouble(), 7.5);
    QCOMPARE(row.value(13).toDouble(), 100.0);
    QCOMPARE(row.value(14).toInt(), 2);
    // When the password was set goes with it, as the value rules take it.
    const QVariant set = FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT PasswordSet FROM ALUMNOS")).value(0);
    // The time is read back as UTC and may differ by less than a minute from now, which leaves
    // room for a slow run but would catch a local time stored as UTC where the two differ.
    QVERIFY(qAbs(QDateTime::fromString(set.toString(), Qt::ISODateWithMs).secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(!ValueRules::Check(QStringLiteral("ALUMNOS"), {QStringLiteral("PasswordSet")}, {set}));

    // Opened again, so that Show reads the row as it was stored.
    rs = db.cliente.ObrirRecordset(QStringLiteral("ALUMNOS"));
    const StudentRecord::StudentFields shown = StudentRecord::Show(rs, spanish);
    QCOMPARE(shown.nombre, QStringLiteral("Joan d'Arc"));
    QCOMPARE(shown.clave, QString()); // never shown
    QCOMPARE(shown.coeficiente[2], QStringLiteral("07,50"));
    QCOMPARE(shown.coeficiente[0], QStringLiteral("00,00"));
    QCOMPARE(shown.penaliza[0], QStringLiteral("100,00"));
    QCOMPARE(shown.acceso[2], true);
    QCOMPARE(shown.accAutomat, 2);
    QCOMPARE(shown.fechaAlta, QStringLiteral("2026-12-14"));
}

void TestStudentRecord::editKeepsRegistrationDateAndPassword()
{
    AdminFixture db;
    const QString set = QStringLiteral("2025-09-01T08:00:00.000Z");
    db.exec(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Fecha_Alta, Clave, PasswordSet) VALUES (4, 'Ana', '2025-09-01', ?, ?)"),
            {Passwords::Hash(QStringLiteral("vella")), set});
    Recordset rs = db.cliente.ObrirRecordset(QStringLiteral("ALUMNOS"));
    // Show leaves clave empty. That emptiness is what tells Write below that no new password was
    // typed.
    StudentRecord::StudentFields f = StudentRecord::Show(rs, spanish);
    f.nombre = QStringLiteral("Ana Puig");
    rs.Edit();
    // With false the date given is not used: Fecha_Alta stays 2025-09-01 although 2026-12-14 is
    // passed. The empty clave leaves both Clave and PasswordSet as they were.
    StudentRecord::Write(rs, f, false, QDate(2026, 12, 14), spanish);
    rs.Update();
    const QVariantList row =
        FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT Nombre, Fecha_Alta, Clave, PasswordSet FROM ALUMNOS"));
    QCOMPARE(row.value(0).toString(), QStringLiteral("Ana Puig"));
    QCOMPARE(row.value(1).toString(), QStringLiteral("2025-09-01"));
    QVERIFY(Passwords::Verify(QStringLiteral("vella"), row.value(2).toString()));
    QCOMPARE(row.value(3).toString(), set);

    // A new password typed: set now.
    rs = db.cliente.ObrirRecordset(QStringLiteral("ALUMNOS"));
    f = StudentRecord::Show(rs, spanish);
    f.clave = QStringLiteral("nova");
    rs.Edit();
    StudentRecord::Write(rs, f, false, QDate(2026, 12, 14), spanish);
    rs.Update();
    // Comparing the texts compares the times, because both are written in the same ISO layout,
    // from year down to milliseconds.
    QVERIFY(FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT PasswordSet FROM ALUMNOS")).value(0).toString() > set);
}

// The typed password is compared with the one in the configuration by the same rules: blanks
// around it are ignored, case matters, and an empty entry is refused.
void TestStudentRecord::teacherPasswordCheck()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    QVERIFY(StudentRecord::IsTeacherPassword(db.cliente, QStringLiteral(" Mestre  ")));
    QVERIFY(!StudentRecord::IsTeacherPassword(db.cliente, QStringLiteral("mestre")));
    QVERIFY(!StudentRecord::IsTeacherPassword(db.cliente, QString()));
}

void TestStudentRecord::removeDependentRows()
{
    AdminFixture db;
    db.addStudent(1, QStringLiteral("Ana"), QStringLiteral("a"), 1);
    db.addStudent(2, QStringLiteral("Joan d'Arc"), QStringLiteral("b"), 1);
    // Both students get one row in each table, so a delete that forgot its condition would show in
    // the rows of student 1.
    for (int alumno : {1, 2}) {
        db.exec(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (?, 1, 1, 1)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO PCONTROL (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO ALUM_ALB (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO ALUM_BD (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO ALUM_PNUMER (Alumno) VALUES (?)"), {alumno});
        db.exec(QStringLiteral("INSERT INTO Asistencia (Alumno, fecha) VALUES (?, '14/12/26')"), {alumno});
    }
    // Student 2 is the sender of one message and the receiver of another; both must go, and the
    // one from 1 to 0 must stay.
    db.exec(QStringLiteral("INSERT INTO INTRANET (EMISOR, Receptor) VALUES (2, 0), (0, 2), (1, 0)"));

    // A code that is not a number, or is 0, deletes nothing. The 0 matters here, since each of the
    // three messages has 0 on one side and would otherwise be taken.
    QCOMPARE(StudentRecord::RemoveDependentRows(db.cliente, QStringLiteral(" abc ")), 0);
    QCOMPARE(StudentRecord::RemoveDependentRows(db.cliente, QStringLiteral("0")), 0);
    // Nine rows: one in each of the seven tables listed below and the two messages. The attendance
    // row is not among them. Blanks around the code are accepted.
    QCOMPARE(StudentRecord::RemoveDependentRows(db.cliente, QStringLiteral(" 2 ")), 9);

    const QStringList tables = {QStringLiteral("EJER_ALUM"), QStringLiteral("EJER_LETRAS"),
                                QStringLiteral("EDITORTEXTE"), QStringLiteral("PCONTROL"),
                                QStringLiteral("ALUM_ALB"), QStringLiteral("ALUM_BD"),
                                QStringLiteral("ALUM_PNUMER")};
    for (const QString& table : tables) {
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE Alumno=2")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE Alumno=1")).toInt(), 1);
    }
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM INTRANET")).toInt(), 1);
    // Attendance stays.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Asistencia WHERE Alumno=2")).toInt(), 1);
}

// Runs with a QCoreApplication and no GUI, so no test here may create a widget. The include after
// it is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestStudentRecord)
#include "test_student_record.moc"
