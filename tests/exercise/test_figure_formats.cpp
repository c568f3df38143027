#include "exercise/FigureFormats.h"

#include <QLocale>
#include <QtTest>

// Figures are grouped every three digits, as "##,##0" does, in the current locale.
class TestFigureFormats : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void groupsEveryThreeDigits_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("es 999") << "es_ES" << 999.0 << 0 << "999";
        QTest::newRow("es 1000") << "es_ES" << 1000.0 << 0 << "1.000";
        QTest::newRow("es negative millions") << "es_ES" << -1234567.0 << 0 << "-1.234.567";
        QTest::newRow("es two decimals") << "es_ES" << 1080.0 << 2 << "1.080,00";
        QTest::newRow("es rounds") << "es_ES" << 806818.4 << 0 << "806.818";
        QTest::newRow("C") << "C" << 12345.678 << 1 << "12,345.7";
    }

    void groupsEveryThreeDigits()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QLocale::setDefault(QLocale(locale));
        QTEST(formatFigure(value, decimals), "shown");
    }

    void readsShownFiguresBack_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "245,50" << 245.5;
        QTest::newRow("grouped") << "1.080,00" << 1080.0;
        QTest::newRow("grouped count") << "1.000" << 1000.0;
        QTest::newRow("no number") << "abc" << 0.0;
    }

    void readsShownFiguresBack()
    {
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QTEST(readFigure(shown), "value");
    }
};

QTEST_MAIN(TestFigureFormats)
#include "test_figure_formats.moc"
