// The exercise screen driven by keys and clicks, then what it shows and what EJERCICIOS and the
// letter index hold.
#include "MaintenanceDriver.h"
#include "maintenance/EJERCICI.h"

#include "core/Lookups.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "support/ModalWait.h"

#include <QDate>
#include <QPlainTextEdit>

namespace {

// What db.rows returns for the exercise keys when nothing was added or deleted: columns joined by
// "/", rows by ";", sorted by course, lesson and number. Events that must leave EJERCICIOS alone
// are compared with it.
const QString FixtureExercises = QStringLiteral("1/1/1;1/1/2;1/2/1;5/1/1");
const QString DeleteQuestion = QString::fromUtf8("¿ Esta seguro de borrar el registro ?");
// Index rows of exercises 5/1/1 and 1/1/1, as the shipped databases hold them.
const QString IndexSetup = QStringLiteral(
    "INSERT INTO indletras VALUES (50101, 'e', 1), (50101, 'g', 1), (10101, 'a', 1)");

// Adds one step of its own, memo=, to those runSteps knows. The lambda returns true once it has
// dealt with a step and false for one that is not its own.
void run(EJERCICI& screen, ContentFixture& db, const QString& steps)
{
    runSteps(screen, db, steps, screen.cmbCursos, screen.cmbLecciones, [&](const QString& step) {
        if (!step.startsWith(QStringLiteral("memo=")))
            return false;
        // Escapes for the table: \r and \n.
        QString text = step.mid(5);
        // The tables write a line break as visible characters, so "memo=Sol\\r\\nsal" in the
        // source arrives here as backslash letters and becomes a real CR LF before it reaches the
        // text box.
        text.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        screen.txtMemo->setPlainText(text);
        return true;
    });
}

} // namespace

// Each test builds its own fixture and screen. The whenShown callback has to be set up before
// Activar, because the checks after Activar rely on what the callback collected while the screen
// was up. A QCOMPARE or QVERIFY that fails inside a callback leaves only that lambda, so the rest
// of the test still runs.
class TestEjercici : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void savedTextIsCleanedAndIndexed();
    void timesAndSpeeds_data();
    void timesAndSpeeds();
    void positionedStart_data();
    void positionedStart();
    void printRecord_data();
    void printRecord();
    void megabyteTextSaved();
    void documentInCatalan();
    void longTextPrintedWhole();
    void printButtonOpensTheOutputDialog();
};

