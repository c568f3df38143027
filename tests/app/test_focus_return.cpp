// The keyboard after a screen closes: the window it was opened from is active again, with the
// focus on the control that had it, also when the window manager left no window active as the
// screen's box went (what a screen closing itself right after a box meets), and whether the
// screen accepts, rejects or closes; a window made active meanwhile keeps the keyboard.
#include "app/FocusReturn.h"
#include "support/ModalWait.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

enum class Close { Accept, Reject, Close };

// A main window with two fields and a button with an access key, the focus in the second field.
struct MainWindow : QWidget
{
    QLineEdit* first = new QLineEdit(this);
    QLineEdit* second = new QLineEdit(this);
    QPushButton* button = new QPushButton(QStringLiteral("&Usuario"), this);
    int pressed = 0;

    MainWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { ++pressed; });
    }
};

} // namespace

Q_DECLARE_METATYPE(Close)

class TestFocusReturn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FocusReturn::install(); }

    void keyboardComesBack_data()
    {
        QTest::addColumn<Close>("close");
        QTest::addColumn<bool>("nobodyActive"); // the window manager left no window active
        QTest::newRow("accept after a box, no window active") << Close::Accept << true;
        QTest::newRow("reject after a box, no window active") << Close::Reject << true;
        QTest::newRow("close after a box, no window active") << Close::Close << true;
        QTest::newRow("accept after a box, the screen still active") << Close::Accept << false;
        QTest::newRow("close after a box, the screen still active") << Close::Close << false;
    }
    void keyboardComesBack()
    {
        QFETCH(Close, close);
        QFETCH(bool, nobodyActive);
        MainWindow main;
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.second->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), main.second);

        QDialog screen(&main);
        auto* field = new QLineEdit(&screen);
        QTimer::singleShot(0, &screen, [&] {
            const ModalsEndedOnFailure ending;
            QVERIFY(QTest::qWaitForWindowActive(&screen));
            field->setFocus();
            // The box the screen shows before it closes itself.
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Actualización"), QStringLiteral("No se ha podido"),
                            QMessageBox::Ok, &screen);
            box.show();
            QVERIFY(QTest::qWaitForWindowActive(&box));
            box.hide();
            if (nobodyActive) {
                QApplication::setActiveWindow(nullptr);
                QCOMPARE(QApplication::activeWindow(), nullptr);
            }
            switch (close) {
            case Close::Accept: screen.accept(); break;
            case Close::Reject: screen.reject(); break;
            case Close::Close: screen.close(); break;
            }
        });
        screen.exec();
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        QTRY_COMPARE(QApplication::focusWidget(), main.second);
        // What is typed goes where it went.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ok"));
        QCOMPARE(main.second->text(), QStringLiteral("ok"));
    }

    // A screen that opens another window as it closes leaves the keyboard with that window.
    void aWindowMadeActiveMeanwhileKeepsIt()
    {
        MainWindow main;
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QWidget next;
        next.setWindowTitle(QStringLiteral("next"));
        QDialog screen(&main);
        QTimer::singleShot(0, &screen, [&] {
            const ModalsEndedOnFailure ending;
            QVERIFY(QTest::qWaitForWindowActive(&screen));
            next.show();
            QApplication::setActiveWindow(&next);
            QVERIFY(QTest::qWaitForWindowActive(&next));
            screen.accept();
        });
        screen.exec();
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &next);
    }
};

QTEST_MAIN(TestFocusReturn)
#include "test_focus_return.moc"
