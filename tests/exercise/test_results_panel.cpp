// The figures of a run (one set of formulas) and the live results panel that shows them.
#include "FakeClock.h"

#include "exercise/Cronometro.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/Formulas.h"
#include "exercise/TimeLimitOwner.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>

namespace {

// An exercise screen as far as the panel sees it: stops the run when told the time is up.
class Owner final : public TimeLimitOwner
{
public:
    // Keeps a reference, so the panel must outlive the owner; the test declares the panel first.
    explicit Owner(Finestra_Resultats& panel) : m_panel(panel) {}
    // Stops the run from inside the panel's own call. When asked, it also reports one more
    // keystroke at that moment, to show that a late report does not set off the time limit again.
    void Final_Cronometro() override
    {
        ++calls;
        m_panel.setActivar(false);
        if (reportWhileStopping)
            m_panel.setPulsacions(m_panel.Pulsacions() + 1);
    }
    int calls = 0;
    bool reportWhileStopping = false;

private:
    Finestra_Resultats& m_panel;
};

// Reads the total back before every report, because the panel may have raised it by more than one.
// With penalty 2 the reports are 1 and 3, and the totals become 2 and 4.
void reportErrors(Finestra_Resultats& panel, int count)
{
    for (int i = 0; i < count; ++i)
        panel.setFallos(panel.Fallos() + 1);
}

} // namespace

class TestResultsPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void liveFormulas_data();
    void liveFormulas();
    void penalty_data();
    void penalty();
    void storedRowRecalculation_data();
    void storedRowRecalculation();
    void panelShowsTheFigures();
    void figuresInTheProgramsLanguage();
    void countsBeforeTheFirstSecond();
    void penaltyOnThePanel_data();
    void penaltyOnThePanel();
    void activarZeroesEverything();
    void realErrorsColumn();
    void hiddenFigures();
    void timeLimitCallsTheOwnerOnce();
    void headingsInCatalan();
    void headingsFitTheirColumns_data();
    void headingsFitTheirColumns();

private:
    // Panels hold a pointer to this clock, so time moves only when a test advances it.
    FakeClock m_clock;
    CIdioma m_idioma;
};

// Runs before every test and data row. The clock is reset in place, so its address stays the same,
// and the language goes back to 0 after tests that choose another.
void TestResultsPanel::init()
{
    m_clock = FakeClock();
    m_idioma.setIdioma(0);
}

void TestResultsPanel::cleanup()
{
    // Done here rather than at the end of the test that changes the locale, since a failed check
    // leaves a test early and would skip it.
    QLocale::setDefault(QLocale::c());
}

// Rates are per minute: 100 keystrokes in 60 seconds give 100, and 10 errors take the net rate to
// 90. The coefficient is errors per hundred keystrokes and needs no time. The LL suffixes matter,
// because Qt Test requires each value to have exactly its column's type.
void TestResultsPanel::liveFormulas_data()
{
    QTest::addColumn<qint64>("keystrokes");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("coefficient");
    QTest::newRow("plain run") << 100LL << 10LL << 60LL << 100.0 << 90.0 << 10.0;
    // Ten keystrokes less twenty errors would be -10; the live net rate stops at 0, while the
    // coefficient may go past 100.
    QTest::newRow("more errors than keystrokes") << 10LL << 20LL << 60LL << 10.0 << 0.0 << 200.0;
    // Zero seconds gives rates of 0 instead of a division by zero.
    QTest::newRow("no time yet") << 10LL << 2LL << 0LL << 0.0 << 0.0 << 20.0;
    QTest::newRow("no keystrokes") << 0LL << 0LL << 30LL << 0.0 << 0.0 << 0.0;
    // 3,000,000 * 60 / 36,000 is 5000, with both counts well beyond 16 bits.
    QTest::newRow("long run without overflow")
        << 3'000'000LL << 0LL << 36'000LL << 5000.0 << 5000.0 << 0.0;
}

void TestResultsPanel::liveFormulas()
{
    QFETCH(qint64, keystrokes);
    QFETCH(qint64, errors);
    QFETCH(qint64, seconds);
    // QTEST compares with the current row's column of that name, so the expected values need no
    // QFETCH.
    QTEST(grossKpm(keystrokes, seconds), "gross");
    QTEST(netKpm(keystrokes, errors, seconds), "net");
    QTEST(errorCoefficient(keystrokes, errors), "coefficient");
}

