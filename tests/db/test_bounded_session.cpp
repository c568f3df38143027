// The waits of the program's own server sessions end at their deadline, never a moment before:
// a connection that got no word by its bound is told as a timeout (a silent server), not as a
// server that closed it, which would cost a ping of its own on top of the bound.
#include "db/server/BoundedSession.h"

#include <QtTest>

#include "SilentLink.h"

#include <sys/socket.h>
#include <unistd.h>

class TestBoundedSession : public QObject
{
    Q_OBJECT

private slots:
    void aWaitEndsAtItsDeadline_data()
    {
        QTest::addColumn<int>("boundUs");
        QTest::addColumn<bool>("stoppable");
        // Bounds of a few milliseconds and a fraction: where a wait rounded down ends early.
        QTest::newRow("1.5 ms") << 1500 << false;
        QTest::newRow("2.9 ms") << 2900 << false;
        QTest::newRow("7.3 ms, stoppable") << 7300 << true;
        QTest::newRow("120.6 ms, stoppable (steps)") << 120600 << true;
    }
    void aWaitEndsAtItsDeadline()
    {
        QFETCH(int, boundUs);
        QFETCH(bool, stoppable);
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const auto closed = qScopeGuard([&] {
            ::close(pair[0]);
            ::close(pair[1]);
        });
        const std::function<bool()> stop = stoppable ? std::function<bool()>([] { return false; }) : nullptr;
        for (int i = 0; i < 20; ++i) {
            const BoundedSession::Clock::time_point deadline =
                BoundedSession::Clock::now() + std::chrono::microseconds(boundUs);
            QCOMPARE(BoundedSession::until(pair[0], false, deadline, stop), BoundedSession::Wait::Silent);
            const auto early = std::chrono::duration_cast<std::chrono::microseconds>(deadline - BoundedSession::Clock::now());
            QVERIFY2(early.count() <= 0, qPrintable(QStringLiteral("%1 us before the deadline").arg(early.count())));
        }
    }

    // A server that takes the connection and says nothing: the whole budget, then a timeout,
    // every time.
    void aSilentServerIsToldAsATimeout()
    {
        // No server behind it: every connection is held unanswered.
        SilentLink silent(0);
        silent.holdNew(true);
        QVERIFY(silent.port() != 0);
        const QByteArray options = QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=x").arg(silent.port()).toUtf8();
        for (int i = 0; i < 10; ++i) {
            QString detail;
            bool timedOut = false;
            QElapsedTimer waited;
            waited.start();
            QVERIFY(!BoundedSession::connect(options, 150, 150, &detail, &timedOut));
            QVERIFY2(timedOut, qPrintable(detail));
            QVERIFY2(waited.elapsed() >= 150, qPrintable(QString::number(waited.elapsed())));
        }
    }
};

QTEST_GUILESS_MAIN(TestBoundedSession)
#include "test_bounded_session.moc"
