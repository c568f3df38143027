/*
 * Checks the mapping between characters and cp1252 codes in both directions. codes takes
 * characters to codes, with -1 or the code of "?" for one outside the page, and roundTrip takes
 * the 256 codes to characters and back.
 */
#include "keyboard/Cp1252.h"

#include <QTest>

class TestCp1252 : public QObject
{
    Q_OBJECT

private slots:
    void codes_data()
    {
        QTest::addColumn<int>("unicode");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("matchCode");
        QTest::newRow("a") << 0x61 << 0x61 << 0x61;
        QTest::newRow("ñ") << 0xF1 << 0xF1 << 0xF1;
        QTest::newRow("euro") << 0x20AC << 0x80 << 0x80;
        QTest::newRow("œ") << 0x0153 << 0x9C << 0x9C;
        QTest::newRow("Ÿ") << 0x0178 << 0x9F << 0x9F;
        // 0x81 has no printable character assigned, yet it stands for itself, which lets roundTrip
        // cover the whole range.
        QTest::newRow("unassigned 0x81") << 0x81 << 0x81 << 0x81;
        // Outside the code page: no code, or "?" where characters are matched by code.
        QTest::newRow("Greek capital omega") << 0x3A9 << -1 << 63;
        QTest::newRow("C1 control 0x80") << 0x80 << -1 << 63;
    }
    void codes()
    {
        QFETCH(int, unicode);
        QFETCH(int, code);
        QFETCH(int, matchCode);
        QCOMPARE(cp1252Code(QChar(char16_t(unicode))), code);
        QCOMPARE(cp1252CodeOrQuestion(QChar(char16_t(unicode))), matchCode);
    }

    void roundTrip()
    {
        // Two codes that shared one character would fail here, because the way back can give only
        // one of them.
        for (int code = 0; code <= 255; ++code)
            QCOMPARE(cp1252Code(cp1252Char(code)), code);
        QVERIFY(cp1252Char(256).isNull());
        QVERIFY(cp1252Char(-1).isNull());
    }
};

QTEST_GUILESS_MAIN(TestCp1252)
#include "test_cp1252.moc"
