// The class screen driven by keys and clicks, then what it shows and what CLASES holds.
#include "../maintenance/MaintenanceDriver.h"
#include "administration/Clases.h"

namespace {

// Compared as the complete message text, spacing included, by the two rows that reach the
// question.
const QString DeleteQuestion = QString::fromUtf8("¿ Esta seguro de borrar el registro ?");

} // namespace

// Runs the Clases screen from short scripts, one table row per case. events prepares the database,
// hands whenShown a callback that plays the steps and notes the screen's state, and then calls
// Activar; the table and the messages are compared after Activar returns. The listing test uses
// the same callback pattern for the print button.
class TestClases : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void printButtonOpensTheClassListing();
};

// Steps are separated by "|": letters press the toolbar buttons, "f1=2" fills a field and "tab"
// leaves it. Expected classes are written code/name and joined by ";", and expected fields are
// joined by "|". The word yes or no comes ahead of the B whose question it answers.
void TestClases::events_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("editing");

    const QString none;
    QTest::newRow("new class added")
        << none << "N|f1=2|tab|f2=Segundo B|A" << "1/Primero A;2/Segundo B" << none << "2|Segundo B"
        << false;
    QTest::newRow("first class of an empty table")
        << "DELETE FROM ALUMNOS;DELETE FROM CLASES" << "N|f1=1|tab|f2=Uno|A" << "1/Uno" << none
        << "1|Uno" << false;
    QTest::newRow("existing code after Nuevo is shown, nothing added")
        << none << "N|f1=1|tab" << "1/Primero A" << none << "1|Primero A" << false;
    QTest::newRow("Editar with an empty code")
        << none << "E" << "1/Primero A" << "Para poder editar un registro" << "|" << false;
    QTest::newRow("Borrar with an empty code")
        << none << "B" << "1/Primero A" << "Para poder borrar un registro" << "|" << false;
    QTest::newRow("class with students refused")
        << none << "first|B" << "1/Primero A" << "Esta clase no se puede borrar" << "1|Primero A" << false;
    // Both fields open and empty; the bar itself goes back to idle on an empty table.
    QTest::newRow("deleting the only class starts a new one")
        << "DELETE FROM ALUMNOS" << "yes|first|B|f2=Nueva" << "" << DeleteQuestion << "|Nueva" << false;
    // Code 2 was on show when B was pressed, yet after No the screen stands on 3, the last class,
    // and all three rows remain.
    QTest::newRow("delete answered No shows the last class")
        << "INSERT INTO CLASES VALUES (2, 'B'), (3, 'C')" << "no|f1=2|tab|B" << "1/Primero A;2/B;3/C"
        << DeleteQuestion << "3|C" << false;
    QTest::newRow("Nuevo then Actualizar saves code 0")
        << none << "N|A" << "0/;1/Primero A" << none << "|" << false;
    QTest::newRow("new code, Cancelar, then Editar edits")
        << none << "N|f1=4|tab|E|first|E|f2=Primero|A" << "1/Primero" << none << "1|Primero" << false;
    QTest::newRow("name with an apostrophe")
        << none << "N|f1=5|tab|f2=L'aula|A" << "1/Primero A;5/L'aula" << none << "5|L'aula" << false;
    // Without a tab the code field is not left before saving, so the existing class is not looked
    // up as it is in the row that uses tab. The save is refused and the fields keep "1" and an
    // empty name.
    QTest::newRow("existing code saved by shortcut: refused, kept, still editing")
        << none << "N|f1=1|alt+A" << "1/Primero A" << "No se ha podido guardar el registro." << "1|"
        << true;
}

void TestClases::events()
{
    QFETCH(QString, setup);
    QFETCH(QString, steps);
    ContentFixture db;
    // Splitting at semicolons means a setup statement cannot contain one itself; an empty setup
    // runs nothing.
    for (const QString& statement : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        db.exec(statement);
    Clases screen;
    QString fields;
    bool stillEditing = false;
    // Must be registered before Activar. The fields and the editing state are copied into locals
    // while the screen is up, so they can be compared afterwards.
    whenShown([&] {
        runSteps(screen, db, steps);
        fields = fieldTexts(screen, 2);
        stillEditing = editing(screen);
    });
    screen.Activar();
    // Sorted by code so that the expected text does not depend on the order of insertion.
    QTEST(db.rows(QStringLiteral("SELECT Clase, Nombre FROM CLASES ORDER BY Clase")), "classes");
    QTEST(db.shown(), "messages");
    QTEST(fields, "fields");
    QTEST(stillEditing, "editing");
}

void TestClases::printButtonOpensTheClassListing()
{
    ContentFixture db;
    Clases screen;
    QString title;
    whenShown([&] { title = printButtonOpens(screen); });
    screen.Activar();
    QVERIFY2(title.contains(QStringLiteral("clases"), Qt::CaseInsensitive), qPrintable(title));
}

// Widgets need a full QApplication, so the GUI-less main will not do here.
QTEST_MAIN(TestClases)
#include "test_clases.moc"
