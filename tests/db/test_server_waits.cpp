// Every wait for a server's answer is bounded and leaves the windows alive:
// - a deadline works on its own duplicate of the session's socket, so one that outlives its
//   session (libpq closed the socket, its number taken by another) never shuts anything else;
// - a deadline bounds the server's silence: each part of the answer heard counts it again;
// - past the bound the statement is also stopped on the server; work that grows with the data
//   goes on while the server says it works on it, up to the work's bound;
// - a round trip on the window thread repaints the windows meanwhile, lets no timer, input or
//   window closing through (a window asked to close closes after it, by the program or by the
//   desktop: on an X server of the test's own, after a box the caller shows too), and a call an
//   event makes meanwhile waits for the one aside, then runs under its own bound (in the server
//   pass too);
// - in the server pass: a query whose rows are still on their way, or one let go while the
//   server does not answer, ends within the bound (the driver takes an answer whole in the
//   statement's own round trip), and the server stops the statement;
// - in the server pass: a statement the connection keeps reads its own answer while events let
//   through during its wait run the same text and more texts than the connection keeps.
#include "bench/OwnXServer.h"
#include "app/HeldDesktopCloses.h"
#include "support/BusyMachine.h"
#include "support/FixtureDatabase.h"
#include "support/PaintingWindow.h"
#include "support/PassCluster.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/server/AnswerDeadline.h"
#include "db/server/AnswerHeard.h"
#include "db/server/AnswerWait.h"
#include "db/Statements.h"
#include "ErrorOf.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Liveness = AnswerDeadline::Liveness;
using GivenUp = AnswerDeadline::GivenUp;

namespace {

// A window that counts the closes it is asked (and lets each happen), repainting only when it
// must, as the program's windows do.
class ClosingWindow : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->accept();
    }
};

// Both ends of a connected pair of sockets, closed at the end.
struct SocketPair
{
    int ends[2] = {-1, -1};
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends); }
    ~SocketPair()
    {
        for (const int end : ends)
            if (end >= 0)
                ::close(end);
    }
    int mine() const { return ends[0]; }
};

// Whether the socket has been shut down (it reads the end of the stream at once).
bool shut(int socket)
{
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

} // namespace

class TestServerWaits : public QObject
{
    Q_OBJECT

    // theDesktopsCloseDuringAWaitIsCarriedOutAfterIt on the X server.
    void closeByTheDesktopOnX11(bool boxAfter)
    {
        HeldDesktopCloses::install();
        ClosingWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const xcb_window_t id = xcb_window_t(window.winId());
        // The window manager's close, from a client of its own, while the program waits.
        std::thread desktop([id] {
            std::this_thread::sleep_for(300ms);
            xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
            const auto atom = [&](const char* name) {
                xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                    connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
                const xcb_atom_t found = reply ? reply->atom : XCB_ATOM_NONE;
                std::free(reply);
                return found;
            };
            xcb_client_message_event_t close{};
            close.response_type = XCB_CLIENT_MESSAGE;
            close.format = 32;
            close.window = id;
            close.type = atom("WM_PROTOCOLS");
            close.data.data32[0] = atom("WM_DELETE_WINDOW");
            close.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(connection, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
            // A round trip before leaving: a client that leaves at once may have its request
            // dropped by a busy X server that had not read it yet.
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            xcb_disconnect(connection);
        });
        const bool answered = AnswerWait::roundTrip([&] {
            std::this_thread::sleep_for(1000ms);
            return true;
        });
        desktop.join();
        QVERIFY(answered);
        QVERIFY(window.isVisible());
        QCOMPARE(window.closes, 0);
        if (boxAfter) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Pulsoria"), QStringLiteral("..."), QMessageBox::Ok, &window);
            bool openWhileBoxed = false;
            QTimer::singleShot(700, &box, [&] {
                openWhileBoxed = window.isVisible();
                box.accept();
            });
            box.exec();
            QVERIFY(openWhileBoxed);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 3000);
        QCOMPARE(window.closes, 1);
    }

private slots:
    // libpq closes a session's socket when the server ends the stream, and the next socket the
    // program opens takes its number: a deadline still armed (an outer one, while an inner one
    // ended the session) passes and shuts only the session it was set on.
    void aDeadlineNeverShutsAnotherSessionsSocket()
    {
        SocketPair session;
        const int number = session.mine();
        {
            const AnswerDeadline outer(number, 200);
            {
                const AnswerDeadline inner(number, 60000);
                // The session ends: its socket closed, its number reused by another one.
                SocketPair other;
                QVERIFY(::dup2(other.mine(), number) == number);
                QTest::qWait(600);
                QVERIFY(AnswerDeadline::passedInThisThread());
                QVERIFY(!shut(number));
                QCOMPARE(::send(number, "x", 1, MSG_NOSIGNAL), ssize_t(1));
            }
        }
        QCOMPARE(AnswerDeadline::lastEndedInThisThread(), GivenUp::Silent);
    }

