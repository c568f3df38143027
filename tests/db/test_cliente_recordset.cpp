// The recordset contract the screens rely on: moves, EOF/BOF, edits, finds, counts, Null.
#include "support/DamagedPage.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"
#include "db/NameCollation.h"
#include "db/outside/OutsideFile.h"
#include "db/Transaction.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Runs a short script of moves ("first", "last", "next", "prev", "move:<n>") and describes where
// the cursor ended: "EOF", "BOF", "error <number>" or the exercise number of the current row.
QString runMoves(Recordset& rs, const QString& script)
{
    // The whole script runs in one try, so the first refused move ends it and the later steps are
    // not tried. The answer is then the error number, not the position.
    try {
        // Empty parts are skipped, so an empty script makes no move and merely reports where the
        // cursor stands; several tests use it that way. For "move:-7" the five characters of the
        // prefix are cut and -7 goes to Move.
        for (const QString& step : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("first")) rs.MoveFirst();
            else if (step == QLatin1String("last")) rs.MoveLast();
            else if (step == QLatin1String("next")) rs.MoveNext();
            else if (step == QLatin1String("prev")) rs.MovePrevious();
            else if (step.startsWith(QLatin1String("move:"))) rs.Move(step.mid(5).toInt());
        }
    } catch (const DatabaseError& e) {
        return QStringLiteral("error %1").arg(e.Number());
    }
    // An empty recordset has both flags set, so this test comes before the single ones; otherwise
    // it would read as plain "EOF".
    if (rs.Eof() && rs.Bof()) return QStringLiteral("EOF+BOF");
    if (rs.Eof()) return QStringLiteral("EOF");
    if (rs.Bof()) return QStringLiteral("BOF");
    // Reached with neither flag set. The recordset must have the columns Leccion and Ejercicio,
    // and an error raised here is outside the try, so it reaches the caller.
    return QStringLiteral("%1.%2").arg(rs.Fields("Leccion").toInt()).arg(rs.Fields("Ejercicio").toInt());
}

// The names of the classes numbered 100 and over, in the order of the name collation.
QStringList classNamesSorted(Cliente& cliente)
{
    // The tests store their classes from number 100 up, and the filter keeps lower numbers out of
    // the comparison. The ORDER BY text is built anew at every call.
    Recordset rows = cliente.ObrirRecordset(QStringLiteral("SELECT NOMBRE FROM CLASES WHERE CLASE>=100 ORDER BY ")
                                            + NameCollation::orderBy(QStringLiteral("NOMBRE")));
    QStringList sorted;
    for (; !rows.Eof(); rows.MoveNext())
        sorted << rows.Fields(0).toString();
    return sorted;
}

} // namespace

// Each test function, and each row of its _data table, runs between init and cleanup, so it starts
// from a newly made fixture database and what one case writes does not reach the next. Most cases
// open a recordset through cliente_, act on it and check the cursor with runMoves. Some then read
// the file at path_ through FixtureDatabase::queryRow, to see what was stored rather than what the
// recordset holds.
class TestClienteRecordset : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Set by init before each case. It also serves to reopen the database or copy it within a
    // test.
    QString path_;
    Cliente cliente_;

    // The ORDER BY fixes the positions the tests count on: 1.1 is first, 1.2 second and 2.1 last.
    Recordset course1() // three exercises: 1.1, 1.2, 2.1
    {
        return cliente_.ObrirRecordset(
            QStringLiteral("SELECT * FROM EJERCICIOS WHERE Curso=? ORDER BY Leccion, Ejercicio"), {1});
    }