void TestResultsPanel::penalty_data()
{
    QTest::addColumn<double>("penalty");
    QTest::addColumn<int>("reports");
    QTest::addColumn<QList<qint64>>("penalised");
    QTest::addColumn<QList<qint64>>("real");
    // With penalty 1 the real count stays at 0 and does not repeat the penalised one; the separate
    // figure exists only above 1.
    QTest::newRow("penalty 1") << 1.0 << 3 << QList<qint64>{1, 2, 3} << QList<qint64>{0, 0, 0};
    QTest::newRow("penalty 2") << 2.0 << 2 << QList<qint64>{2, 4} << QList<qint64>{1, 2};
    QTest::newRow("penalty 3") << 3.0 << 2 << QList<qint64>{3, 6} << QList<qint64>{1, 2};
    QTest::newRow("penalty 0 counts as 1")
        << 0.0 << 3 << QList<qint64>{1, 2, 3} << QList<qint64>{0, 0, 0};
    QTest::newRow("penalty below 1 counts as 1")
        << 0.4 << 3 << QList<qint64>{1, 2, 3} << QList<qint64>{0, 0, 0};
    // Each report adds 1.5 to a whole total: 1.5 becomes 2, 3.5 becomes 4, 5.5 becomes 6. The real
    // count is worked back from that total, 2 / 1.5 giving 1, 4 / 1.5 giving 2 and 6 / 1.5 giving
    // 4, so after rounding it can differ from the three errors reported.
    QTest::newRow("half penalty rounds to even")
        << 1.5 << 3 << QList<qint64>{2, 4, 6} << QList<qint64>{1, 2, 4};
}

void TestResultsPanel::penalty()
{
    QFETCH(double, penalty);
    QFETCH(int, reports);
    QList<qint64> penalised;
    QList<qint64> real;
    qint64 f = 0;
    for (int i = 0; i < reports; ++i) {
        // The result goes back in with one added, just as a screen reports errors to the panel, so
        // rounding builds up here as it does in a run.
        f = penalisedErrors(f + 1, penalty);
        penalised.append(f);
        real.append(realErrors(f, penalty));
    }
    QTEST(penalised, "penalised");
    QTEST(real, "real");
}

void TestResultsPanel::storedRowRecalculation_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("keystrokes");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("coefficient");
    QTest::newRow("one hour") << "01:00:00" << 360LL << 0LL << 6.0 << 6.0 << 0.0;
    QTest::newRow("no time") << "00:00:00" << 50LL << 5LL << 0.0 << 0.0 << 10.0;
    // The same counts as the live row with more errors than keystrokes, but a stored row keeps the
    // negative net rate, -10, instead of stopping at 0.
    QTest::newRow("net below zero is kept") << "00:01:00" << 10LL << 20LL << 10.0 << -10.0 << 200.0;
    // 10 hours are 600 minutes, so 40,000 keystrokes and 4,000 errors are each divided by 600.
    QTest::newRow("beyond 16 bits") << "10:00:00" << 40'000LL << 4'000LL << 40000.0 / 600.0
                                    << 36000.0 / 600.0 << 10.0;
    QTest::newRow("no keystrokes") << "00:02:00" << 0LL << 0LL << 0.0 << 0.0 << 0.0;
}

// These are static functions working from a row's text time and counts, so no panel or clock is
// needed.
void TestResultsPanel::storedRowRecalculation()
{
    QFETCH(QString, time);
    QFETCH(qint64, keystrokes);
    QFETCH(qint64, errors);
    QTEST(Finestra_Resultats::Recalcular_PPM_Brutas(time, keystrokes), "gross");
    QTEST(Finestra_Resultats::Recalcular_PPM_Netas(time, keystrokes, errors), "net");
    QTEST(Finestra_Resultats::Recalcular_COEF(keystrokes, errors), "coefficient");
}

