// The course screen driven by keys and clicks, then what it shows and what CURSOS holds.
#include "MaintenanceDriver.h"
#include "maintenance/Cursos.h"

#include <QRadioButton>

namespace {

// Courses as code/name/type, joined by semicolons in code order. This is the form in which
// events() reads CURSOS back, so rows can build their expectation by adding text before or after
// it.
const QString FixtureCourses = QString::fromUtf8("1/Aprendizaje/1;2/Alfanumérico/2;5/Curso propio/1");
const QString DeleteQuestion = QString::fromUtf8("¿ Esta seguro de borrar el registro ?");

} // namespace

// events() runs the table of scenarios and compares the stored courses, messages, field texts and
// editing state. The other slots check what those columns cannot express, such as enabled buttons,
// captions and the listing.
class TestCursos : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void cancelLeavesTypeOneDisabled();
    void lessonsButtonNeedsAName();
    void catalanCaptions();
    void printButtonOpensTheCourseListing();
};

void TestCursos::events_data()
{
    // `setup` holds SQL run before the screen exists and `steps` the input separated by bars.
    // `fields` gives the code and the name as left on screen, so a lone bar means both are empty.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("courses");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("editing");

    const QString none;
    // No step picks a type, so the final 1 in 7/Mecanografía/1 is the type a new course gets by
    // default.
    QTest::newRow("new course added")
        << none << QString::fromUtf8("N|f1=7|tab|f2=Mecanografía|A")
        << FixtureCourses + QString::fromUtf8(";7/Mecanografía/1") << none
        << QString::fromUtf8("7|Mecanografía") << false;
    // Leaving the code field finds course 5, shows its name and ends the editing that Nuevo had
    // begun.
    QTest::newRow("existing code after Nuevo is shown, nothing added")
        << none << "N|f1=5|tab" << FixtureCourses << none << "5|Curso propio" << false;
    QTest::newRow("Editar with an empty code")
        << none << "E" << FixtureCourses << "Para poder editar un registro" << "|" << false;
    QTest::newRow("Borrar with an empty code")
        << none << "B" << FixtureCourses << "Para poder borrar un registro" << "|" << false;
    QTest::newRow("blank or 0 code starts nothing")
        << none << "f1=0|tab" << FixtureCourses << none << "0|" << false;
    QTest::newRow("built-in course renamed, its type kept")
        << none << QString::fromUtf8("first|E|f2=Básico|A")
        << QString::fromUtf8("1/Básico/1;2/Alfanumérico/2;5/Curso propio/1") << none
        << QString::fromUtf8("1|Básico") << false;
    // The message differs from the one about associated lessons further down, which shows which
    // check stopped the deletion.
    QTest::newRow("built-in course delete refused without counting")
        << none << "first|B" << FixtureCourses
        << QString::fromUtf8("Esta opción no está permitida para aquellos") << "1|Aprendizaje" << false;
    // The save leaves the row as it was, gives no message and keeps the screen in editing.
    QTest::newRow("type-4 course cannot be saved")
        << "INSERT INTO CURSOS VALUES (4, 'Dictados', 4)" << "f1=4|tab|E|A"
        << "1/Aprendizaje/1;2/Alfanumérico/2;4/Dictados/4;5/Curso propio/1" << none
        << "4|Dictados" << true;
    QTest::newRow("course with lessons refused")
        << none << "f1=5|tab|B" << FixtureCourses
        << "Para borrar un curso debe borrar antes las lecciones asociadas" << "5|Curso propio" << false;
    // The answer comes before B, since the question is asked during that step. With 6 gone, 5 is
    // the highest code left and is the one shown.
    QTest::newRow("own course without lessons deleted, last shown")
        << "INSERT INTO CURSOS VALUES (6, 'Sexto', 2)" << "yes|f1=6|tab|B" << FixtureCourses
        << DeleteQuestion << "5|Curso propio" << false;
    // Course 7 is there to tell the two outcomes apart: after No the screen moves to the last
    // course, 7, instead of staying on 6.
    QTest::newRow("delete answered No shows the last course")
        << "INSERT INTO CURSOS VALUES (6, 'Sexto', 2), (7, 'Siete', 3)" << "no|f1=6|tab|B"
        << FixtureCourses + ";6/Sexto/2;7/Siete/3" << DeleteQuestion << "7|Siete" << false;
    // The same step E acts as Cancelar while the new code is being entered and as Editar once the
    // first course is shown. Code 8 must therefore never reach CURSOS.
    QTest::newRow("new code, Cancelar, then Editar edits")
        << none << "N|f1=8|tab|E|first|E|f2=Uno|A"
        << QString::fromUtf8("1/Uno/1;2/Alfanumérico/2;5/Curso propio/1") << none << "1|Uno" << false;
    // The apostrophe must reach the table as typed and not break the statement that stores it.
    QTest::newRow("name with an apostrophe")
        << none << "N|f1=9|tab|f2=L'escola|A" << FixtureCourses + ";9/L'escola/1" << none
        << "9|L'escola" << false;
    // CURSOS receives a single blank as the name, while the field on screen reads as empty.
    QTest::newRow("empty name stored as a blank")
        << none << "N|f1=9|tab|A" << FixtureCourses + ";9/ /1" << none << "9|" << false;
    // The empty code is stored as 0 and sorts before the fixture courses, hence the expectation
    // starts with it. On screen the code stays empty.
    QTest::newRow("Nuevo then Actualizar saves code 0")
        << none << "N|A" << "0/ /1;" + FixtureCourses << none << "|" << false;
    // There is no tab step here, unlike the earlier row where leaving the field brings up course
    // 5. The save itself is refused, and the typed code remains with an empty name.
    QTest::newRow("existing code saved by shortcut: refused, kept, still editing")
        << none << "N|f1=5|alt+A" << FixtureCourses << "No se ha podido guardar el registro." << "5|"
        << true;
}

