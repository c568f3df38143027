/*
 * Exercises the grid, field and form helpers on real widgets that are never shown. The cell
 * helpers take the column before the row, the reverse of QTableWidget's own calls, so the same
 * cell appears here in both orders. Writing makes the written cell current while reading leaves
 * the current cell alone, and the bold row helper works on whatever row is current, so a write has
 * to come before it. The form tests work in twips turned to pixels, once at the running screen's
 * resolution and once with fixed figures.
 */
#include "widgets/GridHelpers.h"
#include "widgets/ScreenHelpers.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

bool isBold(const QTableWidget& grid, int row, int column)
{
    // A cell that was never written may have no item; it counts as not bold.
    const QTableWidgetItem* item = grid.item(row, column);
    return item && item->font().bold();
}

} // namespace

class TestGridHelpers : public QObject
{
    Q_OBJECT

private slots:
    void readingLeavesTheCurrentCell()
    {
        QTableWidget grid(4, 3);
        // This write makes column 2, row 3 current. The move to 1, 1 after it gives the read
        // another place to leave untouched.
        Escriure_Cela(&grid, QStringLiteral("x"), 2, 3);
        Situar_Cela(&grid, 1, 1);
        QCOMPARE(Llegir_Cela(&grid, 2, 3), QStringLiteral("x"));
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.currentColumn(), 1);
        // A cell that holds no item reads as empty text, not as an error.
        QCOMPARE(Llegir_Cela(&grid, 0, 0), QString());
    }

    void writingStaysOnTheWrittenCell()
    {
        QTableWidget grid(4, 3);
        Escriure_Cela(&grid, QStringLiteral("12:00"), 1, 2);
        QCOMPARE(grid.currentRow(), 2);
        QCOMPARE(grid.currentColumn(), 1);
        QCOMPARE(grid.item(2, 1)->text(), QStringLiteral("12:00"));
    }

    void cellOutsideTheGridIsAnError()
    {
        QTableWidget grid(2, 2);
        // Indexes of a 2 by 2 grid run from 0 to 1, so column 2 is just past the end and row -1
        // just before the start.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Llegir_Cela(&grid, 2, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Escriure_Cela(&grid, QString(), 0, -1));
    }

    void boldColumnSkipsHeadingRow()
    {
        QTableWidget grid(4, 3);
        // No cell has been written, yet isBold needs an item, so the helper has to create the
        // missing ones in rows 1 to 3. It ends with the last row current.
        Columna_Negreta(&grid, 1, true);
        QVERIFY(!isBold(grid, 0, 1));
        for (int row = 1; row < 4; ++row)
            QVERIFY(isBold(grid, row, 1));
        QVERIFY(!isBold(grid, 1, 0));
        QCOMPARE(grid.currentRow(), 3);
        Columna_Negreta(&grid, 1, false);
        QVERIFY(!isBold(grid, 2, 1));
    }

    void boldColumnOnHeadingOnlyGridChangesNothing()
    {
        QTableWidget grid(1, 3);
        // With one row there is nothing below the heading, so the loop over the rows has no work.
        Columna_Negreta(&grid, 1, true);
        QVERIFY(!isBold(grid, 0, 1));
    }

    void boldRowCoversEveryColumnOfCurrentRow()
    {
        QTableWidget grid(3, 4);
        Escriure_Cela(&grid, QStringLiteral("total"), 1, 2);
        // The row is taken from the current cell, which the write left at column 1, row 2. Going
        // through the columns leaves the last one, 3, current.
        Fila_Negreta(&grid, true);
        for (int column = 0; column < 4; ++column)
            QVERIFY(isBold(grid, 2, column));
        QVERIFY(!isBold(grid, 1, 1));
        QCOMPARE(grid.currentRow(), 2);
        QCOMPARE(grid.currentColumn(), 3);
    }

    void flatCellPosition()
    {
        // The first argument times the second, plus the third: 3 * 5 + 2 = 17.
        QCOMPARE(Posicio_Cela(3, 5, 2), 17);
        QCOMPARE(Posicio_Cela(0, 5, 4), 4);
        // Wider than the old 16-bit result.
        QCOMPARE(Posicio_Cela(5000, 10, 3), 50003);
    }

    void fieldStateShownByBackground_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("background");
        QTest::newRow("enabled white") << true << QColor(255, 255, 255);
        QTest::newRow("disabled pale yellow") << false << QColor(255, 255, 185);
    }
    void fieldStateShownByBackground()
    {
        QFETCH(bool, enabled);
        QFETCH(QColor, background);
        QLineEdit field;
        Activar_Control(&field, enabled);
        QCOMPARE(field.isEnabled(), enabled);
        // A disabled widget paints from the Disabled colour group, so the background is looked up
        // in the group that matches the state.
        const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
        QCOMPARE(field.palette().color(group, QPalette::Base), background);
    }

    void smallScreenIsAtMost800Wide()
    {
        QVERIFY(isSmallScreenWidth(640));
        QVERIFY(isSmallScreenWidth(800));
        QVERIFY(!isSmallScreenWidth(801));
        QVERIFY(!isSmallScreenWidth(1024));
    }

    void formSizedOnlyOnLargeScreens()
    {
        QWidget form;
        form.setObjectName(QStringLiteral("Lecciones"));
        form.resize(300, 200);
        // Starting maximised tells the two outcomes apart: a small screen leaves the state as it
        // is, a large one has to clear it before the size can apply.
        form.setWindowState(Qt::WindowMaximized);
        const bool small = Pantalla_Petita();
        Centrar_Formulari(&form);
        if (small) {
            QCOMPARE(form.size(), QSize(300, 200));
            QCOMPARE(form.windowState(), Qt::WindowMaximized);
        } else {
            QCOMPARE(form.windowState(), Qt::WindowNoState);
            const double dpi = form.screen()->logicalDotsPerInch();
            QCOMPARE(form.size(), QSize(twipsToPixels(12100, dpi), twipsToPixels(8750, dpi)));
        }
    }

    void formCentredOverMainWindowSize()
    {
        // 12100 x 8750 twips at 96 dpi, over a maximised 1024 x 738 main window.
        const QSize form(twipsToPixels(12100, 96), twipsToPixels(8750, 96));
        // A twip is 1/1440 inch: 12100 * 96 / 1440 = 806.67 gives 807, and 8750 * 96 / 1440 =
        // 583.33 gives 583.
        QCOMPARE(form, QSize(807, 583));
        const QRect placed = centredFormGeometry(QPoint(0, 0), QSize(1024, 738), form);
        // The middle of the main window, 512 and 369, less half the form rounded down, 403 and
        // 291, puts the corner at 109, 78.
        QCOMPARE(placed, QRect(512 - 403, 369 - 291, 807, 583));
    }
};

QTEST_MAIN(TestGridHelpers)
#include "test_grid_helpers.moc"
