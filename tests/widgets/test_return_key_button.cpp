// The buttons the screens build: Enter presses the focused one as Space does, and none of them
// becomes its dialog's default.
#include "widgets/NamedControls.h"
#include "widgets/ReturnKeyButton.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A dialog with a field and two buttons, as the screens lay them out.
struct Screen
{
    Screen()
    {
        field = new QLineEdit(&dialog);
        first = namedButton(QStringLiteral("cmdIniciar"), QStringLiteral("I&niciar"), &dialog);
        second = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), &dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(first);
        layout->addWidget(second);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }

    // The user's road to the first button: Tab from the field, which shows where the focus is.
    void tabToFirst()
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
    }

    void send(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"),
                        autoRepeat);
        QApplication::sendEvent(to, &event);
    }

    QDialog dialog;
    QLineEdit* field = nullptr;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestReturnKeyButton : public QObject
{
    Q_OBJECT

private slots:
    void theFocusedButtonTakesTheKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
        QTest::newRow("ctrl return is no press") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                                 << 0;
    }
    void theFocusedButtonTakesTheKey()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Screen s;
        s.tabToFirst();
        QSignalSpy first(s.first, &QPushButton::clicked);
        QSignalSpy second(s.second, &QPushButton::clicked);
        QTest::keyClick(s.first, Qt::Key(key), modifiers);
        QTEST(int(first.size()), "clicks");
        QCOMPARE(second.size(), 0);
    }

    // Held down, the key repeats: one click when it comes up, not one per repeat.
    void aHeldKeyClicksOnce()
    {
        Screen s;
        s.tabToFirst();
        QSignalSpy clicked(s.first, &QPushButton::clicked);
        s.send(s.first, QEvent::KeyPress, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) {
            s.send(s.first, QEvent::KeyRelease, Qt::Key_Return, true);
            s.send(s.first, QEvent::KeyPress, Qt::Key_Return, true);
        }
        QCOMPARE(clicked.size(), 0);
        s.send(s.first, QEvent::KeyRelease, Qt::Key_Return);
        QCOMPARE(clicked.size(), 1);
    }

    // An Enter typed elsewhere (the line end that ended a run and moved the focus on, the key
    // that closed a message box) comes up on the button, held or not: that clicks nothing.
    void aReleaseWithoutItsPressClicksNothing()
    {
        Screen s;
        QSignalSpy clicked(s.first, &QPushButton::clicked);
        s.send(s.field, QEvent::KeyPress, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) {
            s.send(s.first, QEvent::KeyRelease, Qt::Key_Return, true);
            s.send(s.first, QEvent::KeyPress, Qt::Key_Return, true);
        }
        s.send(s.first, QEvent::KeyRelease, Qt::Key_Return);
        QCOMPARE(clicked.size(), 0);
        QVERIFY(!s.first->isDown());
    }

    // A focus the button does not draw is no aim for Enter: the one a window hands its first button
    // as it opens, or one given in code; Space still presses it. The screen that hands a button
    // the focus for Enter on purpose shows it.
    void anUndrawnFocusTakesNoEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("clicks");
        QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << 0;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 0;
        QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false << 1;
        QTest::newRow("return, focus shown by the screen") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << 1;
    }
    void anUndrawnFocusTakesNoEnter()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, shown);
        Screen s;
        if (shown)
            ReturnKeyButton::showFocus(s.first);
        else
            s.first->setFocus();
        QCOMPARE(QApplication::focusWidget(), s.first);
        QCOMPARE(static_cast<ReturnKeyButton*>(s.first)->showsFocus(), shown);
        QSignalSpy clicked(s.first, &QPushButton::clicked);
        QTest::keyClick(s.first, Qt::Key(key), modifiers);
        QTEST(int(clicked.size()), "clicks");
        QVERIFY(s.dialog.isVisible());
    }

    // No button is the default, so Enter in a field clicks none.
    void noButtonIsTheDefault()
    {
        Screen s;
        s.field->setFocus();
        QSignalSpy first(s.first, &QPushButton::clicked);
        QSignalSpy second(s.second, &QPushButton::clicked);
        QTest::keyClick(s.field, Qt::Key_Return);
        QVERIFY(!s.first->isDefault());
        QVERIFY(!s.second->isDefault());
        QVERIFY(!s.first->autoDefault());
        QCOMPARE(first.size() + second.size(), 0);
        QVERIFY(s.dialog.isVisible());
    }
};

QTEST_MAIN(TestReturnKeyButton)
#include "test_return_key_button.moc"