// Steps are separated by "|": N, E, B and A press the buttons, f1 to f4 fill number, comment, time
// and speed, and tab leaves the field. yes and no give the answer to a question and come before
// the step that asks it. The fields column lists the four fields in the same order.
void TestEjercici::events_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("exercises");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("editing");

    const QString none;
    // The first number packs the exercise key as course * 10000 + lesson * 100 + number: 5/1/1
    // gives 50101 and 1/2/2 gives 10202. Lesson and number have two digits each.
    const QString fixtureIndex = QStringLiteral("10101/a;50101/e;50101/g");
    // Leaving the number field looks the key up. 1/1/2 exists, so the new entry ends, the stored
    // exercise is shown and editing is false.
    QTest::newRow("existing number after Nuevo is shown, bar idle")
        << IndexSetup << "N|course=1|lesson=1|f1=2|tab" << FixtureExercises << fixtureIndex << none
        << QString::fromUtf8("2|asdf jklñ|00:02:00|0") << false;
    // After last, the screen holds 5/1/1. Nuevo clears number and comment but leaves its 00:01:00
    // and 0 as the values for the next entry, which later rows use by starting with last|N.
    QTest::newRow("Nuevo keeps time and speed")
        << IndexSetup << "last|N" << FixtureExercises << fixtureIndex << none << "||00:01:00|0" << true;
    QTest::newRow("a number 0 starts nothing")
        << IndexSetup << "N|course=5|lesson=1|f1=0|tab" << FixtureExercises << fixtureIndex << none
        << "0|||" << true;
    // With no exercise on the screen the button only gives its message: the fields stay empty and
    // no edit begins.
    QTest::newRow("Editar without a number")
        << IndexSetup << "E" << FixtureExercises << fixtureIndex << "Para poder editar un registro"
        << "|||" << false;
    // The message is the only one expected, so the delete question is not asked when there is
    // nothing to delete.
    QTest::newRow("Borrar without a number")
        << IndexSetup << "B" << FixtureExercises << fixtureIndex << "Para poder borrar un registro"
        << "|||" << false;
    // The refusal comes before the question: first shows 1/1/1, and B leaves the exercise, its
    // index row and the display as they were.
    QTest::newRow("built-in exercise never deleted")
        << IndexSetup << "first|B" << FixtureExercises << fixtureIndex
        << QString::fromUtf8("Esta opción no está permitida para aquellos") << "1|asdf|00:02:00|0" << false;
    // Only the rows of 50101 go; 10101/a has to survive, which a delete without the key condition
    // would fail. Afterwards the screen moves to the last exercise left, 1/2/1, whose comment is
    // qwer.
    QTest::newRow("own exercise deleted with its index rows only")
        << IndexSetup << "yes|last|B" << "1/1/1;1/1/2;1/2/1" << "10101/a" << DeleteQuestion
        << "1|qwer|00:03:00|0" << false;
    QTest::newRow("delete answered No shows the last exercise")
        << IndexSetup << "no|last|B" << FixtureExercises << fixtureIndex << DeleteQuestion
        << "1|Repaso 1|00:01:00|0" << false;
    // The trigger aborts any delete on indletras. Exercise and index rows must stand or fall
    // together, so 5/1/1 has to be there still after the failure, and the user gets a second
    // message after the question.
    QTest::newRow("failing index delete keeps the row")
        << IndexSetup + ";raw:CREATE TRIGGER keep BEFORE DELETE ON indletras BEGIN SELECT RAISE(ABORT, 'kept');END"
        << "yes|last|B" << FixtureExercises << fixtureIndex
        << DeleteQuestion + "|No se ha podido borrar el registro." << "1|Repaso 1|00:01:00|0" << false;
    // The check runs when the number field is left, before any other value is entered. The 100
    // stays in the field and the entry goes on, so it can be corrected.
    QTest::newRow("exercise number 100 refused")
        << IndexSetup << "N|course=5|lesson=1|f1=100|tab" << FixtureExercises << fixtureIndex
        << QString::fromUtf8("El número de ejercicio no puede ser mayor que 99.") << "100|||" << true;
    // "1:00" has two parts where three are needed. As with the other refused entries, what was
    // typed stays in its field and the screen keeps editing.
    QTest::newRow("bad time refused, still editing")
        << IndexSetup << "N|course=5|lesson=1|f1=3|tab|f3=1:00|f4=0|memo=x|A" << FixtureExercises
        << fixtureIndex << "El tiempo debe tener la forma hh:mm:ss." << "3||1:00|0" << true;
    QTest::newRow("speed as words refused")
        << IndexSetup << "N|course=5|lesson=1|f1=3|tab|f3=00:01:00|f4=alta|memo=x|A" << FixtureExercises
        << fixtureIndex << QString::fromUtf8("La velocidad debe ser un número.") << "3||00:01:00|alta" << true;
    // Two blanks, a line break and two more blanks count as no text at all. Starting from last
    // supplies a valid time and speed, so the text is the only thing left to refuse.
    QTest::newRow("blank text refused")
        << IndexSetup << "last|N|course=5|lesson=1|f1=3|tab|memo=  \\r\\n  |A" << FixtureExercises
        << fixtureIndex << QString::fromUtf8("El texto del ejercicio no puede estar vacío.")
        << "3||00:01:00|0" << true;
    // The number is missing here too, yet the message names the lesson: the lesson is checked
    // before the number.
    QTest::newRow("no lesson refused")
        << IndexSetup << "last|N|course=5|memo=x|A" << FixtureExercises << fixtureIndex
        << QString::fromUtf8("Debe elegir la lección del ejercicio.") << "||00:01:00|0" << true;
    // Moving to 1/1/1 fills the fields with a stored exercise but does not end the new entry, so
    // editing stays true.
    QTest::newRow("a move during a new entry keeps the new-entry bar")
        << IndexSetup << "N|first" << FixtureExercises << fixtureIndex << none << "1|asdf|00:02:00|0"
        << true;
    // No tab follows f1=1, so the lookup does not turn the entry into a display of 5/1/1 and the
    // save meets the key that already exists. The text zzz would add a z to the index; its absence
    // shows that the index is not written when the row is refused.
    QTest::newRow("refused row leaves row and index unchanged")
        << IndexSetup << "last|N|course=5|lesson=1|memo=zzz|f1=1|alt+A" << FixtureExercises
        << fixtureIndex << "No se ha podido guardar el registro." << "1||00:01:00|0" << true;
    // The ban on deleting built-in exercises does not extend to adding. The text "po" gives 1/2/2
    // the two index rows 10202/o and 10202/p, and saving ends the edit.
    QTest::newRow("exercise added to a built-in course")
        << IndexSetup << "last|N|course=1|lesson=2|f1=2|tab|memo=po|A" << "1/1/1;1/1/2;1/2/1;1/2/2;5/1/1"
        << "10101/a;10202/o;10202/p;50101/e;50101/g" << none << "2||00:01:00|0" << false;
}

