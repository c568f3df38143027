// The lesson screen driven by keys and clicks, then what it shows and what LECCIONES holds.
#include "MaintenanceDriver.h"
#include "maintenance/Leccion.h"

namespace {

// Each lesson reads Curso/codigo/Nombre in the order of the final SELECT. A case may append
// ";5/2/Segunda" because 5/2 sorts after 5/1, but a lesson 2/1 falls before 5/1, so that case
// spells out the whole list.
const QString FixtureLessons = QStringLiteral("1/1/Fila dominante;1/2/Fila superior;5/1/Repaso");
const QString DeleteQuestion = QString::fromUtf8("¿ Esta seguro de borrar el registro ?");
const QString TooLarge = QString::fromUtf8("El número de lección no puede ser mayor que 99.");

} // namespace

// Every test prepares the screen, hands whenShown the work to do while it is open, and only then
// calls Activar. What the screen displays is read inside that work; the database is compared once
// Activar has returned.
class TestLeccion : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void presetCourse_data();
    void presetCourse();
    void codeFieldWantsACourseFirst();
    void printButtonListsTheSelectedCourse();
};

void TestLeccion::events_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("lessons");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("editing");

    const QString none;
    QTest::newRow("new lesson added")
        << none << "N|course=5|f1=2|tab|f2=Segunda|A" << FixtureLessons + ";5/2/Segunda" << none
        << "2|Segunda" << false;
    // Leaving the code field by tab loads lesson 1/2, so its stored name appears and the entry of
    // a new lesson ends without a save.
    QTest::newRow("existing code after Nuevo is shown, nothing added")
        << none << "N|course=1|f1=2|tab" << FixtureLessons << none << "2|Fila superior" << false;
    // A lesson is identified by course and code together: code 1 exists under courses 1 and 5, yet
    // 2/1 is accepted.
    QTest::newRow("same code under another course is another lesson")
        << none << "N|course=2|f1=1|tab|f2=Uno|A"
        << "1/1/Fila dominante;1/2/Fila superior;2/1/Uno;5/1/Repaso" << none << "1|Uno" << false;
    QTest::newRow("Editar with an empty code")
        << none << "E" << FixtureLessons << "Para poder editar un registro" << "|" << false;
    QTest::newRow("Borrar with an empty code")
        << none << "B" << FixtureLessons << "Para poder borrar un registro" << "|" << false;
    QTest::newRow("built-in lesson renamed")
        << none << "first|E|f2=Dominante|A"
        << "1/1/Dominante;1/2/Fila superior;5/1/Repaso" << none << "1|Dominante" << false;
    QTest::newRow("built-in lesson delete refused without counting")
        << none << "first|B" << FixtureLessons
        << QString::fromUtf8("Esta opción no está permitida para aquellas") << "1|Fila dominante" << false;
    QTest::newRow("lesson with exercises refused")
        << none << "last|B" << FixtureLessons
        << "Para borrar una lección debe borrar antes los ejercicios asociados" << "1|Repaso" << false;
    // The setup row makes 5/2 the last lesson. The answer "yes" is given before B, so it is ready
    // when the question comes; afterwards 5/1 is the last one left.
    QTest::newRow("lesson without exercises deleted, last shown")
        << QString::fromUtf8("INSERT INTO LECCIONES VALUES (5, 2, 'Vacía')") << "yes|last|B"
        << FixtureLessons << DeleteQuestion << "1|Repaso" << false;
    QTest::newRow("empty name refused")
        << none << "N|course=5|f1=3|tab|A" << FixtureLessons
        << QString::fromUtf8("El campo código o nombre de la lección no puede estar vacío") << "3|" << true;
    // Blanks count as a name and are stored untrimmed, unlike the empty name above.
    QTest::newRow("name of blanks accepted")
        << none << "N|course=5|f1=3|tab|f2=   |A" << FixtureLessons + ";5/3/   " << none << "3|   "
        << false;
    // 100 exceeds the limit of 99, and the same message is expected twice in this run, joined by
    // "|".
    QTest::newRow("lesson 100 refused")
        << none << "N|course=5|f1=100|tab|f2=Cien|A" << FixtureLessons << TooLarge + "|" + TooLarge
        << "100|Cien" << true;
    // The first E abandons lesson 5/4. The second must start an edit, so the save changes 1/1
    // instead of inserting a row.
    QTest::newRow("new code, Cancelar, then Editar edits")
        << none << "N|course=5|f1=4|tab|E|first|E|f2=Fila|A"
        << "1/1/Fila;1/2/Fila superior;5/1/Repaso" << none << "1|Fila" << false;
    QTest::newRow("name with an apostrophe")
        << none << "N|course=5|f1=2|tab|f2=L'hora|A" << FixtureLessons + ";5/2/L'hora" << none
        << "2|L'hora" << false;
    // The code is filled last with no tab after it, so the stored lesson has not replaced "Nom"
    // when the save meets the existing 1/1.
    QTest::newRow("existing code saved by shortcut: refused, kept, still editing")
        << none << "N|course=1|f2=Nom|f1=1|alt+A" << FixtureLessons
        << "No se ha podido guardar el registro." << "1|Nom" << true;
}

