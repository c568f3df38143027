/*
 * Checks the table sort, the range copy, and the list difference and union helpers against small
 * literal inputs. Two converters turn lists of integer pairs into tables and back, so expected
 * tables are written as plain rows. The sort cases are data driven: the slot ending in _data fills
 * the rows, and its namesake runs once for each. No state passes between slots.
 */
#include "core/Collections.h"

#include <QtTest>

namespace {

NumberTable tableOf(const QList<QPair<int, int>>& rows)
{
    NumberTable table(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Table rows count from 1 while the list counts from 0, so item 0 lands in row 1 and row 0
        // is not written.
        table(r + 1, 1) = rows.at(r).first;
        table(r + 1, 2) = rows.at(r).second;
    }
    return table;
}

QList<QPair<int, int>> rowsOf(const NumberTable& table)
{
    QList<QPair<int, int>> rows;
    for (int r = 1; r <= table.lastRow(); ++r)
        rows.append({table(r, 1), table(r, 2)});
    return rows;
}

using Rows = QList<QPair<int, int>>;

} // namespace

class TestCollections : public QObject
{
    Q_OBJECT

private slots:
    void sortsDescendingAndStable_data()
    {
        QTest::addColumn<Rows>("input");
        QTest::addColumn<int>("column");
        QTest::addColumn<Rows>("sorted");
        QTest::newRow("ties keep input order")
            << Rows{{1, 5}, {2, 7}, {3, 5}} << 2 << Rows{{2, 7}, {1, 5}, {3, 5}};
        QTest::newRow("two equal rows stay") << Rows{{1, 4}, {2, 4}} << 2 << Rows{{1, 4}, {2, 4}};
        QTest::newRow("two rows swapped") << Rows{{1, 3}, {2, 4}} << 2 << Rows{{2, 4}, {1, 3}};
        QTest::newRow("one row copied") << Rows{{9, 1}} << 2 << Rows{{9, 1}};
        QTest::newRow("on column 1") << Rows{{3, 0}, {8, 1}, {5, 2}} << 1
                                     << Rows{{8, 1}, {5, 2}, {3, 0}};
        // Rows 1, 3, 4 and 7 share the value 2 on both sides of the middle, and must still come
        // out in that order.
        QTest::newRow("many ties across halves")
            << Rows{{1, 2}, {2, 9}, {3, 2}, {4, 2}, {5, 9}, {6, 1}, {7, 2}} << 2
            << Rows{{2, 9}, {5, 9}, {1, 2}, {3, 2}, {4, 2}, {7, 2}, {6, 1}};
        QTest::newRow("negative values") << Rows{{1, -5}, {2, 0}, {3, -1}} << 2
                                         << Rows{{2, 0}, {3, -1}, {1, -5}};
    }
    void sortsDescendingAndStable()
    {
        QFETCH(Rows, input);
        QFETCH(int, column);
        QFETCH(Rows, sorted);
        NumberTable result;
        QCOMPARE(Ordenar(tableOf(input), column, result), int(input.size()));
        QCOMPARE(rowsOf(result), sorted);
        QCOMPARE(result(0, 1), 0);
        QCOMPARE(result(0, 2), 0);
    }

    void sortOfEmptyTableLeavesResult()
    {
        NumberTable result = tableOf({{1, 1}});
        // An empty input returns 0 and leaves the old row in the result, so the return value is
        // what tells the two apart.
        QCOMPARE(Ordenar(NumberTable(0), 2, result), 0);
        QCOMPARE(rowsOf(result), Rows({{1, 1}}));
    }

    void copiesRanges()
    {
        NumberTable part;
        // Both bounds are inclusive and the copy is renumbered: source rows 2 and 3 become rows 1
        // and 2.
        Copiar_Rang(tableOf({{1, 10}, {2, 20}, {3, 30}, {4, 40}}), part, 2, 3);
        QCOMPARE(rowsOf(part), Rows({{2, 20}, {3, 30}}));
    }

    void differenceRemovesOneMatchPerItem()
    {
        QVariantList a{1, 2, 2, 3};
        // One 2 in the second list takes out one of the two in a; the 4 matches nothing and is
        // ignored.
        QVariantList& same = Diferencia(a, QVariantList{2, 4});
        QCOMPARE(&same, &a);
        QCOMPARE(a, QVariantList({1, 2, 3}));
    }

    void differenceComparesTextsCaseSensitively()
    {
        QVariantList a{QStringLiteral("a"), QStringLiteral("A"), 1};
        Diferencia(a, QVariantList{QStringLiteral("A"), QStringLiteral("1")});
        QCOMPARE(a, QVariantList({QStringLiteral("a"), 1}));
    }

    void unionAppendsMissingItemsOnce()
    {
        QVariantList a{1, 2};
        // The second 3 finds the one just appended, so it is not added again.
        QVariantList& same = Unio(a, QVariantList{2, 3, 3});
        QCOMPARE(&same, &a);
        QCOMPARE(a, QVariantList({1, 2, 3}));
    }

    void unionKeepsRepeatsAlreadyInA()
    {
        QList<int> a{5, 5};
        Unio(a, QList<int>{5, 6});
        QCOMPARE(a, QList<int>({5, 5, 6}));
    }
};

QTEST_GUILESS_MAIN(TestCollections)
#include "test_collections.moc"
