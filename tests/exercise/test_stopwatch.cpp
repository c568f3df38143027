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
    HookPresenter() { MessagePresenter::install(this); }
    ~HookPresenter() override { MessagePresenter::install(nullptr); }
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
    void noLimitNeverWarns();
    void limitOfFiveSeconds();
    void unsetLimitWarnsAtFirstTick();
    void warningInCatalan();
    void tickDuringWarningIsDropped();
    void startClearsTheFlag();

private:
    void tickAfter(Cronometro& c, double seconds)
    {
        m_clock.advanceSeconds(seconds);
        c.Timer1_Timer();
    }

    FakeClock m_clock;
    CIdioma m_idioma;
};

void TestStopwatch::init()
{
    m_clock = FakeClock();
    m_idioma.setIdioma(0);
}

void TestStopwatch::countsFromStart()
{
    Cronometro c(nullptr, &m_clock);
    c.setTemps_Final("00:00:00");
    c.setEncendre(true);
    QVERIFY(c.Timer1->isActive());
    QCOMPARE(c.Caption(), QString("00:00:00"));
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
    QTest::newRow("hours and minutes") << "5:00" << "05:00:00";
    QTest::newRow("already formatted") << "00:10:00" << "00:10:00";
    QTest::newRow("empty") << "" << "        ";
    QTest::newRow("not a time") << "abc" << "abc     ";
    QTest::newRow("too long") << "123456789" << "12345678";
    QTest::newRow("hours past a day") << "25:00:00" << "25:00:00";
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

void TestStopwatch::unsetLimitWarnsAtFirstTick()
{
    RecordingPresenter presenter;
    Cronometro c(nullptr, &m_clock);
    c.setTraduccio(&m_idioma);
    c.setEncendre(true);
    tickAfter(c, 1);
    QVERIFY(c.TiempoSuperado);
    QCOMPARE(presenter.shown.size(), 1);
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
    c.setEncendre(true);
    QVERIFY(!c.TiempoSuperado);
}

QTEST_MAIN(TestStopwatch)
#include "test_stopwatch.moc"