    // A wait that gets its answer in time: nothing shut, nothing stopped on the server.
    void anAnswerInTimeStopsNothing()
    {
        SocketPair session;
        std::atomic<int> cancels{0};
        {
            const AnswerDeadline deadline(session.mine(), 500, [&] { ++cancels; }, {});
            QTest::qWait(50);
        }
        QTest::qWait(700);
        QVERIFY(!shut(session.mine()));
        QCOMPARE(cancels.load(), 0);
        QCOMPARE(AnswerDeadline::lastEndedInThisThread(), GivenUp::No);
    }

    // The bound is on the server's silence: a deadline whose session keeps hearing parts of its
    // answer goes on past its bound, and is given up on its bound after the last part came; a
    // deadline of another session, which hears nothing, is given up at its own bound meanwhile.
    void aDeadlineCountsItsBoundFromTheLastPartHeard()
    {
        SocketPair heard, silent;
        const int boundMs = 2000;
        QElapsedTimer lastPart;
        {
            const AnswerDeadline deadline(heard.mine(), boundMs);
            const AnswerDeadline other(silent.mine(), boundMs);
            // An answer arriving for twice the bound.
            for (QElapsedTimer arriving; !arriving.isValid() || arriving.elapsed() < 2 * boundMs;) {
                if (!arriving.isValid())
                    arriving.start();
                AnswerHeard::on(heard.mine());
                QTest::qWait(100);
            }
            AnswerHeard::on(heard.mine());
            lastPart.start();
            QTRY_VERIFY_WITH_TIMEOUT(shut(silent.mine()), BusyMachine::MarginMs);
            QVERIFY(!shut(heard.mine()));
            QTRY_VERIFY_WITH_TIMEOUT(shut(heard.mine()), 2 * boundMs + BusyMachine::MarginMs);
            QVERIFY2(lastPart.elapsed() >= boundMs, qPrintable(QString::number(lastPart.elapsed())));
        }
        QCOMPARE(AnswerDeadline::lastEndedInThisThread(), GivenUp::Silent);
    }

