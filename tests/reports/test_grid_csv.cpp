// A cell as a spreadsheet of the program's language reads it.
#include "reports/GridCsv.h"

#include <QtTest>

// Checks csvCell on single texts and gridsCsv on a small grid. Both take two locales, and each
// test passes the same one twice, so a change from one locale's figures to another's is not
// covered here.
class TestGridCsv : public QObject
{
    Q_OBJECT

private slots:
    void cellsAsTheSheetReadsThem_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("cell");
        QTest::newRow("empty") << "" << "";
        // The blank stored for an empty text is no content.
        QTest::newRow("one blank") << " " << "";
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("padded figure") << " 3" << "3";
        // Spanish groups thousands with a dot and marks decimals with a comma, so only the dot
        // goes.
        QTest::newRow("grouped figure") << "1.172,50" << "1172,50";
        QTest::newRow("share") << "2,50 %" << "2,50 %";
        QTest::newRow("text with the separator") << "Pérez; Ana" << "\"Pérez; Ana\"";
        QTest::newRow("text keeps its blanks") << "  Ana" << "  Ana";
    }

    void cellsAsTheSheetReadsThem()
    {
        QFETCH(QString, shown);
        const QLocale spanish(QLocale::Spanish, QLocale::Spain);
        QTEST(csvCell(shown, spanish, spanish), "cell");
    }

    void emptyCellsOfAGridStayEmpty()
    {
        CsvGrid grid;
        grid.headings = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        // The blank and the null string both end as nothing, but their separators stay: the row
        // gives CURSO 1,, with three columns.
        grid.rows = {{QStringLiteral("CURSO 1"), QStringLiteral(" "), QString()}};
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        QCOMPARE(gridsCsv({grid}, english, english), QStringLiteral("\uFEFFA,B,C\r\nCURSO 1,,\r\n"));
    }
};

QTEST_MAIN(TestGridCsv)
#include "test_grid_csv.moc"