void TestResultsPanel::panelShowsTheFigures()
{
    Finestra_Resultats panel(nullptr, &m_clock);
    // The start comes first because it zeroes the figures; the clock then moves before the
    // keystrokes are reported, so that the rates have a time to work with.
    panel.setActivar(true);
    panel.setPresentar_Resultats(true);
    panel.setTiempo_Final("00:00:00");
    panel.setPenalizacion(1);
    m_clock.advanceSeconds(60);
    panel.setPulsacions(100);
    reportErrors(panel, 10);

    QCOMPARE(panel.Fallos(), qint64(10));
    QCOMPARE(panel.PPM_BRUTAS(), 100.0);
    QCOMPARE(panel.PPM_NETAS(), 90.0);
    QCOMPARE(panel.Coeficient(), 10.0);
    QCOMPARE(panel.lbPulsaciones->text(), QString("100"));
    // Rates show one decimal and the coefficient two, with a decimal comma, although init leaves
    // the default locale alone.
    QCOMPARE(panel.lbPPMBrutas->text(), QString("100,0"));
    QCOMPARE(panel.lbPPMNetas->text(), QString("90,0"));
    QCOMPARE(panel.lbErrores->text(), QString("10"));
    QCOMPARE(panel.lbCoeficiente->text(), QString("10,00 %"));
    QCOMPARE(panel.Temps(), QString("00:01:00"));
    QCOMPARE(panel.Errors(), 10.0);

    // More errors than keystrokes: the net rate stops at 0.
    reportErrors(panel, 100);
    // 110 errors against 100 keystrokes would make -10.
    QCOMPARE(panel.lbPPMNetas->text(), QString("0,0"));

    // The setters of the shown figures leave the computed ones alone.
    panel.setPPM_NETAS(55.25);
    panel.setCoeficient(3.14159);
    // 55.25 shows as 55,3, so the half is rounded up, not to even. The computed net rate, checked
    // below, is still the 0 from before.
    QCOMPARE(panel.lbPPMNetas->text(), QString("55,3"));
    QCOMPARE(panel.lbCoeficiente->text(), QString("3,14 %"));
    QCOMPARE(panel.PPM_NETAS(), 0.0);

    panel.setExercici(12);
    QCOMPARE(panel.lbEjercicio->text(), QString("12"));
    QCOMPARE(panel.Exercici(), 12);
}

// The Spanish program's figures on a machine left in English.
void TestResultsPanel::figuresInTheProgramsLanguage()
{
    // Grouping and decimal signs must follow the program's language, so the default locale is set
    // to one that writes them the other way round. cleanup puts the default back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Finestra_Resultats panel(nullptr, &m_clock);
    panel.setActivar(true);
    m_clock.advanceSeconds(7);
    panel.setPulsacions(12345);
    QCOMPARE(panel.lbPulsaciones->text(), QString("12.345"));
    // 12345 * 60 / 7 is 105814.29, long enough to show both signs.
    QCOMPARE(panel.lbPPMBrutas->text(), QString("105.814,3"));
    panel.setErrors(1234);
    QCOMPARE(panel.Errors(), 1234.0);  // read back whatever the grouping
}

void TestResultsPanel::countsBeforeTheFirstSecond()
{
    Finestra_Resultats panel(nullptr, &m_clock);
    panel.setActivar(true);
    // Less than a whole second counts as no time: the rates stay 0 and their labels empty, not
    // "0,0".
    m_clock.advanceSeconds(0.9);
    panel.setPulsacions(5);
    reportErrors(panel, 1);
    QCOMPARE(panel.Pulsacions(), qint64(5));
    QCOMPARE(panel.Fallos(), qint64(1));
    // Keystrokes, errors and coefficient from the first key; the rates wait for a time.
    QCOMPARE(panel.lbPulsaciones->text(), QString("5"));
    QCOMPARE(panel.lbErrores->text(), QString("1"));
    QCOMPARE(panel.Errors(), 1.0);
    // One error in five keystrokes.
    QCOMPARE(panel.Coeficient(), 20.0);
    QVERIFY(!panel.lbCoeficiente->text().isEmpty());
    QVERIFY(panel.lbPPMBrutas->text().isEmpty());
    QVERIFY(panel.lbPPMNetas->text().isEmpty());
    QCOMPARE(panel.PPM_BRUTAS(), 0.0);
    m_clock.advanceSeconds(0.1);
    panel.setPulsacions(6);
    QCOMPARE(panel.lbPulsaciones->text(), QString("6"));
    // The clock now stands at one second, so 6 keystrokes give 6 * 60 / 1.
    QCOMPARE(panel.PPM_BRUTAS(), 360.0);
}

// However the screen sets the penalty, before or after the start, one below 1 counts every
// error once.
void TestResultsPanel::penaltyOnThePanel_data()
{
    QTest::addColumn<double>("penalty");
    QTest::addColumn<bool>("setBeforeStart");
    QTest::addColumn<double>("inForce");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("realShown");
    QTest::newRow("0 after the start") << 0.0 << false << 1.0 << "2" << false;
    QTest::newRow("0 before the start") << 0.0 << true << 1.0 << "2" << false;
    QTest::newRow("negative") << -2.0 << false << 1.0 << "2" << false;
    QTest::newRow("1") << 1.0 << false << 1.0 << "2" << false;
    // The only penalty here above 1, and so the only row where two errors count as 6 and the
    // real-error figure is shown.
    QTest::newRow("3") << 3.0 << false << 3.0 << "6" << true;
}

