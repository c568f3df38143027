// A Qt Test that passes, having skipped what $ROW_SKIP_PROBE names: "row" a row of a table,
// "function" also a function without rows, nothing otherwise. What CI's check of skipped rows
// (tests/qt-rows and scripts/check-skips) must tell.
#include <QtTest>

class RowSkipProbe : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<bool>("skipped");
        QTest::newRow("runs") << false;
        QTest::newRow("skips (here)") << true;
    }
    void table()
    {
        QFETCH(bool, skipped);
        if (skipped && !qEnvironmentVariableIsEmpty("ROW_SKIP_PROBE"))
            QSKIP("a row this machine cannot run");
        QVERIFY(true);
    }
    void withoutRows()
    {
        if (qgetenv("ROW_SKIP_PROBE") == "function")
            QSKIP("a function this machine cannot run");
    }
};

QTEST_GUILESS_MAIN(RowSkipProbe)
#include "row_skip_probe.moc"
