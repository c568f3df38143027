// The stopwatch on a clock the test moves: elapsed time, pause, the time limit and its
// warning (message 90).
#include "FakeClock.h"

#include "exercise/Cronometro.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A presenter that runs something while the box is open (as a nested event loop would).
class HookPresenter final : public MessagePresenter
{
public:
    // Installing happens on construction and is undone on destruction, so the presenter is
    // declared before the stopwatch in a test and outlives it.
    HookPresenter() { MessagePresenter::install(this); }
    ~HookPresenter() override { MessagePresenter::install(nullptr); }
    // The text is recorded before the hook runs, so a box opened from inside the hook would appear
    // as a second entry in shown. The caller stays inside show() until the hook returns.
    int show(const QString& text, int, const QString&) override
    {
        shown.append(text);
        if (whileOpen)
            whileOpen();
        return vbOK;
    }
    QStringList shown;
    std::function<void()> whileOpen;
};

} // namespace

// Qt Test runs the private slots as tests, with init() before each test and each data row. A name
// ending in _data fills the table for the test of the same name.
class TestStopwatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void countsFromStart();
    void pauseIsNotCounted();
    void startWhilePausedWaitsForResume();
    void readingAfterStopCountsOn();
    void limitFormats_data();
    void limitFormats();
    void limitReachedAsADuration_data();
    void limitReachedAsADuration();
    void noLimitNeverWarns();
    void limitOfFiveSeconds();
    void unsetLimitIsNone();
    void warningInCatalan();
    void tickDuringWarningIsDropped();
    void startClearsTheFlag();

private:
    // Calls the tick handler directly instead of waiting for Timer1, so the reading at a tick is
    // exactly the time the test has added. The clock must move first, because the handler judges
    // the limit by the time it finds.
    void tickAfter(Cronometro& c, double seconds)
    {
        m_clock.advanceSeconds(seconds);
        c.Timer1_Timer();
    }

    // Each Cronometro gets the address of this clock. init() assigns a new value to the same
    // object, so time added by one test does not reach the next.
    FakeClock m_clock;
    CIdioma m_idioma;
};

void TestStopwatch::init()
{
    m_clock = FakeClock();
    // Language 0 gives the Spanish texts the tests compare with. It is set again each time because
    // warningInCatalan() changes it on the shared object.
    m_idioma.setIdioma(0);
}

void TestStopwatch::countsFromStart()
{
    Cronometro c(nullptr, &m_clock);
    c.setTemps_Final("00:00:00");
    c.setEncendre(true);
    QVERIFY(c.Timer1->isActive());
    QCOMPARE(c.Caption(), QString("00:00:00"));
    // 3725.4 s is 3600 + 2 * 60 + 5 and a fraction. The fraction is dropped, so the label shows
    // 01:02:05 and minutes and hours are derived from 3725 whole seconds.
    tickAfter(c, 3725.4);
    QCOMPARE(c.lbTimer->text(), QString("01:02:05"));
    QCOMPARE(c.Temps_Segons(), 3725.0);
    QCOMPARE(c.Temps_Minuts(), 3725.0 / 60.0);
    QCOMPARE(c.Temps_Hores(), 3725.0 / 3600.0);
}

void TestStopwatch::pauseIsNotCounted()
{
    Cronometro c(nullptr, &m_clock);
    c.setEncendre(true);
    m_clock.advanceSeconds(10);
    c.setPausa(true);
    QVERIFY(!c.Timer1->isActive());
    // Only running time counts: 10 s before the pause and 5 s after it give 15, and these 30 s are
    // left out.
    m_clock.advanceSeconds(30);
    QCOMPARE(c.Temps_Segons(), 10.0);  // the time stands still while paused
    c.setPausa(false);
    QVERIFY(c.Timer1->isActive());
    m_clock.advanceSeconds(5);
    QCOMPARE(c.Temps_Segons(), 15.0);
    QCOMPARE(c.Caption(), QString("00:00:15"));
    c.setPausa(false);  // resuming twice changes nothing
    QCOMPARE(c.Temps_Segons(), 15.0);
}

