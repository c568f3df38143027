// Numbers and dates in the program's language whatever the machine's locale: a Spanish or
// Catalan program writes a decimal comma and its own date order on an image left in C or in
// English, as its spreadsheet files do; an English program a decimal point.
#include "core/LanguageLocale.h"
#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/GridCsv.h"

#include <QtTest>

class TestLanguageLocale : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        oIdioma = nullptr;
    }

    void numbersAndDatesFollowTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("shown");  // 1172.5 and 11172.5 with 2 decimals, 12345, a date, a rate
        QTest::addColumn<QString>("csv");        // 1172.5 as the spreadsheet cell
        const QStringList spanish{"1172,50", "11.172,50", "12.345", "15/12/26", "1.172,5"};
        const QStringList catalan{"1.172,50", "11.172,50", "12.345", "15/12/26", "1.172,5"};
        const QStringList english{"1,172.50", "11,172.50", "12,345", "15/12/2026", "1,172.5"};
        for (const char* machine : {"C", "en_US", "de_DE"}) {
            const QByteArray m(machine);
            QTest::newRow(m + ", Spanish") << machine << 0 << spanish << "1172,50";
            QTest::newRow(m + ", Catalan") << machine << 1 << catalan << "1172,50";
            QTest::newRow(m + ", English") << machine << 2 << english << "1172.50";
        }
        QTest::newRow("no language object: Spanish") << "en_US" << -1 << spanish << "1172,50";
    }

    void numbersAndDatesFollowTheProgramsLanguage()
    {
        QFETCH(QString, machine);
        QFETCH(int, language);
        QFETCH(QStringList, shown);
        QLocale::setDefault(QLocale(machine));
        CIdioma idioma;
        if (language >= 0) {
            idioma.setIdioma(language);
            oIdioma = &idioma;
        }
        QCOMPARE(QStringList({shownNumber(1172.5, 2), shownNumber(11172.5, 2), shownNumber(qint64(12345)),
                              shownDate(QDate(2026, 12, 15)), formatRate(1172.5)}),
                 shown);
        // What is shown reads back as the number it shows.
        for (int i : {0, 1, 4}) {
            bool ok = false;
            QCOMPARE(readShownNumber(shown[i], &ok), i == 1 ? 11172.5 : 1172.5);
            QVERIFY(ok);
            QCOMPARE(readFigure(shown[i]), i == 1 ? 11172.5 : 1172.5);
        }
        QTEST(csvCell(shown[0], programLocale(), programLocale()), "csv");
        QCOMPARE(shownNumber(-0.0, 1), shownNumber(0.0, 1));
    }
};

QTEST_MAIN(TestLanguageLocale)
#include "test_language_locale.moc"
