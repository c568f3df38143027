// A job's work on a thread of its own while the window that waits for it repaints.
#include "core/OffThread.h"
#include "support/FewDescriptors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <QtTest>

namespace {

// A large gradient: one span per line, which the toolkit's painting spreads over the global
// thread pool.
class GradientArea : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, Qt::darkBlue);
        painter.fillRect(rect(), gradient);
        ++paints;
    }

public:
    int paints = 0;
};

} // namespace

class TestOffThread : public QObject
{
    Q_OBJECT

private slots:
    // The work uses up every descriptor this program has (a transfer's sockets, a copy's files)
    // while the window repaints, with no painting thread left from earlier or with the idle ones
    // going while the work runs: the program goes on and the work ends as it would.
    void aRepaintWhileTheWorkHoldsEveryDescriptorEndsNothing_data()
    {
        QTest::addColumn<bool>("threadsExpireMeanwhile");
        QTest::newRow("no painting thread left") << false;
        QTest::newRow("idle painting threads go during the work") << true;
    }
    void aRepaintWhileTheWorkHoldsEveryDescriptorEndsNothing()
    {
        QFETCH(bool, threadsExpireMeanwhile);
        QThreadPool* pool = QThreadPool::globalInstance();
        const int expiry = pool->expiryTimeout();
        if (threadsExpireMeanwhile)
            pool->setExpiryTimeout(20);
        GradientArea area;
        area.resize(1200, 900);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        if (!threadsExpireMeanwhile)
            pool->waitForDone();
        const int before = area.paints;
        bool ended = false;
        RunOffThread([&] {
            if (threadsExpireMeanwhile)
                QThread::msleep(200);
            const FewDescriptors none(0);
            QMetaObject::invokeMethod(&area, [&area] { area.repaint(); }, Qt::BlockingQueuedConnection);
            ended = true;
        });
        pool->setExpiryTimeout(expiry);
        QVERIFY(ended);
        QVERIFY(area.paints > before);
    }
};

QTEST_MAIN(TestOffThread)
#include "test_off_thread.moc"