void TestStopwatch::startWhilePausedWaitsForResume()
{
    Cronometro c(nullptr, &m_clock);
    c.setPausa(true);
    // Neither these 20 s before the start nor the 7 s between start and resume are counted. The
    // start is remembered, but time and Timer1 wait for the resume, so the reading is just the
    // last 4 s.
    m_clock.advanceSeconds(20);
    c.setEncendre(true);
    QCOMPARE(c.Caption(), QString("00:00:00"));
    QVERIFY(!c.Timer1->isActive());
    m_clock.advanceSeconds(7);
    c.setPausa(false);
    QVERIFY(c.Timer1->isActive());
    m_clock.advanceSeconds(4);
    QCOMPARE(c.Temps_Segons(), 4.0);
}

void TestStopwatch::readingAfterStopCountsOn()
{
    Cronometro c(nullptr, &m_clock);
    c.setEncendre(true);
    m_clock.advanceSeconds(10);
    // Stopping ends the ticks but does not freeze the reading, which still follows the clock: 10 +
    // 5 = 15. Only a pause holds the time still.
    c.setEncendre(false);
    QVERIFY(!c.Timer1->isActive());
    m_clock.advanceSeconds(5);
    QCOMPARE(c.Temps_Segons(), 15.0);
    QCOMPARE(c.Caption(), QString("00:00:15"));
}

void TestStopwatch::limitFormats_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("short hours") << "0:05:00" << "00:05:00";
    // Two parts are read as hours and minutes, so this is five hours and not five minutes.
    QTest::newRow("hours and minutes") << "5:00" << "05:00:00";
    QTest::newRow("already formatted") << "00:10:00" << "00:10:00";
    QTest::newRow("hours past a day") << "25:00:00" << "25:00:00";
    QTest::newRow("100 hours") << "100:00:00" << "100:00:00";
    // Anything that is not a duration is no limit.
    QTest::newRow("empty") << "" << "00:00:00";
    QTest::newRow("not a time") << "abc" << "00:00:00";
    QTest::newRow("too long") << "123456789" << "00:00:00";
    // Hours may run past 24, but minutes must stay in range: 75 is not carried over into 01:15:00,
    // it makes the whole limit void.
    QTest::newRow("75 minutes") << "00:75:00" << "00:00:00";
}

// When the warning comes: at the limit as a duration, never for no limit or a broken one
// (which once expired at once, or "00:75:00" at 01:00:00 by comparing texts).
void TestStopwatch::limitReachedAsADuration_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<qint64>("seconds");  // 0: never
    QTest::newRow("00:00:00") << "00:00:00" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("75 minutes") << "00:75:00" << qint64(0);
    // 1 * 3600 + 2 * 60 + 3 = 3723 s. The next row is 100 * 3600 = 360000 s, where the hours need
    // three digits.
    QTest::newRow("1:02:03") << "1:02:03" << qint64(3723);
    QTest::newRow("100:00:00") << "100:00:00" << qint64(360000);
}

void TestStopwatch::limitReachedAsADuration()
{
    QFETCH(QString, limit);
    QFETCH(qint64, seconds);
    RecordingPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setTemps_Final(limit);
    c.setEncendre(true);
    // The last second that must still be silent. Rows that never warn are followed to 720000 s,
    // twice the longest limit in the table.
    const qint64 before = seconds > 0 ? seconds - 1 : 2 * 360000;
    // Ticks at 1 s, then at each whole hour, then just before the limit.
    tickAfter(c, 1);
    // Each step advances by the target minus the current reading, so the first one after the tick
    // at 1 s is 3599 s. For 1:02:03 the ticks fall at 1, 3600, 3722 and finally 3723 s.
    for (qint64 at = 3600; at < before; at += 3600)
        tickAfter(c, double(at - qint64(c.Temps_Segons())));
    tickAfter(c, double(before - qint64(c.Temps_Segons())));
    QVERIFY(!c.TiempoSuperado);
    QVERIFY(presenter.shown.isEmpty());
    if (seconds == 0)
        return;
    // This tick lands exactly on the limit, so reaching it is enough; it need not be passed.
    tickAfter(c, 1);
    QVERIFY(c.TiempoSuperado);
    QCOMPARE(presenter.shown.size(), 1);
    // The message quotes the stored form of the limit, so 1:02:03 appears as 01:02:03.
    QCOMPARE(presenter.shown[0].text,
             "Se ha superado el tiempo establecido de " + c.Temps_Final());
}

