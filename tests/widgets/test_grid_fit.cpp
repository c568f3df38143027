#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QtTest>

class TestGridFit : public QObject
{
    Q_OBJECT

    // The width the view's delegate asks for a cell: a column narrower cuts its text.
    static int askedWidth(const QTableWidget& grid, int row, int column)
    {
        QStyleOptionViewItem option;
        option.initFrom(grid.viewport());
        option.font = grid.font();
        option.widget = &grid;
        return grid.itemDelegate()->sizeHint(option, grid.model()->index(row, column)).width();
    }

    // Every text of the grid shows whole: no column narrower than its widest text, nor than
    // the delegate asks for it.
    static void verifyWhole(const QTableWidget& grid)
    {
        for (int c = 0; c < grid.columnCount(); ++c)
            for (int r = 0; r < grid.rowCount(); ++r)
                if (const QTableWidgetItem* item = grid.item(r, c)) {
                    QVERIFY2(QFontMetrics(item->font()).horizontalAdvance(item->text()) < grid.columnWidth(c),
                             qPrintable(item->text()));
                    QVERIFY2(askedWidth(grid, r, c) <= grid.columnWidth(c),
                             qPrintable(QStringLiteral("%1: %2 asked, %3 given")
                                            .arg(item->text()).arg(askedWidth(grid, r, c)).arg(grid.columnWidth(c))));
                }
    }

private slots:
    // The widest heading or cell sets the width, bold headings and long values alike; the
    // designed width stays the least; a translation that lengthens a heading widens again.
    void columnsTakeTheirWidestText()
    {
        QTableWidget grid(4, 3);
        grid.horizontalHeader()->hide();
        grid.verticalHeader()->hide();
        applyGridFormat(&grid, QStringLiteral("<Dedo |>Errores |>%"));
        setLeastColumnWidths(&grid, {30, 200, 10});
        Escriure_Cela(&grid, QStringLiteral("Meñique"), 0, 1);
        Escriure_Cela(&grid, QStringLiteral("100,00"), 2, 1);
        Escriure_Cela(&grid, QStringLiteral("1"), 1, 1);
        QFont bold = grid.item(0, 0)->font();
        bold.setBold(true);
        grid.item(0, 2)->setFont(bold);
        fitGridColumns(&grid);
        verifyWhole(grid);
        QCOMPARE(grid.columnWidth(1), 200);

        Escriure_Cela(&grid, QStringLiteral("Polze de la mà esquerra"), 0, 0);
        fitGridColumns(&grid);
        verifyWhole(grid);
    }

    // A text is as wide as it is drawn whole: its letters' advances, each rounded to a pixel,
    // add up to less than a long run of narrow letters takes, and a combining mark is drawn
    // with its letter.
    void aTextShowsWholeHoweverItsLettersAddUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points"); // 0: the grid's own font
        QTest::addColumn<bool>("bold");
        QTest::newRow("a long run of narrow letters in bold") << QStringLiteral("il").repeated(20) << 10 << true;
        QTest::newRow("letters with combining marks") << QStringLiteral("e\u0301").repeated(40) << 0 << false;
    }
    void aTextShowsWholeHoweverItsLettersAddUp()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QTableWidget grid(2, 1);
        grid.horizontalHeader()->hide();
        grid.verticalHeader()->hide();
        Escriure_Cela(&grid, text, 0, 0);
        Escriure_Cela(&grid, QStringLiteral("1"), 0, 1);
        if (points > 0) {
            QFont font = grid.font();
            font.setPointSize(points);
            font.setBold(bold);
            grid.item(0, 0)->setFont(font);
        }
        fitGridColumns(&grid);
        verifyWhole(grid);
    }

    // A grid of fixed size grows so that every column shows.
    void aFixedGridGrows()
    {
        QTableWidget grid(2, 2);
        grid.horizontalHeader()->hide();
        grid.verticalHeader()->hide();
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setFixedSize(60, 80);
        Escriure_Cela(&grid, QStringLiteral("Coeficiente de error"), 0, 0);
        Escriure_Cela(&grid, QStringLiteral("1.234.567,89"), 1, 1);
        fitGridColumns(&grid);
        QVERIFY(grid.width() >= grid.columnWidth(0) + grid.columnWidth(1));
        QCOMPARE(grid.minimumWidth(), grid.maximumWidth());
    }

    // A grid filled before it shows opens at its first row and column, its current cell kept.
    void aGridOpensAtItsCorner()
    {
        QTableWidget grid(200, 12);
        for (int c = 0; c < 12; ++c)
            grid.setColumnWidth(c, 150);
        grid.resize(300, 200);
        Situar_Cela(&grid, 11, 190);
        scrollGridHome(&grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_COMPARE(grid.verticalScrollBar()->value(), 0);
        QCOMPARE(grid.horizontalScrollBar()->value(), 0);
        QCOMPARE(grid.currentRow(), 190);
        QCOMPARE(grid.currentColumn(), 11);
    }
};

QTEST_MAIN(TestGridFit)
#include "test_grid_fit.moc"