void TestCursos::events()
{
    QFETCH(QString, setup);
    QFETCH(QString, steps);
    ContentFixture db;
    // SkipEmptyParts makes an empty setup run nothing. The split is on every semicolon, so a setup
    // statement must not contain one inside a literal.
    for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        db.exec(statement);
    Cursos screen;
    QString fields;
    bool stillEditing = false;
    whenShown([&] {
        runSteps(screen, db, steps);
        // Fields and editing state are captured while the screen is up; the table and messages are
        // compared after Activar returns.
        fields = fieldTexts(screen, 2);
        stillEditing = editing(screen);
    });
    screen.Activar();
    // QTEST compares with the named column of the current row. ORDER BY fixes the order, so the
    // whole table can be checked as one string.
    QTEST(db.rows(QStringLiteral("SELECT Curso, Nombre, tipo FROM CURSOS ORDER BY Curso")), "courses");
    QTEST(db.shown(), "messages");
    QTEST(fields, "fields");
    QTEST(stillEditing, "editing");
}

void TestCursos::cancelLeavesTypeOneDisabled()
{
    ContentFixture db;
    Cursos screen;
    whenShown([&] {
        // Typing a free code after Nuevo enables the type buttons, which the next check confirms
        // before E cancels the new course.
        runSteps(screen, db, QStringLiteral("last|N|f1=7|tab"));
        QVERIFY(screen.opgModulo[1]->isEnabled());
        runSteps(screen, db, QStringLiteral("E"));
        QVERIFY(!screen.BotonsBD->Registre_Nou);
        QVERIFY(screen.opgModulo[1]->isChecked());
        // The type buttons are indexed from 1 to 3, matching the course types. After cancelling,
        // type 1 stays checked but none can be changed, although the name field remains enabled.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(!screen.opgModulo[i]->isEnabled());
        QVERIFY(screen.txtFields[1]->Enabled());
        QCOMPARE(fieldTexts(screen, 2), QStringLiteral("|"));
    });
    screen.Activar();
}

void TestCursos::lessonsButtonNeedsAName()
{
    ContentFixture db;
    Cursos screen;
    whenShown([&] {
        // Nuevo leaves the name empty, so the lessons button must answer with the message alone.
        runSteps(screen, db, QStringLiteral("N"));
        QTest::mouseClick(screen.cmdLecciones, Qt::LeftButton);
    });
    screen.Activar();
    QCOMPARE(db.shown(), QStringLiteral("No se pueden entrar las lecciones sin entrar el nombre del curso"));
}

void TestCursos::catalanCaptions()
{
    ContentFixture db(1);
    Cursos screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("Manteniment de cursos"));
    QCOMPARE(screen.opgModulo[1]->text(), QStringLiteral("Aprenentatge"));
    QCOMPARE(screen.BotonsBD->cmdBotons[BotonsBD::Nuevo]->text(), QStringLiteral("&Nou"));
}

void TestCursos::printButtonOpensTheCourseListing()
{
    ContentFixture db;
    Cursos screen;
    QString title;
    // The title is copied out during the callback and checked after Activar. The comparison
    // ignores case, and a failure prints the title actually found.
    whenShown([&] { title = printButtonOpens(screen); });
    screen.Activar();
    QVERIFY2(title.contains(QStringLiteral("cursos"), Qt::CaseInsensitive), qPrintable(title));
}

QTEST_MAIN(TestCursos)
#include "test_cursos.moc"