void TestResultsPanel::penaltyOnThePanel()
{
    QFETCH(double, penalty);
    QFETCH(bool, setBeforeStart);
    Finestra_Resultats panel(nullptr, &m_clock);
    if (setBeforeStart)
        panel.setPenalizacion(penalty);
    // The start must not lose a penalty set before it, nor let one below 1 through.
    panel.setActivar(true);
    if (!setBeforeStart)
        panel.setPenalizacion(penalty);
    QTEST(panel.Penalizacion(), "inForce");
    m_clock.advanceSeconds(60);
    panel.setPulsacions(100);
    reportErrors(panel, 2);
    QTEST(panel.lbErrores->text(), "errors");
    // The panel is never shown, so isVisible() would be false for every label; isHidden() tells
    // whether the label itself was hidden.
    QTEST(!panel.lbPenaliza->isHidden(), "realShown");
    QVERIFY(panel.Coeficient() > 0.0);
    // Even penalty 0 must cost something: two errors in 100 keystrokes bring the net rate to 98.
    QVERIFY(panel.PPM_NETAS() < panel.PPM_BRUTAS());
}

void TestResultsPanel::activarZeroesEverything()
{
    // Takes the time-up message, so that no dialog waits for an answer during the test.
    RecordingPresenter presenter;
    Finestra_Resultats panel(nullptr, &m_clock);
    panel.setTraduccio(&m_idioma);
    panel.setActivar(true);
    panel.setTiempo_Final("00:00:01");
    m_clock.advanceSeconds(1);
    panel.setPulsacions(30);
    reportErrors(panel, 3);
    // Calls the tick's handler directly: with one second gone and a limit of one second, the time
    // is up at once.
    panel.xCronometro->Timer1_Timer();
    QVERIFY(panel.TiempoSuperado);
    QVERIFY(panel.PPM_BRUTAS() > 0);

    // A stop ends the ticking but leaves the figures to be read; it is the next start that clears
    // them.
    panel.setActivar(false);
    QVERIFY(!panel.xCronometro->Timer1->isActive());
    QCOMPARE(panel.lbPulsaciones->text(), QString("30"));  // figures stay after a stop

    panel.setActivar(true);
    QVERIFY(!panel.TiempoSuperado);
    QCOMPARE(panel.Pulsacions(), qint64(0));
    QCOMPARE(panel.Fallos(), qint64(0));
    QCOMPARE(panel.PPM_BRUTAS(), 0.0);
    QCOMPARE(panel.PPM_NETAS(), 0.0);
    QCOMPARE(panel.Coeficient(), 0.0);
    QCOMPARE(panel.Temps(), QString("00:00:00"));
    // After a restart the labels are blank rather than "0".
    QVERIFY(panel.lbPulsaciones->text().isEmpty());
    QVERIFY(panel.lbCoeficiente->text().isEmpty());
    QVERIFY(panel.xCronometro->Timer1->isActive());
    QCOMPARE(panel.Penalizacion(), 1.0);  // no penalty given: 1
}

void TestResultsPanel::realErrorsColumn()
{
    Finestra_Resultats panel(nullptr, &m_clock);
    panel.setActivar(true);
    panel.setPenalizacion(2);
    QVERIFY(!panel.lbReal->isHidden());
    QVERIFY(!panel.lbPenaliza->isHidden());
    // Twips convert at 15 to the pixel: 720 / 15 is 48, and the full width below is 1440 / 15, 96.
    // The column is halved to make room for the real errors.
    QCOMPARE(panel.lbErrores->width(), 48);  // 720 twips
    m_clock.advanceSeconds(10);
    panel.setPulsacions(20);
    reportErrors(panel, 2);
    QCOMPARE(panel.Fallos(), qint64(4));
    // The real count is the penalised total divided by the penalty, 4 / 2.
    QCOMPARE(panel.ErrorsReals(), qint64(2));
    QCOMPARE(panel.lbErrores->text(), QString("4"));
    QCOMPARE(panel.lbPenaliza->text(), QString("2"));

    // Going back to 1 in mid-run must undo the split as well, not only at a new start.
    panel.setPenalizacion(1);
    QVERIFY(panel.lbReal->isHidden());
    QVERIFY(panel.lbPenaliza->isHidden());
    QCOMPARE(panel.lbErrores->width(), 96);  // 1440 twips
}