void TestLeccion::events()
{
    QFETCH(QString, setup);
    QFETCH(QString, steps);
    ContentFixture db;
    // Statements are cut at every semicolon, so a setup text cannot hold one inside a literal. An
    // empty setup runs nothing.
    for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        db.exec(statement);
    Leccion screen;
    QString fields;
    bool stillEditing = false;
    whenShown([&] {
        runSteps(screen, db, steps, screen.cmbCursos);
        fields = fieldTexts(screen, 2);
        stillEditing = editing(screen);
    });
    screen.Activar();
    QTEST(db.rows(QStringLiteral("SELECT Curso, codigo, Nombre FROM LECCIONES ORDER BY Curso, codigo")),
          "lessons");
    QTEST(db.shown(), "messages");
    QTEST(fields, "fields");
    QTEST(stillEditing, "editing");
}

void TestLeccion::presetCourse_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("fields");
    QTest::newRow("course with lessons: its first") << 1 << "1|Fila dominante";
    // No fixture lesson belongs to course 2; the lone "|" is two empty fields joined.
    QTest::newRow("course without lessons: empty") << 2 << "|";
}

// The preset locks list and fields; the navigator still runs over every course's lessons.
void TestLeccion::presetCourse()
{
    QFETCH(int, course);
    ContentFixture db;
    Leccion screen;
    // The preset has to be in place before Activar opens the screen.
    screen.Curso = course;
    whenShown([&] {
        QTEST(fieldTexts(screen, 2), "fields");
        QCOMPARE(screen.cmbCursos->Clau(), course);
        QVERIFY(!screen.cmbCursos->Enabled());
        QVERIFY(!screen.txtFields[1]->Enabled());
        QVERIFY(!editing(screen));
        runSteps(screen, db, QStringLiteral("last"));
        QCOMPARE(fieldTexts(screen, 2), QStringLiteral("1|Repaso"));
        // Neither preset is 5, so this passes only if the disabled list followed the navigator to
        // lesson 5/1.
        QCOMPARE(screen.cmbCursos->Clau(), 5);
    });
    screen.Activar();
}

void TestLeccion::codeFieldWantsACourseFirst()
{
    ContentFixture db;
    Leccion screen;
    whenShown([&] {
        runSteps(screen, db, QStringLiteral("N|f1=3"));
        QCOMPARE(screen.txtFields[1]->Text(), QString());
        // isAncestorOf is false for the widget itself, so the focus must be on a child inside the
        // course list.
        QVERIFY(screen.cmbCursos->isAncestorOf(QApplication::focusWidget()));
    });
    screen.Activar();
}

void TestLeccion::printButtonListsTheSelectedCourse()
{
    ContentFixture db;
    Leccion screen;
    QString title;
    QString course;
    whenShown([&] {
        // The last lesson is 5/1, which makes course 5 the one whose name the listing must carry.
        runSteps(screen, db, QStringLiteral("last"));
        title = printButtonOpens(screen, &course);
    });
    screen.Activar();
    QVERIFY2(!title.isEmpty(), "no listing opened");
    QCOMPARE(course.toUpper(), QStringLiteral("CURSO PROPIO"));
}

QTEST_MAIN(TestLeccion)
#include "test_leccion.moc"
