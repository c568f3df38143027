/*
 * Checks number formatting and its reverse. Formatting takes its separators from the language
 * object that oIdioma points to, so each row sets the language and then publishes the object.
 * Reading back runs with that pointer null.
 */
#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"

#include <QLocale>
#include <QtTest>

// Figures are grouped every three digits, as "##,##0" does, in the program's language
// whatever the machine's locale.
class TestFigureFormats : public QObject
{
    Q_OBJECT

    CIdioma idioma_;

private slots:
    // Runs before each row. The C locale does not group digits, so separators in a result cannot
    // come from the default locale.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { oIdioma = nullptr; }

    void groupsEveryThreeDigits_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("es 999") << 0 << 999.0 << 0 << "999";
        QTest::newRow("es 1000") << 0 << 1000.0 << 0 << "1.000";
        QTest::newRow("es negative millions") << 0 << -1234567.0 << 0 << "-1.234.567";
        QTest::newRow("es two decimals") << 0 << 1080.0 << 2 << "1.080,00";
        QTest::newRow("es rounds") << 0 << 806818.4 << 0 << "806.818";
        // One decimal rounds .678 up to 7; rows 1 and 2 swap the separators.
        QTest::newRow("ca") << 1 << 12345.678 << 1 << "12.345,7";
        QTest::newRow("en") << 2 << 12345.678 << 1 << "12,345.7";
    }

    void groupsEveryThreeDigits()
    {
        QFETCH(int, language);
        QFETCH(double, value);
        QFETCH(int, decimals);
        idioma_.setIdioma(language);
        oIdioma = &idioma_;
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
        // oIdioma is null here, yet the dot groups and the comma marks decimals: "1.000" reads as
        // 1000, and "abc" as 0.
        QFETCH(QString, shown);
        QTEST(readFigure(shown), "value");
    }
};

QTEST_MAIN(TestFigureFormats)
#include "test_figure_formats.moc"