void TestEjercici::events()
{
    QFETCH(QString, setup);
    QFETCH(QString, steps);
    // Declared before the screen, so that it is destroyed after it.
    ContentFixture db;
    // Statements end at ";", but not at the one that ends a trigger's body (";END").
    static const QRegularExpression separator(QStringLiteral(";(?!END)"));
    for (const QString& statement : setup.split(separator, Qt::SkipEmptyParts)) {
        if (statement.startsWith(QStringLiteral("raw:")))
            db.raw(statement.mid(4));
        else
            db.exec(statement);
    }
    EJERCICI screen;
    QString fields;
    bool stillEditing = false;
    // Fields and editing state are read while the screen is still up and compared after Activar
    // returns, where a failing check ends the test itself.
    whenShown([&] {
        run(screen, db, steps);
        fields = fieldTexts(screen, 4);
        stillEditing = editing(screen);
    });
    screen.Activar();
    QTEST(db.rows(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM EJERCICIOS ORDER BY Curso, Leccion, Ejercicio")),
          "exercises");
    QTEST(db.rows(QStringLiteral("SELECT curlecejer, LETRA FROM indletras ORDER BY curlecejer, LETRA")), "index");
    QTEST(db.shown(), "messages");
    QTEST(fields, "fields");
    QTEST(stillEditing, "editing");
}

// Follows one entry through saving. "Sol\r\nsal" with trailing breaks and blanks is stored as
// "Sol\nsal", and the index counts its letters without regard to case and without the break: a 1,
// l 2, o 1, s 2.
void TestEjercici::savedTextIsCleanedAndIndexed()
{
    ContentFixture db;
    EJERCICI screen;
    whenShown([&] {
        run(screen, db, QStringLiteral("N|course=5|lesson=1|f1=2|tab|f2=   |f3=00:01:30|f4=120|"
                                       "memo=Sol\\r\\nsal\\r\\n\\r\\n  |A"));
        // The text box must be back in its read-only look after A, which shows that the save ended
        // the edit.
        QCOMPARE(screen.txtMemo->palette().color(QPalette::Base), QColor(255, 255, 185));
        QVERIFY(screen.txtMemo->isReadOnly());
        // The field keeps the three blanks that were typed, while the row holds a single blank as
        // its comment: the value is adjusted on its way to the table and not on the screen.
        QCOMPARE(screen.txtFields[2]->Text(), QStringLiteral("   "));
    });
    screen.Activar();
    QCOMPARE(db.rows(QStringLiteral("SELECT Comentario, Texto, tiempo, Velocidad FROM EJERCICIOS "
                                    "WHERE Curso=5 AND Leccion=1 AND Ejercicio=2")),
             QStringLiteral(" /Sol\nsal/00:01:30/120"));
    QCOMPARE(db.rows(QStringLiteral("SELECT LETRA, cantidad FROM indletras WHERE curlecejer=50102 ORDER BY LETRA")),
             QStringLiteral("a/1;l/2;o/1;s/2"));
    QCOMPARE(db.shown(), QString());
}

// What the exercise screens read is saved: an empty time (no limit), any hour digits, an empty
// speed (no pacing), a decimal comma; what they cannot read is refused with every field kept.
void TestEjercici::timesAndSpeeds_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("messages");
    // stored is "time/speed" of the saved row. An empty side means an empty value in that column;
    // a wholly empty string means that no row 5/1/2 was written.
    QTest::newRow("empty time") << "" << "120" << "/120" << "";
    QTest::newRow("one hour digit") << "1:00:00" << "0" << "1:00:00/0" << "";
    QTest::newRow("empty speed") << "00:01:00" << "" << "00:01:00/" << "";
    // The comma is accepted as typed and stored as the number 1.5, so the column holds a value
    // independent of how it was entered.
    QTest::newRow("decimal comma") << "00:01:00" << "1,5" << "00:01:00/1.5" << "";
    QTest::newRow("time as words") << "abc" << "0" << "" << "El tiempo debe tener la forma hh:mm:ss.";
    QTest::newRow("speed as words") << "00:01:00" << "rapido" << ""
                                    << QString::fromUtf8("La velocidad debe ser un número.");
}