void TestStopwatch::limitFormats()
{
    QFETCH(QString, given);
    Cronometro c(nullptr, &m_clock);
    c.setTemps_Final(given);
    QTEST(c.Temps_Final(), "stored");
}

void TestStopwatch::noLimitNeverWarns()
{
    RecordingPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setTemps_Final("00:00:00");
    c.setEncendre(true);
    for (int i = 0; i < 100; ++i)
        tickAfter(c, 3600);
    QVERIFY(presenter.shown.isEmpty());
    QVERIFY(!c.TiempoSuperado);
}

void TestStopwatch::limitOfFiveSeconds()
{
    RecordingPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setTemps_Final("00:00:05");
    QList<int> boxesAtEachTimer;
    // Sampling the number of boxes at each signal turns the order of events into a list. Four
    // zeros and a one mean one signal per tick, with the box already shown at the fifth.
    connect(&c, &Cronometro::Timer, [&] { boxesAtEachTimer.append(presenter.shown.size()); });
    c.setEncendre(true);
    for (int i = 0; i < 4; ++i)
        tickAfter(c, 1);
    QVERIFY(!c.TiempoSuperado);
    tickAfter(c, 1);
    QVERIFY(c.TiempoSuperado);
    QCOMPARE(boxesAtEachTimer, (QList<int>{0, 0, 0, 0, 1}));  // Timer follows the warning
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].text, QString("Se ha superado el tiempo establecido de 00:00:05"));
    QCOMPARE(presenter.shown[0].style, 48);
    QCOMPARE(presenter.shown[0].title, QString("Tiempo superado"));
}

// A stopwatch whose limit was never set must behave like one given 00:00:00, and must read back as
// that.
void TestStopwatch::unsetLimitIsNone()
{
    RecordingPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setEncendre(true);
    tickAfter(c, 1);
    QVERIFY(!c.TiempoSuperado);
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(c.Temps_Final(), QString("00:00:00"));
}

void TestStopwatch::warningInCatalan()
{
    RecordingPresenter presenter;
    m_idioma.setIdioma(1);
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setTemps_Final("0:00:02");
    c.setEncendre(true);
    tickAfter(c, 2);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.contains("00:00:02"));
    QVERIFY(presenter.shown[0].text.startsWith("S'ha super"));
    QCOMPARE(presenter.shown[0].title, QString("Temps superat"));
}

void TestStopwatch::tickDuringWarningIsDropped()
{
    HookPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setTemps_Final("00:00:01");
    int timers = 0;
    connect(&c, &Cronometro::Timer, [&] { ++timers; });
    // The nested tick arrives at 2 s, past the limit, while the outer tick at 1 s is still inside
    // the box. It must return without a box or a Timer signal, so the two ticks together leave one
    // of each.
    presenter.whileOpen = [&] { tickAfter(c, 1); };
    c.setEncendre(true);
    tickAfter(c, 1);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(timers, 1);
}

void TestStopwatch::startClearsTheFlag()
{
    RecordingPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setTemps_Final("00:00:01");
    c.setEncendre(true);
    tickAfter(c, 1);
    QVERIFY(c.TiempoSuperado);
    c.setEncendre(false);
    // No tick follows the restart, so the flag must be cleared by switching the stopwatch itself
    // and not by the next reading.
    c.setEncendre(true);
    QVERIFY(!c.TiempoSuperado);
}

// Supplies main() with the application object that the widgets and Timer1 need.
QTEST_MAIN(TestStopwatch)
#include "test_stopwatch.moc"