// The figures are hidden by writing them in the background colour, so the labels stay in place and
// keep their text. The stopwatch has its own colour property and has to follow.
void TestResultsPanel::hiddenFigures()
{
    Finestra_Resultats panel(nullptr, &m_clock);
    const QColor background(255, 255, 185);
    panel.setPresentar_Resultats(false);
    QCOMPARE(panel.lbPPMNetas->palette().color(QPalette::WindowText), background);
    QCOMPARE(panel.xCronometro->ForeColor(), background);
    panel.setPresentar_Resultats(true);
    QCOMPARE(panel.lbPPMNetas->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(panel.xCronometro->ForeColor(), QColor(Qt::black));
}

void TestResultsPanel::timeLimitCallsTheOwnerOnce()
{
    RecordingPresenter presenter;
    Finestra_Resultats panel(nullptr, &m_clock);
    Owner owner(panel);
    // Makes the owner report a keystroke while the time limit is being handled, when the limit is
    // still exceeded.
    owner.reportWhileStopping = true;
    panel.setTraduccio(&m_idioma);
    panel.setActivar(true);
    panel.setTiempo_Final("00:05:00");
    panel.setObjecte_SuperarTemps(&owner);

    // The limit is 300 seconds: at 299 nothing happens, and at exactly 300 the time is up.
    m_clock.advanceSeconds(299);
    panel.xCronometro->Timer1_Timer();
    QCOMPARE(owner.calls, 0);
    m_clock.advanceSeconds(1);
    panel.xCronometro->Timer1_Timer();
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].text, QString("Se ha superado el tiempo establecido de 00:05:00"));
    // One message and one call, despite the keystroke reported from within the call; the run is
    // then stopped by the owner's own setActivar(false).
    QCOMPARE(owner.calls, 1);
    QVERIFY(!panel.Activar());
    QVERIFY(!panel.xCronometro->Timer1->isActive());
}

void TestResultsPanel::headingsInCatalan()
{
    m_idioma.setIdioma(1);
    Finestra_Resultats panel(nullptr, &m_clock);
    // A panel begins with Spanish headings, even if the language object already says otherwise,
    // until setTraduccio is called.
    QCOMPARE(panel.Label2->text(), QString("Pulsaciones"));
    panel.setTraduccio(&m_idioma);
    QCOMPARE(panel.Label2->text(), QString("Pulsacions"));
    QCOMPARE(panel.Label7->text(), QString("Coef. Error(%)"));
}

void TestResultsPanel::headingsFitTheirColumns_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<double>("penalty");
    QTest::newRow("Spanish") << 0 << 1.0;
    QTest::newRow("Catalan") << 1 << 1.0;
    QTest::newRow("English") << 2 << 1.0;
    // A penalty of 2 brings in the real-error heading, which leaves less room for the others.
    QTest::newRow("Catalan with the real errors") << 1 << 2.0;
    QTest::newRow("English with the real errors") << 2 << 2.0;
}

void TestResultsPanel::headingsFitTheirColumns()
{
    QFETCH(int, idioma);
    QFETCH(double, penalty);
    m_idioma.setIdioma(idioma);
    Finestra_Resultats panel(nullptr, &m_clock);
    panel.setTraduccio(&m_idioma);
    panel.setPenalizacion(penalty);
    QList<QLabel*> headings{panel.Label10, panel.Label1, panel.Label2, panel.Label3,
                            panel.Label4,  panel.Label5, panel.Label7};
    // lbReal is hidden at penalty 1, so it joins the list only when it takes up space.
    if (penalty > 1.0)
        headings << panel.lbReal;
    for (int i = 0; i < headings.size(); ++i) {
        QLabel* heading = headings[i];
        const QRect box = heading->geometry();
        // Measured in the label's own font, so a longer translation or a larger font that would be
        // cut off fails here and names the heading.
        QVERIFY2(heading->fontMetrics().horizontalAdvance(heading->text()) <= box.width(),
                 qPrintable(heading->text()));
        // QRect::right() is the last pixel inside the box, so it must be strictly less than the
        // panel's width.
        QVERIFY(box.left() >= 0 && box.right() < panel.width());
        // Starting at i + 1 compares each pair once and never a heading with itself.
        for (int j = i + 1; j < headings.size(); ++j)
            QVERIFY2(!box.intersects(headings[j]->geometry()), qPrintable(heading->text()));
    }
}

QTEST_MAIN(TestResultsPanel)
#include "test_results_panel.moc"