void TestEjercici::timesAndSpeeds()
{
    QFETCH(QString, time);
    QFETCH(QString, speed);
    ContentFixture db;
    EJERCICI screen;
    QString fields;
    whenShown([&] {
        // Both values go into one arg call, which fills %1 and %2 in a single pass; a "%" inside
        // the first value could not be taken for a placeholder.
        run(screen, db, QStringLiteral("N|course=5|lesson=1|f1=2|tab|f2=Uno|f3=%1|f4=%2|memo=x|A").arg(time, speed));
        fields = fieldTexts(screen, 4);
    });
    screen.Activar();
    QTEST(db.rows(QStringLiteral("SELECT tiempo, Velocidad FROM EJERCICIOS WHERE Curso=5 AND Leccion=1 AND Ejercicio=2")),
          "stored");
    QTEST(db.shown(), "messages");
    // Holds for saved and refused rows alike: "1,5" is still shown with its comma even though 1.5
    // was stored.
    QCOMPARE(fields, QStringLiteral("2|Uno|%1|%2").arg(time, speed));
}

void TestEjercici::positionedStart_data()
{
    QTest::addColumn<int>("lesson");
    QTest::addColumn<QString>("fields");
    // The exercises are inserted in the order 7, 2, 1, so finding number 1 shows that the screen
    // goes by number and not by order of insertion.
    QTest::newRow("lesson 3 of course 5: its lowest exercise") << 3 << "1|uno|00:01:00|0";
    QTest::newRow("a lesson without exercises: empty") << 4 << "|||";
}