    // Past the bound, the server is asked whether it still works on the statement: the wait goes
    // on while it says so, up to the work's bound (then the work is stopped as overrun); a server
    // silent is given up at once, one no longer working after one more bound. Whatever is given
    // up on is stopped on the server, once.
    void aLongWaitGoesOnWhileTheServerWorks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shutAfterMs");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("why");
        QTest::newRow("working") << int(Liveness::Working) << 3000 << 3 << int(GivenUp::Overrun);
        QTest::newRow("silent") << int(Liveness::NoAnswer) << 200 << 1 << int(GivenUp::Silent);
        QTest::newRow("no longer working") << int(Liveness::NotWorking) << 400 << 2 << int(GivenUp::Silent);
    }
    void aLongWaitGoesOnWhileTheServerWorks()
    {
        QFETCH(int, answer);
        QFETCH(int, shutAfterMs);
        QFETCH(int, asked);
        QFETCH(int, why);
        SocketPair session;
        std::atomic<int> asks{0};
        std::atomic<int> cancels{0};
        AnswerDeadline::LongWait longWait;
        longWait.wholeBoundMs = 3000;
        longWait.askServer = [&] {
            ++asks;
            return Liveness(answer);
        };
        QElapsedTimer waited;
        waited.start();
        const AnswerDeadline deadline(session.mine(), 200, [&] { ++cancels; }, longWait);
        // Not before its time (asked every bound, each answer taking no time here).
        while (!shut(session.mine()) && waited.elapsed() < 20000)
            QTest::qWait(20);
        const qint64 shutAt = waited.elapsed();
        QVERIFY2(shutAt >= shutAfterMs, qPrintable(QString::number(shutAt)));
        QVERIFY2(shutAt < shutAfterMs + 5000, qPrintable(QString::number(shutAt)));
        QCOMPARE(int(AnswerDeadline::givenUpInThisThread()), why);
        QVERIFY2(asks >= asked, qPrintable(QString::number(asks)));
        QTRY_COMPARE(cancels.load(), 1);
    }

    // The windows repaint while a round trip waits; nothing else runs meanwhile that might use
    // the database: no timer, no input, no window closing.
    void theWindowsRepaintWhileARoundTripWaits()
    {
        PaintingWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int timerFired = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++timerFired; });
        timer.start(5);
        bool posted = false;
        QMetaObject::invokeMethod(&window, [&] { posted = true; }, Qt::QueuedConnection);

        window.paints = 0;
        QMetaObject::invokeMethod(&window, [&] { window.close(); }, Qt::QueuedConnection);
        bool ranAside = false;
        QVERIFY(AnswerWait::roundTrip([&] {
            ranAside = QThread::currentThread() != window.thread();
            std::this_thread::sleep_for(1000ms);
            return true;
        }));
        QVERIFY(ranAside);
        QVERIFY2(window.paints >= 3, qPrintable(QString::number(window.paints)));
        QVERIFY(posted);
        QCOMPARE(timerFired, 0);
        QVERIFY(window.isVisible());
        QTRY_VERIFY(timerFired > 0);
    }

    // An event let through while the window thread waits may itself need the database: its
    // call runs on the window thread once the call aside has ended (a connection serves one
    // call at a time).
    void aCallMadeMeanwhileWaitsForTheOneAside()
    {
        std::atomic<bool> asideEnded{false};
        bool nestedAfterAside = false;
        bool nestedHere = false;
        QObject context;
        QMetaObject::invokeMethod(&context, [&] {
            AnswerWait::awaitCallAside();
            nestedAfterAside = asideEnded;
            AnswerWait::roundTrip([&] {
                nestedHere = QThread::currentThread() == context.thread();
                return true;
            });
        }, Qt::QueuedConnection);
        QVERIFY(AnswerWait::roundTrip([&] {
            std::this_thread::sleep_for(500ms);
            asideEnded = true;
            return false;
        }) == false);
        QVERIFY(nestedAfterAside);
        QVERIFY(nestedHere);
    }

    // A window asked to close while a round trip waits, by the program through the widget or
    // through its window, stays open through the wait and closes once the caller has had its
    // answer (the desktop's own close: theDesktopsCloseDuringAWaitIsCarriedOutAfterIt).
    void aCloseAskedDuringAWaitIsCarriedOutAfterIt_data()
    {
        QTest::addColumn<bool>("throughItsWindow");
        QTest::newRow("the widget's close") << false;
        QTest::newRow("its window's close") << true;
    }
    void aCloseAskedDuringAWaitIsCarriedOutAfterIt()
    {
        QFETCH(bool, throughItsWindow);
        PaintingWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool asked = false;
        QMetaObject::invokeMethod(&window, [&] {
            asked = true;
            if (throughItsWindow)
                window.windowHandle()->close();
            else
                window.close();
        }, Qt::QueuedConnection);
        QVERIFY(AnswerWait::roundTrip([&] {
            std::this_thread::sleep_for(500ms);
            return true;
        }));
        QVERIFY(asked);
        QVERIFY(window.isVisible());
        QTRY_VERIFY(!window.isVisible());
    }

    // In the server pass: a call an event makes while the window thread waits on the server runs
    // once the waiting one has its answer, under a bound of its own: the statement waited for
    // takes two thirds of the connection's bound, the one made meanwhile more than one third
    // more (together past the bound); both are answered and the session stays the same.
    void aCallMadeMeanwhileRunsUnderItsOwnBound()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("esperas.MDB")));
        Cliente cliente;
        cliente.setAnswerBound(1500);
        cliente.ObrirBD(path);
        const auto firstValue = [&](const QString& sql) { return cliente.ObrirRecordset(sql).Fields(0).toInt(); };
        const int process = firstValue(QStringLiteral("SELECT pg_backend_pid()"));
        QString meanwhile;
        QObject context;
        QMetaObject::invokeMethod(&context, [&] {
            try {
                meanwhile = QString::number(firstValue(QStringLiteral("SELECT 7, pg_sleep(0.8)")));
            } catch (const DatabaseError& e) {
                meanwhile = e.Description();
            }
        }, Qt::QueuedConnection);
        QCOMPARE(firstValue(QStringLiteral("SELECT 9, pg_sleep(1.0)")), 9);
        QCOMPARE(meanwhile, QStringLiteral("7"));
        QCOMPARE(firstValue(QStringLiteral("SELECT pg_backend_pid()")), process);
    }

    // The desktop asks a window to close during a wait (a real WM_DELETE_WINDOW, as the window
    // manager's close button sends it, on an X server of the test's own): the window stays open
    // through the wait and closes once the caller has had its answer; where the caller shows a
    // box with it, once the box has been answered.
    void theDesktopsCloseDuringAWaitIsCarriedOutAfterIt_data()
    {
        QTest::addColumn<bool>("boxAfter");
        QTest::newRow("nothing follows the answer") << false;
        QTest::newRow("a box follows the answer") << true;
    }
    void theDesktopsCloseDuringAWaitIsCarriedOutAfterIt()
    {
        QFETCH(bool, boxAfter);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            closeByTheDesktopOnX11(boxAfter);
            return;
        }
        // This test again, on an X server: the program's own platform there.
        const OwnXServer x;
        if (x.display().isEmpty())
            QSKIP("no X server (Xvfb) to run on");
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), x.display());
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("theDesktopsCloseDuringAWaitIsCarriedOutAfterIt:%1")
                       .arg(QString::fromLatin1(QTest::currentDataTag()))});
        QVERIFY(run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(run.readAll());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("PASS   : TestServerWaits::theDesktopsCloseDuringAWaitIsCarriedOutAfterIt")),
                 qPrintable(said));
    }

    // In the server pass: a query the server does not answer in time ends within the
    // connection's bound, and the server stops what it was asked: a query whose rows are still
    // on their way (the first sent, the second taking half a minute), which the driver takes
    // whole in the statement's own round trip, so that the statement itself is given up with
    // the connection lost, and a query prepared with values let go while the server does not
    // answer (its server process stopped meanwhile).
    void aQueryLetGoEndsWithinItsBound_data()
    {
        QTest::addColumn<bool>("withValues");
        QTest::newRow("rows on their way") << false;
        QTest::newRow("prepared with values") << true;
    }
    void aQueryLetGoEndsWithinItsBound()
    {
        QFETCH(bool, withValues);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        ServerSession session(QStringLiteral("public"), 1000);
        ServerSession watcher(QStringLiteral("public"));
        const int process = [&] {
            Statements::Query pid = Statements::run(session.db(), QStringLiteral("SELECT pg_backend_pid()"));
            return Statements::nextRow(pid, session.db(), QStringLiteral("pid")) ? pid.value(0).toInt() : 0;
        }();
        QVERIFY(process > 0);
        // The number the server gives is signalled only as a process of the pass's own cluster.
        const PassCluster cluster = PassCluster::find();
        bool stopped = false;
        const auto goOn = qScopeGuard([&] {
            if (stopped)
                cluster.signal(process, SIGCONT);
        });
        QElapsedTimer waited;
        {
            Statements::Query rows;
            if (withValues) {
                const QString sql = QStringLiteral("SELECT g FROM generate_series(1, ?) g");
                rows = Statements::run(session.db(), sql, {2});
                while (Statements::nextRow(rows, session.db(), sql)) {
                }
                stopped = cluster.signal(process, SIGSTOP);
                QVERIFY2(stopped, qPrintable(cluster.found() ? QStringLiteral("the session's process is no child of the pass's postmaster")
                                                             : cluster.why()));
                waited.start();
            } else {
                // The warning before the slow row sends the first at once (the server sends a
                // warning, and what waits before it, as it comes).
                Statements::execute(session.db(),
                                    QStringLiteral("CREATE FUNCTION pg_temp.second_row_slow(g int) RETURNS int AS $$ "
                                                   "BEGIN IF g = 2 THEN RAISE WARNING 'slow row'; PERFORM pg_sleep(30); "
                                                   "END IF; RETURN g; END $$ LANGUAGE plpgsql"));
                const QString sql = QStringLiteral("SELECT g, pg_temp.second_row_slow(g) FROM generate_series(1, 2) g");
                waited.start();
                QCOMPARE(errorOf([&] { rows = Statements::run(session.db(), sql); }), int(DatabaseError::ConnectionLost));
            }
        }
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        if (stopped) {
            cluster.signal(process, SIGCONT);
            stopped = false;
        }
        const auto working = [&] {
            Statements::Query active = Statements::run(
                watcher.db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active'"),
                {process});
            return Statements::nextRow(active, watcher.db(), QStringLiteral("pg_stat_activity")) ? active.value(0).toInt() : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(working(), 0, 10000);
    }

    // In the server pass: while the window thread waits half a second on a statement the
    // connection keeps, events let through run one of the same text and 300 others (more than
    // the connection keeps, so it lets its statements go): the waiting statement reads its own
    // rows and its own count of changed rows, and the one made meanwhile its own.
    void aWaitingStatementReadsItsOwnAnswer_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("rows") << false;
        QTest::newRow("rows changed") << true;
    }
    void aWaitingStatementReadsItsOwnAnswer()
    {
        QFETCH(bool, change);
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        ServerSession session(QStringLiteral("public"));
        const QString name = session.db().connectionName();
        Statements::execute(session.db(), QStringLiteral("CREATE TEMPORARY TABLE waits (k integer, v integer)"));
        Statements::execute(session.db(), QStringLiteral("INSERT INTO waits VALUES (1, 1), (2, 1), (3, 1), (4, 2), (5, 2)"));
        const QString query = QStringLiteral(
            "SELECT k FROM waits, (SELECT pg_sleep(CAST(? AS float8))) AS pause WHERE v = ? ORDER BY k");
        const QString update =
            QStringLiteral("UPDATE waits SET v = v WHERE v = ? AND (SELECT true FROM pg_sleep(CAST(? AS float8)))");
        const auto answer = [&](int v, double pauseSeconds) {
            if (change)
                return QString::number(Statements::runChange(name, update, {v, pauseSeconds}).rowsAffected);
            QStringList keys;
            Statements::KeptQuery kept = Statements::runQuery(name, query, {pauseSeconds, v});
            while (Statements::nextRow(kept.rows(), name, query))
                keys << kept.rows().value(0).toString();
            return keys.join(QLatin1Char(','));
        };
        QString meanwhile;
        QObject context;
        QMetaObject::invokeMethod(&context, [&] {
            meanwhile = answer(2, 0);
            for (int i = 0; i < 300; ++i)
                Statements::runQuery(name, QStringLiteral("SELECT k + %1 FROM waits WHERE k = ?").arg(i), {1});
        }, Qt::QueuedConnection);
        const QString waited = answer(1, 0.5);
        QCOMPARE(meanwhile, change ? QStringLiteral("2") : QStringLiteral("4,5"));
        QCOMPARE(waited, change ? QStringLiteral("3") : QStringLiteral("1,2,3"));
    }
};

QTEST_MAIN(TestServerWaits)
#include "test_server_waits.moc"