private slots:
    // The order matters: the file must exist before ObrirBD opens it, and Iniciar comes before the
    // opening.
    void init()
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
    }
    // Qt Test calls this after a failed or skipped case too, so the database is closed before the
    // next init makes the file again under the same name.
    void cleanup() { cliente_.TancarBD(); }

    void moves_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("opens on the first row") << "" << "1.1";
        QTest::newRow("next") << "next" << "1.2";
        // From 1.1 the three steps give 1.2, 2.1 and EOF. Stepping off the last row is a normal
        // way to end a loop, not an error.
        QTest::newRow("next past the last row") << "next,next,next" << "EOF";
        // The first next after 2.1 reaches EOF; the second starts from EOF, where there is no row
        // to leave, and raises 3021.
        QTest::newRow("next at EOF") << "last,next,next" << "error 3021";
        QTest::newRow("previous before the first row") << "prev" << "BOF";
        QTest::newRow("previous at BOF") << "prev,prev" << "error 3021";
        QTest::newRow("last") << "last" << "2.1";
        // EOF is the place just after the last row, so one step back lands on 2.1 and not on 1.2.
        QTest::newRow("back from EOF") << "last,next,prev" << "2.1";
        QTest::newRow("first from BOF") << "prev,first" << "1.1";
        // Move counts from the current row: two rows on from 1.1 is 2.1.
        QTest::newRow("move 2") << "move:2" << "2.1";
        // A jump of more rows than are left stops at EOF without an error; the next case shows the
        // same for BOF.
        QTest::newRow("move past the end") << "move:5" << "EOF";
        QTest::newRow("move back past the start") << "last,move:-7" << "BOF";
        // A relative move needs a row to count from, so it is refused at BOF, while MoveFirst is
        // accepted there.
        QTest::newRow("move without a current row") << "prev,move:1" << "error 3021";
        QTest::newRow("move 0 stays") << "next,move:0" << "1.2";
    }
    void moves()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        Recordset rs = course1();
        QCOMPARE(runMoves(rs, script), expected);
    }

    void emptyRecordset_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // With no rows the cursor is before the first and after the last at once.
        QTest::newRow("opened") << "" << "EOF+BOF";
        // MoveFirst raises an error on an empty recordset, so code that may get no rows has to
        // test Eof before calling it.
        QTest::newRow("first") << "first" << "error 3021";
        QTest::newRow("last") << "last" << "error 3021";
        QTest::newRow("next") << "next" << "error 3021";
    }
    void emptyRecordset()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM EJERCICIOS WHERE Curso=?"), {99});
        QCOMPARE(rs.RecordCount(), 0);
        // runMoves turns the error into text, so the test goes on and checks a field read in the
        // same state.
        QCOMPARE(runMoves(rs, script), expected);
        try {
            // QFAIL is reached when the read raises nothing; the expected path jumps to the catch,
            // which checks the exact number.
            rs.Fields("Texto").Value();
            QFAIL("a field of no row was read");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), DatabaseError::NoCurrentRecord);
        }
    }

    void recordCountIsCompleteAtOpen()
    {
        // One transaction holds the 150 inserts, and it is committed before the recordset opens.
        Transaction batch(cliente_);
        // The characters run from U+0101 to U+0196, so every row has its own letter beside the
        // same curlecejer.
        for (int i = 1; i <= 150; ++i)
            cliente_.Execute(QStringLiteral("INSERT INTO indletras (curlecejer, LETRA, cantidad) VALUES (?, ?, ?)"),
                             {10101, QString(QChar(0x100 + i)), i});
        batch.Commit();
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("indletras"));
        // The count is asked for straight after opening, with no MoveLast first: it must not
        // depend on how far the cursor has gone.
        QCOMPARE(rs.RecordCount(), 150);
    }

    void addNewThenMoveLast()
    {
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM EDITORTEXTE WHERE Alumno=?"), {1});
        // Starting from no rows proves that the two counted below are the ones added here. An
        // empty recordset still accepts AddNew.
        QVERIFY(rs.Eof());
        for (const QString& title : {QStringLiteral("primero"), QStringLiteral("segundo")}) {
            rs.AddNew();
            rs.Fields("Alumno") = 1;
            rs.Fields("Comentari") = title;
            rs.Fields("Texte") = QStringLiteral("texto de ") + title;
            rs.Update();
        }
        // The added rows join the open recordset in the order they were added, without opening it
        // again.
        QCOMPARE(rs.RecordCount(), 2);
        rs.MoveLast();
        QCOMPARE(rs.Fields("Comentari").toString(), QStringLiteral("segundo"));
        QVERIFY(rs.Fields("Codi").toInt() > 0); // the counter is read back
        rs.MoveFirst();
        QCOMPARE(rs.Fields("Comentari").toString(), QStringLiteral("primero"));
    }

    void addNewKeepsTheCurrentRow()
    {
        Recordset rs = course1();
        // The cursor leaves the first row so that staying on 1.2 can be told apart from falling
        // back to the start.
        rs.MoveNext();
        rs.AddNew();
        rs.Fields("Curso") = 1;
        rs.Fields("Leccion") = 3;
        rs.Fields("Ejercicio") = 1;
        rs.Update();
        // After the Update of an AddNew the cursor is on the row that was current before it. Code
        // that needs the new row has to move there, here with MoveLast.
        QCOMPARE(runMoves(rs, QString()), QStringLiteral("1.2"));
        QCOMPARE(runMoves(rs, QStringLiteral("last")), QStringLiteral("3.1"));
        QCOMPARE(rs.RecordCount(), 4);
    }

    void editUpdatesTheRowAndTheDatabase()
    {
        Recordset rs = course1();
        rs.MoveNext();
        rs.Edit();
        rs.Fields("Comentario") = QStringLiteral("nuevo título");
        // EditMode is 1 between Edit and Update and 0 once the edit is over; during AddNew it is
        // 2, as duplicateKeyIsReported shows.
        QCOMPARE(rs.EditMode(), 1);
        rs.Update();
        QCOMPARE(rs.EditMode(), 0);
        QCOMPARE(rs.Fields("Comentario").toString(), QStringLiteral("nuevo título"));
        QCOMPARE(runMoves(rs, QString()), QStringLiteral("1.2"));
        // Read by path and not through the recordset, so a change kept only in memory would fail
        // here.
        const QVariantList stored = FixtureDatabase::queryRow(
            path_, QStringLiteral("SELECT Comentario FROM EJERCICIOS WHERE Curso=1 AND Leccion=1 AND Ejercicio=2"));
        QCOMPARE(stored.value(0).toString(), QStringLiteral("nuevo título"));
    }

    void writeOutsideEditIsRefused()
    {
        Recordset rs = course1();
        try {
            // The assignment itself must raise the error; waiting for Update would let a write
            // without Edit pass unnoticed.
            rs.Fields("Comentario") = QStringLiteral("x");
            QFAIL("written without Edit");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), DatabaseError::UpdateWithoutEdit);
        }
    }

    void cancelUpdateDropsTheBuffer()
    {
        Recordset rs = course1();
        rs.Edit();
        rs.Fields("Comentario") = QStringLiteral("descartado");
        rs.CancelUpdate();
        // "asdf" is the fixture's comment for exercise 1.1. Once the edit is cancelled, reads give
        // the row's value again and not the buffer's.
        QCOMPARE(rs.Fields("Comentario").toString(), QStringLiteral("asdf"));
    }

    void moveZeroRereadsTheRow()
    {
        Recordset rs = course1();
        // The row is changed by a statement that goes past the open recordset, which keeps the
        // value it has already read.
        cliente_.Execute(QStringLiteral("UPDATE EJERCICIOS SET Comentario=? WHERE Curso=1 AND Leccion=1 AND Ejercicio=1"),
                         {QStringLiteral("cambiado fuera")});
        QCOMPARE(rs.Fields("Comentario").toString(), QStringLiteral("asdf"));
        // Move(0) stays on the same row but reads it again, so it is the way to pick up changes
        // made elsewhere.
        rs.Move(0);
        QCOMPARE(rs.Fields("Comentario").toString(), QStringLiteral("cambiado fuera"));
    }

    void deleteThenMoveNext()
    {
        Recordset rs = course1();
        // Delete leaves the cursor on the deleted row, whose fields can no longer be read until a
        // move leaves it.
        rs.Delete();
        try {
            rs.Fields("Texto").Value();
            QFAIL("the deleted row was read");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), DatabaseError::RecordIsDeleted);
        }
        // The row after the deleted one is 1.2. If Delete moved on by itself, this step would skip
        // it and land on 2.1.
        rs.MoveNext();
        QCOMPARE(runMoves(rs, QString()), QStringLiteral("1.2"));
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE Curso=1")).value(0).toInt(), 2);
    }

    void deletingEveryRow() // the way every row of a recordset is deleted
    {
        Recordset rs = course1();
        rs.MoveFirst();
        // Delete does not advance, so the loop needs MoveNext, and one pass removes 1.1, 1.2 and
        // 2.1 without skipping any. At the end Bof is set as well as Eof, as in a recordset opened
        // empty.
        while (!rs.Eof()) {
            rs.Delete();
            rs.MoveNext();
        }
        QCOMPARE(rs.RecordCount(), 0);
        QVERIFY(rs.Bof());
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE Curso=1")).value(0).toInt(), 0);
    }

    void findFirst_data()
    {
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QVariant>("value1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QVariant>("value2");
        QTest::addColumn<QString>("expected"); // the row found, or "no match"
        // Field names match without regard to case. Among 1.1, 1.2 and 2.1 the first row with
        // Ejercicio 2 is 1.2.
        QTest::newRow("one number") << "EJERCICIO" << QVariant(2) << "" << QVariant() << "1.2";
        // Both conditions must hold in the same row: Ejercicio 1 alone would stop at 1.1, and
        // Leccion 2 moves the answer to 2.1.
        QTest::newRow("two numbers") << "LECCION" << QVariant(2) << "Ejercicio" << QVariant(1) << "2.1";
        // The text "2" equals the number 2, so a value taken from a text box needs no conversion
        // first.
        QTest::newRow("number as text") << "leccion" << QVariant("2") << "" << QVariant() << "2.1";
        QTest::newRow("text without case") << "Comentario" << QVariant("QWER") << "" << QVariant() << "2.1";
        QTest::newRow("none") << "Leccion" << QVariant(7) << "" << QVariant() << "no match";
        // An empty QVariant stands for Null and finds a row whose mp3 is Null, unlike the = of
        // SQL, which is never true for Null.
        QTest::newRow("Null matches Null only") << "mp3" << QVariant() << "Leccion" << QVariant(2) << "2.1";
        QTest::newRow("a value against Null") << "mp3" << QVariant("x") << "" << QVariant() << "no match";
    }
    void findFirst()
    {
        QFETCH(QString, field1);
        QFETCH(QVariant, value1);
        QFETCH(QString, field2);
        QFETCH(QVariant, value2);
        QFETCH(QString, expected);
        Recordset rs = course1();
        rs.MoveNext(); // a failed find leaves the cursor here
        // The second condition is recognised by its field name and not by its value, since an
        // empty value is itself a valid search for Null.
        Criteria criteria{{field1, value1}};
        if (!field2.isEmpty())
            criteria.append({field2, value2});
        const bool found = rs.FindFirst(criteria);
        QCOMPARE(found, expected != QLatin1String("no match"));
        // NoMatch repeats the result of the last find, for code that ignores the returned value.
        QCOMPARE(rs.NoMatch(), !found);
        QCOMPARE(runMoves(rs, QString()), found ? expected : QStringLiteral("1.2"));
    }

    void findFirstUnknownField()
    {
        Recordset rs = course1();
        // A wrong field name raises an error instead of giving "no match", so a spelling mistake
        // is not taken for a missing row.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.FindFirst({{QStringLiteral("NoSuchField"), 1}}));
    }

    void maxOverNoRowsIsNull()
    {
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT MAX(Codi) AS Ultimo FROM PCONTROL WHERE Alumno=?"), {1});
        // An aggregate without GROUP BY returns one row even when nothing matched. Eof therefore
        // says nothing here, and the caller has to look at IsNull.
        QCOMPARE(rs.RecordCount(), 1);
        QVERIFY(rs.Fields("Ultimo").IsNull());
        QCOMPARE(rs.Fields("Ultimo").Value(), QVariant());
        // Null converts to 0, so a "last number plus one" over no rows gives 1. The alias is found
        // without regard to case.
        QCOMPARE(rs.Fields("ultimo").toInt(), 0);
    }

    void nullColumnReadsAsNull()
    {
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM ALUMNOS WHERE CODIGO=?"), {1});
        // Null reads as an invalid QVariant, and as an empty string through toString.
        QCOMPARE(rs.Fields("Telefono").Value(), QVariant());
        QCOMPARE(rs.Fields("Telefono").toString(), QString());
    }

    void apostropheRoundTrips()
    {
        const QString name = QStringLiteral("Joan d'Arc");
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM ALUMNOS WHERE Nombre=?"), {name});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields("Nombre").toString(), name);

        // Pasted into a statement, this name would close the quoted text and begin a second
        // statement. It must come back character for character, and the queries after it must
        // still find the table.
        const QString added = QStringLiteral("O'Brien'; DROP TABLE ALUMNOS; --");
        rs.AddNew();
        rs.Fields("Nombre") = added;
        rs.Update();
        Recordset again = cliente_.ObrirRecordset(QStringLiteral("SELECT Nombre, CODIGO FROM ALUMNOS WHERE Nombre=?"), {added});
        QCOMPARE(again.RecordCount(), 1);
        QCOMPARE(again.Fields("Nombre").toString(), added);
        QVERIFY(again.Fields("CODIGO").toInt() > 2);
    }

    void readOnlyQueries_data()
    {
        // In these queries a result row does not stand for one row of one table, so there is
        // nothing definite for a write to go to.
        QTest::addColumn<QString>("sql");
        QTest::newRow("join") << "SELECT A.Nombre, C.Nombre AS Clase FROM ALUMNOS A INNER JOIN CLASES C ON A.Clase = C.Clase";
        QTest::newRow("group by") << "SELECT Curso, COUNT(*) AS N FROM EJERCICIOS GROUP BY Curso";
        QTest::newRow("aggregate") << "SELECT COUNT(*) AS N FROM EJERCICIOS";
        QTest::newRow("distinct") << "SELECT DISTINCT Curso FROM EJERCICIOS";
        QTest::newRow("two tables") << "SELECT * FROM CURSOS, LECCIONES";
    }
    void readOnlyQueries()
    {
        QFETCH(QString, sql);
        Recordset rs = cliente_.ObrirRecordset(sql);
        // The queries do return rows, so the refusal below comes from their form and not from an
        // empty result.
        QVERIFY(rs.RecordCount() > 0);
        QVERIFY(!rs.Updatable());
        try {
            rs.AddNew();
            QFAIL("a read-only recordset took AddNew");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), DatabaseError::NotUpdatable);
        }
    }

    void aliasWritesItsColumnAndExpressionsAreRefused()
    {
        // One table and no grouping keep the recordset updatable. Alumno leads back to the column
        // Nombre, but Poblacion is the result of UPPER and cannot be written, although a column of
        // that name exists.
        Recordset rs = cliente_.ObrirRecordset(
            QStringLiteral("SELECT a.CODIGO, a.Nombre AS Alumno, UPPER(a.Poblacion) AS Poblacion FROM ALUMNOS a WHERE a.CODIGO=?"), {1});
        QVERIFY(rs.Updatable());
        rs.Edit();
        rs.Fields("Alumno") = QStringLiteral("Ana Puig Vila");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.Fields("Poblacion").setValue(QStringLiteral("x")));
        // The refused field does not end the edit: the change made through the alias is still
        // saved.
        rs.Update();
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM ALUMNOS WHERE CODIGO=1")).value(0).toString(),
                 QStringLiteral("Ana Puig Vila"));
    }

    void copiesShareOneCursor()
    {
        Recordset rs = course1();
        // Copying a Recordset copies a handle, not the rows or the position. A move or a Close
        // through either one shows in both, so a function given a copy can move its caller's
        // cursor.
        Recordset other = rs;
        other.MoveLast();
        QCOMPARE(runMoves(rs, QString()), QStringLiteral("2.1"));
        rs.Close();
        QVERIFY(!other.IsOpen());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, other.RecordCount());
        // A default-constructed Recordset is attached to nothing, and IsNothing tells that state.
        QVERIFY(Recordset().IsNothing());
    }

    void duplicateKeyIsReported()
    {
        Recordset rs = course1();
        rs.AddNew();
        rs.Fields("Curso") = 1;
        rs.Fields("Leccion") = 1;
        rs.Fields("Ejercicio") = 1;
        try {
            // Exercise 1.1 of course 1 is already in the fixture, so the key is refused on Update
            // and not while the fields are filled in.
            rs.Update();
            QFAIL("a duplicate key was stored");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.Number(), DatabaseError::DuplicateKey);
        }
        QCOMPARE(rs.EditMode(), 2); // the buffer is kept for a correction
        rs.CancelUpdate();
        // The refused row never joined the recordset, so the count is still three.
        QCOMPARE(rs.RecordCount(), 3);
    }

    // Names in the alphabet of the database's language, whichever order they were stored in.
    void namesSortInTheLanguagesAlphabet_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("expected");
        // In Spanish ñ is a letter of its own after n, so Nuria comes before Ñandú. An accent does
        // not make a new letter: Ángela follows Ana because g comes after a.
        QTest::newRow("es") << QLocale(QLocale::Spanish, QLocale::Spain)
                            << QStringList{"Ana", "Ángela", "Nuria", "Ñandú", "Olga", "Óscar"};
        // In Catalan ç sorts with c, so Barça comes before Barcelona (a before e). The middle dot
        // of Col·lell is passed over, so it comes before Colmenar (l before m), and Ñandú sorts as
        // if written with n.
        QTest::newRow("ca") << QLocale(QLocale::Catalan, QLocale::Spain)
                            << QStringList{"Barça", "Barcelona", "Col·lell", "Colmenar", "Ñandú", "Nuria"};
        QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                            << QStringList{"Ángela", "Ñandú", "Nuria", "Úrsula"};
    }

    void namesSortInTheLanguagesAlphabet()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, expected);
        // The language is set while the database is closed, so this covers opening with it; the
        // next test covers a change while open.
        cliente_.TancarBD();
        cliente_.setNameLocale(locale);
        cliente_.ObrirBD(path_);
        QStringList stored = expected;
        std::reverse(stored.begin(), stored.end());
        // Reversed and then turned by one, the Spanish names are stored as Olga, Ñandú, Nuria,
        // Ángela, Ana, Óscar. That is neither the expected order nor its mirror, so insertion
        // order cannot pass for sorting.
        std::rotate(stored.begin(), stored.begin() + 1, stored.end());
        for (int i = 0; i < stored.size(); ++i)
            cliente_.Execute(QStringLiteral("INSERT INTO CLASES (CLASE, NOMBRE) VALUES (?, ?)"), {100 + i, stored[i]});
        QCOMPARE(classNamesSorted(cliente_), expected);
        // Upper and lower case sort together, as NOCASE did.
        for (const QString& name : {QStringLiteral("ana"), QStringLiteral("ÁNGELA")})
            cliente_.Execute(QStringLiteral("INSERT INTO CLASES (CLASE, NOMBRE) VALUES (?, ?)"), {200 + name.size(), name});
        // The two names just added got 203 and 206, from their lengths of 3 and 6, so they clash
        // neither with each other nor with the classes from 100 up.
        const QStringList mixed = classNamesSorted(cliente_);
        QVERIFY(mixed.indexOf(QStringLiteral("ana")) < mixed.indexOf(QStringLiteral("ÁNGELA")));
    }

    // Another language while the database is open: the same statement sorts in the new one.
    void aChangedLanguageSortsTheOpenDatabase()
    {
        const QStringList names{"Nuria", "Ñandú", "Olga"};
        for (int i = 0; i < names.size(); ++i)
            cliente_.Execute(QStringLiteral("INSERT INTO CLASES (CLASE, NOMBRE) VALUES (?, ?)"), {100 + i, names[i]});
        cliente_.setNameLocale(QLocale(QLocale::Spanish, QLocale::Spain));
        QCOMPARE(classNamesSorted(cliente_), (QStringList{"Nuria", "Ñandú", "Olga"}));
        // The rows and the open database are the same as before; just the place of Ñandú changes,
        // from after Nuria to before it.
        cliente_.setNameLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(classNamesSorted(cliente_), (QStringList{"Ñandú", "Nuria", "Olga"}));
    }

    void detachedRecordset()
    {
        // Built from field names alone, with no database behind it; AddNew, Edit, Delete and the
        // finds work on rows held in memory.
        Recordset rs(QStringList{QStringLiteral("Letra"), QStringLiteral("Errores")});
        QVERIFY(rs.Eof() && rs.Bof());
        const QList<QPair<QString, int>> rows{{"a", 3}, {"s", 1}, {"d", 4}};
        for (const auto& [letter, errors] : rows) {
            rs.AddNew();
            rs.Fields("Letra") = letter;
            // Fields also takes a position counted from 0, so 1 is Errores.
            rs.Fields(1) = errors;
            rs.Update();
        }
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.FieldNames(), (QStringList{"Letra", "Errores"}));
        rs.MoveLast();
        QCOMPARE(rs.Fields("letra").toString(), QStringLiteral("d"));
        // The cursor was on the last row, "d", and the match is the row before it, so the search
        // starts from the top and not from the cursor. "S" finds "s" because case is ignored.
        QVERIFY(rs.FindFirst({{QStringLiteral("Letra"), QStringLiteral("S")}}));
        rs.Edit();
        rs.Fields("Errores") = 9;
        rs.Update();
        QCOMPARE(rs.Fields("Errores").toInt(), 9);
        rs.Delete();
        rs.MoveNext();
        QCOMPARE(rs.Fields("Letra").toString(), QStringLiteral("d"));
        QCOMPARE(rs.RecordCount(), 2);
    }

    // A page of the table damaged halfway: the engine fails after the rows before it. The
    // recordset raises that failure; it never opens on the rows read so far.
    void aReadErrorInTheMiddleOfATableIsAnError()
    {
        if (!FixtureDatabase::testServer().isEmpty())
            QSKIP("A damaged page is a file's.");
        {
            Transaction many(cliente_);
            // Lesson and exercise come from i / 10 and i % 10, so i = 399 gives 39 and 9 and no
            // pair repeats. The 200-character texts spread the table over many pages, which leaves
            // whole rows before the damaged one.
            for (int i = 0; i < 400; ++i)
                cliente_.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio, Texto) "
                                                "VALUES (1, 9, ?, ?, ?)"),
                                 {i / 10, i % 10, QString(200, QLatin1Char('a' + i % 26))});
            many.Commit();
        }
        const QString copy = dir_.filePath(QStringLiteral("copia.mdb"));
        // The damage is done to a copy, so the database of cliente_ stays whole for cleanup.
        cliente_.CompactarBD(copy); // the program's own backup
        DamagedPage::damageMiddleOf(copy, QStringLiteral("EJER_ALUM"));

        Cliente damaged;
        damaged.ObrirBD(copy);
        int number = 0;
        // Stays at -1 if opening raises the error; a recordset cut short would leave the number of
        // rows read so far.
        int rows = -1;
        try {
            rows = damaged.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM")).RecordCount();
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(rows, -1);
        QCOMPARE(number, DatabaseError::DatabaseDamaged);
        // The rows before the damaged page still read; a count over them is refused the same.
        QVERIFY(damaged.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM LIMIT 5")).RecordCount() == 5);
        // Cleared so that the second check cannot pass on the number left by the first failure.
        // The filter on Texto makes the count look into the rows themselves.
        number = 0;
        try {
            damaged.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Texto LIKE '%z%'"));
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(number, DatabaseError::DatabaseDamaged);
    }

    // A file from outside is read under a bound of work: a statement that would run for ever
    // stops and reads as a file that is not the program's.
    void aStatementOverAnOutsideFileStopsAtItsBoundOfWork()
    {
        if (!FixtureDatabase::testServer().isEmpty())
            QSKIP("Outside files are files.");
        const OutsideFile::CheckedCopy copy(path_, SchemaCheck::program());
        cliente_.OpenOutsideCopy(copy);
        QElapsedTimer timer;
        timer.start();
        int number = 0;
        try {
            // The recursion has no end condition and COUNT(*) needs its last row, so the statement
            // would never return by itself. It names no table, so the result does not depend on
            // what the file holds.
            cliente_.ObrirRecordset(QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                                                   "SELECT COUNT(*) FROM r"));
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(number, DatabaseError::NotThisProgramsDatabase);
        // A wide limit that shows the statement was stopped; it does not measure speed.
        QVERIFY(timer.elapsed() < 60'000);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestClienteRecordset)
#include "test_cliente_recordset.moc"