void TestEjercici::positionedStart()
{
    QFETCH(int, lesson);
    ContentFixture db;
    db.exec(QStringLiteral("INSERT INTO LECCIONES VALUES (5, 3, 'Tres'), (5, 4, 'Cuatro')"));
    db.exec(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, Velocidad) "
                           "VALUES (5, 3, 7, 'siete', 's', '00:01:00', 0), (5, 3, 2, 'dos', 'd', '00:01:00', 0), "
                           "(5, 3, 1, 'uno', 'u', '00:01:00', 0)"));
    EJERCICI screen;
    // Course and lesson must be set before Activar, since they decide where the screen opens.
    screen.Curso = 5;
    screen.Leccion = lesson;
    whenShown([&] {
        QTEST(fieldTexts(screen, 4), "fields");
        QCOMPARE(screen.cmbCursos->Clau(), 5);
        QCOMPARE(screen.cmbLecciones->Clau(), lesson);
        // A screen opened on a given lesson stays there: both combos and the number field are
        // locked. This holds for the empty lesson 4 as well, where the combos still show 5 and 4.
        QVERIFY(!screen.cmbCursos->Enabled());
        QVERIFY(!screen.cmbLecciones->Enabled());
        QVERIFY(!screen.txtFields[1]->Enabled());
        QVERIFY(screen.txtMemo->isReadOnly());
    });
    screen.Activar();
}

void TestEjercici::printRecord_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("record");
    // Six slashes join seven empty values. Printing without an exercise still gives one record,
    // not an empty set.
    QTest::newRow("unpositioned: empty fields") << "" << "//////";
    // The record is built from the controls, not from the table: the new comment and text appear
    // without a save. Course and lesson come as names, and the text is cleaned as it would be for
    // storing, so the outer blanks are gone.
    QTest::newRow("while editing: the unsaved values")
        << "first|E|f2=Nuevo|memo=  texto\\nlargo  "
        << QString::fromUtf8("APRENDIZAJE/FILA DOMINANTE/1/Nuevo/00:02:00/0/texto\nlargo");
}

