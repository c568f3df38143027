/*
 * Fills the class listing from a small database and compares its grid, its print recordset and the
 * files written through the print dialog with expected values. The listing tests first make a
 * ReportsFixture, change tables through it, then build a Lisclases and call Llistat_Clases(), so
 * the rows must be in place before that call. Files are written to the fixture's own folder and
 * read back.
 */
#include "ReportsFixture.h"

#include "app/MenuActionsScreens.h"
#include "reports/Lisclases.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>

class TestLisclases : public QObject
{
    Q_OBJECT

private slots:
    void everyClassWithItsCount()
    {
        ReportsFixture f;
        f.exec(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (2, 'Segundo B')"));
        // Counted by class alone, whatever the code or the course.
        f.exec(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso) VALUES (0, 'PROFESOR', 1, 5)"));
        Lisclases listing;
        listing.Llistat_Clases();
        // Three rows are asked for though two are filled: the third, "||", shows that a padding
        // row has empty cells. The 3 for class 1 takes in the PROFESOR row beside the fixture's
        // two students.
        QCOMPARE(gridRows(listing.grClases, 3), QStringList({"1|Primero A| 3", "2|Segundo B| 0", "||"}));
        QCOMPARE(listing.filledRows(), 2);
        // Row 0 holds the captions and filledRows() leaves it out: 2 filled rows in a grid padded
        // to 22.
        QCOMPARE(listing.grClases->rowCount(), 22);
        QCOMPARE(listing.grClases->item(0, 2)->text(), QStringLiteral("Alumnos "));
        QCOMPARE(listing.windowTitle(), QStringLiteral("Listado de clases"));
        Recordset print = listing.printRecordset();
        QCOMPARE(print.FieldNames(), QStringList({"CLASE", "NOM_CLAS", "ALUMNOS"}));
        QCOMPARE(recordRows(print), QStringList({"1|Primero A| 3", "2|Segundo B| 0"}));
    }

    void noPaddingBeyondTwentyOneClasses()
    {
        ReportsFixture f;
        // Class 1 is the fixture's own, so the loop starts at 2 and 25 classes result. With the
        // caption row that makes 26 grid rows.
        for (int c = 2; c <= 25; ++c)
            f.exec(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)"), {c, QStringLiteral("Clase %1").arg(c)});
        Lisclases listing;
        listing.Llistat_Clases();
        QCOMPARE(listing.filledRows(), 25);
        QCOMPARE(listing.grClases->rowCount(), 26);
        Recordset print = listing.printRecordset();
        QCOMPARE(print.RecordCount(), 25);
    }

    void noClassesPrintsNoRows()
    {
        ReportsFixture f;
        f.exec(QStringLiteral("DELETE FROM CLASES"));
        Lisclases listing;
        listing.Llistat_Clases();
        QCOMPARE(listing.filledRows(), 0);
        QCOMPARE(listing.grClases->rowCount(), 22);
        // The padding of the grid must not reach the recordset that is printed.
        QCOMPARE(listing.printRecordset().RecordCount(), 0);
    }

    void everyOutputHoldsTheFilledRows()
    {
        ReportsFixture f;
        f.exec(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (2, 'Segundo & <B>')"));
        Lisclases listing;
        listing.Llistat_Clases();
        const QString base = QDir(f.dir.path()).filePath(QStringLiteral("clases"));

        printThroughDialog(listing, 2, base);
        const QStringList text = readText(base + QStringLiteral(".TXT")).split(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("LISTADO DE CLASES")));
        // Matches a class row, a one-digit number, blanks and then a name, so captions and totals
        // don't count.
        QCOMPARE(text.filter(QRegularExpression(QStringLiteral("^ ?\\d +\\S"))).size(), 2);
        QVERIFY(text.filter(QStringLiteral("Segundo & <B>")).size() == 1);
        QVERIFY(text.filter(QStringLiteral("ACADEMIA SOL")).size() == 1);

        printThroughDialog(listing, 3, base + QStringLiteral(".html"));
        const QString html = readText(base + QStringLiteral(".html"));
        QCOMPARE(html.count(QStringLiteral("<tr><td>")), 2);
        QVERIFY(html.contains(QStringLiteral("<tr><td>2</td><td>Segundo &amp; &lt;B&gt;</td><td class=\"r\"> 0</td></tr>")));

        // The grid as shown: its captions, the filled rows, the counts as numbers.
        printThroughDialog(listing, 5, base);
        // The grid's padded " 0" must come out as a bare 0.
        QCOMPARE(readText(base + QStringLiteral(".csv")).remove(QChar(0xFEFF)),
                 QStringLiteral("Clase;Nombre de la clase;Alumnos\r\n1;Primero A;2\r\n2;Segundo & <B>;0\r\n"));
        QVERIFY(f.messages.shown.isEmpty());
    }

    void thePreviewShowsTheReport()
    {
        ReportsFixture f;
        Lisclases listing;
        listing.Llistat_Clases();
        QString title;
        // The preview blocks inside printThroughDialog(), so the timer that closes it has to be
        // started first. If no preview is visible after 200 ms, the title stays empty and the
        // comparison fails.
        QTimer::singleShot(200, [&title] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w); preview && preview->isVisible()) {
                    title = preview->windowTitle();
                    preview->reject();
                }
        });
        printThroughDialog(listing, 0, QString());
        QCOMPARE(title, QStringLiteral("Listado de clases"));
        QVERIFY(f.messages.shown.isEmpty());
    }

    void theMenuItemOpensIt()
    {
        ProgramScreens screens(nullptr, {});
        QVERIFY(screens.exists(QStringLiteral("Lisclases")));
    }
};

QTEST_MAIN(TestLisclases)
#include "test_lisclases.moc"
