// The steady scroll bar looks like a plain one at every value, the slider at either end (under
// the arrows' edge) included; shown, what it leaves on the screen after each step is what a
// full repaint shows.
#include "widgets/SteadyScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QtTest>

class TestSteadyScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeAPlainBarAtEveryValue_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pageStep");
        QTest::newRow("vertical, long text") << Qt::Vertical << 160 << 20;
        QTest::newRow("vertical, slider one line") << Qt::Vertical << 301 << 1;
        QTest::newRow("vertical, short bar, big page") << Qt::Vertical << 60 << 300;
        QTest::newRow("vertical, long slider") << Qt::Vertical << 200 << 400;
        QTest::newRow("horizontal") << Qt::Horizontal << 160 << 20;
    }
    void looksLikeAPlainBarAtEveryValue()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, length);
        QFETCH(int, pageStep);
        QScrollBar plain(orientation);
        SteadyScrollBar steady(orientation);
        SteadyScrollBar shownBar(orientation);
        for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&steady), static_cast<QScrollBar*>(&shownBar)}) {
            bar->resize(orientation == Qt::Vertical ? QSize(16, length) : QSize(length, 16));
            bar->setRange(0, 500);
            bar->setPageStep(pageStep);
        }
        // Away from the pointer: a hovered bar repaints whole.
        QCursor::setPos(0, 0);
        shownBar.move(200, 200);
        shownBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shownBar));
        // Up by small and big steps, then down to the start.
        QList<int> values;
        for (int value = 0; value <= 500; value += value < 20 || value > 480 ? 1 : 7)
            values << value;
        values << 500 << 499 << 250 << 3 << 1 << 0;
        // Then lines come, as in a box being typed into: the slider grows shorter as it moves
        // (a value past 500 raises the maximum to twice the value).
        for (int step = 1; step <= 30; ++step)
            values << 500 + step * 19;
        for (int value : values) {
            for (QScrollBar* bar : {&plain, static_cast<QScrollBar*>(&steady), static_cast<QScrollBar*>(&shownBar)}) {
                bar->setMaximum(value > 500 ? 2 * value : 500);
                bar->setValue(value);
            }
            QApplication::processEvents();
            QVERIFY2(steady.grab().toImage() == plain.grab().toImage(), qPrintable(QStringLiteral("value %1").arg(value)));
            const QImage shown = shownBar.screen()->grabWindow(shownBar.winId()).toImage();
            QVERIFY2(shown == shownBar.grab().toImage(), qPrintable(QStringLiteral("shown at value %1").arg(value)));
        }
    }
};

QTEST_MAIN(TestSteadyScrollBar)
#include "test_steady_scroll_bar.moc"