void TestEjercici::printRecord()
{
    QFETCH(QString, steps);
    ContentFixture db;
    EJERCICI screen;
    QString record;
    whenShown([&] {
        run(screen, db, steps);
        Recordset rs;
        // Caught here because an exception must not travel through Qt's event loop. QFAIL records
        // its text as the reason for the failure.
        try {
            rs = screen.printRecord();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QCOMPARE(rs.RecordCount(), 1);
        QStringList values;
        for (int i = 0; i < rs.FieldCount(); ++i)
            values << rs.Fields(i).toString();
        record = values.join(QLatin1Char('/'));
    });
    screen.Activar();
    QTEST(record, "record");
}

void TestEjercici::megabyteTextSaved()
{
    ContentFixture db;
    // 1 MB of text; the blank at its end is trimmed away.
    const QString text = QStringLiteral("el gato ").repeated(1024 * 1024 / 8);
    EJERCICI screen;
    whenShown([&] {
        // E has to come first to open the exercise for editing, and A after the text is in place.
        // Setting the text directly keeps the megabyte out of the step string. The query can ask
        // for course 5 alone, as 5/1/1 is its only exercise.
        run(screen, db, QStringLiteral("last|E"));
        screen.txtMemo->setPlainText(text);
        run(screen, db, QStringLiteral("A"));
    });
    screen.Activar();
    QCOMPARE(db.rows(QStringLiteral("SELECT length(Texto) FROM EJERCICIOS WHERE Curso=5")),
             QString::number(text.size() - 1));
}

namespace {

// Every text of a word-processor document, paragraphs and table cells, one per line.
QString documentText(const word::Document& document)
{
    QStringList lines;
    // Blocks are taken in document order and tables row by row, so the lines come out in reading
    // order.
    for (const word::Block& block : document.body) {
        if (block.paragraph)
            lines << block.paragraph->text();
        if (block.table)
            for (const word::Row& row : block.table->rows)
                for (const word::Cell& cell : row.cells)
                    for (const word::Paragraph& paragraph : cell.paragraphs)
                        lines << paragraph.text();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The title in the language, the labels Spanish, the page upright.
void TestEjercici::documentInCatalan()
{
    // Language 1 is Catalan, which only the title follows.
    ContentFixture db(1);
    EJERCICI screen;
    screen.Curso = 1;
    screen.Leccion = 1;
    QString text;
    // Starts as true, the value the check rejects, so the test fails if the callback does not get
    // as far as reading the document.
    bool landscape = true;
    whenShown([&] {
        Recordset record = screen.printRecord();
        clsWord writer;
        screen.Report_To_Word(writer, record);
        text = documentText(writer.document());
        landscape = writer.document().landscape;
    });
    screen.Activar();
    QVERIFY(!landscape);
    for (const QString& expected : {QStringLiteral("MANTENIMENT D'EXERCICIS"), QStringLiteral("CURSO: APRENDIZAJE"),
                                    QString::fromUtf8("LECCIÓN: FILA DOMINANTE"), QStringLiteral("EJERCICIO: 1"),
                                    QStringLiteral("COMENTARIO: asdf"), QStringLiteral("TIEMPO: 00:02:00"),
                                    QStringLiteral("VELOCIDAD: 0"), QStringLiteral("TEXTO: "),
                                    QString::fromUtf8("asdf ñlkj")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
}

// The report's text box grows: a text of 5,000 characters is printed to its end.
void TestEjercici::longTextPrintedWhole()
{
    // Language 2 is used here, yet the report title expected below is still Spanish.
    ContentFixture db(2);
    QStringList words;
    // Numbered words make each piece of the text different, so a lost or repeated stretch cannot
    // go unnoticed. The loop stops once the joined text reaches 5,000 characters.
    for (int i = 0; words.join(QLatin1Char(' ')).size() < 5000; ++i)
        words << QStringLiteral("palabra%1").arg(i);
    const QString text = words.join(QLatin1Char(' '));
    EJERCICI screen;
    // Kept outside the callback so that the report can be examined after the screen has closed.
    std::shared_ptr<Report> report;
    whenShown([&] {
        run(screen, db, QStringLiteral("last|E"));
        screen.txtMemo->setPlainText(text);
        // Taken while the edit is open, so the long text is printed without having been saved.
        Recordset record = screen.printRecord();
        report = screen.Construir_report();
        report->setDataSource(record);
    });
    screen.Activar();
    QVERIFY(report);
    QCOMPARE(report->controlCaption(QStringLiteral("Cabecera"), QStringLiteral("Etiqueta1")),
             QString::fromUtf8("IMPRESIÓN DE EJERCICIOS"));
    QCOMPARE(report->controlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia")), Nom_Centre().toString());
    QCOMPARE(report->controlCaption(QStringLiteral("Pie"), QStringLiteral("txtFecha")),
             QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
    QString exported = report->textExport();
    // The export may break lines at any point of the text. Removing white space on both sides
    // leaves only the order and completeness of the words to compare.
    exported.remove(QRegularExpression(QStringLiteral("\\s")));
    QString expected = text;
    expected.remove(QLatin1Char(' '));
    QVERIFY(exported.contains(expected));
}

void TestEjercici::printButtonOpensTheOutputDialog()
{
    ContentFixture db;
    EJERCICI screen;
    QString title;
    whenShown([&] {
        // Queued before the click, because the click opens a modal dialog and does not return
        // until that closes. The timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            // A failed QCOMPARE below returns before dialog->close(), which would leave the click
            // waiting. The guard is declared first so that it is in place on that path too.
            const ModalsEndedOnFailure ending;
            if (auto* dialog = qobject_cast<ImpInforme*>(QApplication::activeModalWidget())) {
                title = dialog->windowTitle();
                QCOMPARE(dialog->data1().RecordCount(), 1);
                dialog->close();
            }
        });
        QTest::mouseClick(screen.cmdImprimir, Qt::LeftButton);
    });
    screen.Activar();
    // title is filled only if an ImpInforme dialog was the active one, so a missing dialog fails
    // here as well.
    QVERIFY2(title.endsWith(QStringLiteral(" Mantenimiento de ejercicios")), qPrintable(title));
}

// The moc file has to be included after the class, because a Q_OBJECT class declared in a .cpp has
// no header for its generated code.
QTEST_MAIN(TestEjercici)
#include "test_ejercici.moc"
