// The entry field as a user types into it: the digits-only mode, Enter moving on, the host's
// key handler, the disabled look.
#include "widgets/TxtBoxDB.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A screen with the field and another one after it, shown and active so focus moves.
struct Screen
{
    // Declared first because the initialisers below pass it as parent; it also owns both fields,
    // so they go with it and must not be deleted separately.
    QWidget window;
    TxtBoxDB* field = new TxtBoxDB(&window);
    QLineEdit* next = new QLineEdit(&window);

    // The field is created before the other box, which makes that box the next stop in the tab
    // order. Keyboard focus needs an active window, so the window is activated before setFocus.
    Screen()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
};

// Reads the Active colour group whatever state the box is in, so a disabled box must carry its
// colour in that group too.
QColor baseOf(const QLineEdit* box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

// Keys are sent to Text1, the line edit inside the field, while results are mostly read through
// the field itself. Tests that type build a fresh Screen, so no text or setting carries over
// between them.
class TestTxtBoxDB : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the text set first, the key codes pressed next, the characters typed last and
    // the text expected after that.
    void digitsOnlyLetsDigitsBackspaceAndMovementKeysThrough_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        using Keys = QList<int>;
        QTest::newRow("digit") << "" << Keys{} << "5" << "5";
        QTest::newRow("letter") << "" << Keys{} << "a" << "";
        QTest::newRow("comma") << "1" << Keys{} << "," << "1";
        QTest::newRow("point") << "1" << Keys{} << "." << "1";
        QTest::newRow("opening bracket") << "" << Keys{} << "(" << "";
        QTest::newRow("exclamation mark") << "" << Keys{} << "!" << "";
        QTest::newRow("apostrophe") << "" << Keys{} << "'" << "";
        QTest::newRow("dollar and percent") << "" << Keys{} << "$%&\"" << "";
        QTest::newRow("minus and blank") << "" << Keys{} << "- " << "";
        QTest::newRow("backspace") << "123" << Keys{Qt::Key_Backspace} << "" << "12";
        // The cursor starts after "12"; Left puts it between the digits, so typing 3 gives "132".
        QTest::newRow("left then digit") << "12" << Keys{Qt::Key_Left} << "3" << "132";
        QTest::newRow("home then digit") << "12" << Keys{Qt::Key_Home} << "9" << "912";
        // Home puts the cursor before the 1 and Delete removes it, leaving "2"; nothing is typed
        // afterwards.
        QTest::newRow("delete") << "12" << Keys{Qt::Key_Home, Qt::Key_Delete} << "" << "2";
    }
    void digitsOnlyLetsDigitsBackspaceAndMovementKeysThrough()
    {
        // The names and types fetched here must match the columns added in the _data function.
        QFETCH(QString, start);
        QFETCH(QList<int>, keys);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Screen screen;
        screen.field->setNumeros(true);
        screen.field->setText(start);
        // Puts the cursor at the end with nothing selected. With a selection, the first key would
        // replace the whole start text; this way Backspace turns "123" into "12".
        screen.field->Text1->end(false);
        for (int key : keys)
            QTest::keyClick(screen.field->Text1, Qt::Key(key));
        QTest::keyClicks(screen.field->Text1, typed);
        QCOMPARE(screen.field->Text(), expected);
    }

    // The counterpart of the digits-only rows: without setNumeros the same kinds of characters all
    // arrive.
    void withoutDigitsOnlyPunctuationIsTyped()
    {
        Screen screen;
        QTest::keyClicks(screen.field->Text1, QStringLiteral("a,(1"));
        QCOMPARE(screen.field->Text(), QStringLiteral("a,(1"));
    }

    // The paste is refused as a whole: "1,5" leaves the field empty, not holding "15". The test
    // overwrites the application's clipboard.
    void digitsOnlyRefusesPastedPunctuation()
    {
        Screen screen;
        screen.field->setNumeros(true);
        QApplication::clipboard()->setText(QStringLiteral("1,5"));
        screen.field->Text1->paste();
        QCOMPARE(screen.field->Text(), QString());
    }

    void enterMovesOnWithoutTyping()
    {
        Screen screen;
        // Focus is reported only for an active window, and activation may come late, so the test
        // waits before relying on focusWidget.
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        screen.field->setText(QStringLiteral("abc"));
        QTest::keyClick(screen.field->Text1, Qt::Key_Return);
        QCOMPARE(screen.field->Text(), QStringLiteral("abc"));
        QCOMPARE(QApplication::focusWidget(), screen.next);
    }

    // The handler gets a pointer to the key code and may overwrite it. Here 13 becomes 'A', so the
    // letter is typed and the focus stays in the field.
    void hostTurnsEnterIntoAnotherKey()
    {
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        connect(screen.field, &TxtBoxDB::KeyPress, this, [](int* key) {
            if (*key == 13)
                *key = 'A';
        });
        QTest::keyClick(screen.field->Text1, Qt::Key_Return);
        QCOMPARE(screen.field->Text(), QStringLiteral("A"));
        QCOMPARE(QApplication::focusWidget(), screen.field->Text1);
    }

    // Setting the code to 0 drops the key. Typing "axb" leaves "ab", then Backspace, which the
    // handler sees as 8, leaves "a". The list records each code before it is changed, so the
    // dropped x is in it.
    void hostDropsAKey()
    {
        Screen screen;
        QList<int> seen;
        connect(screen.field, &TxtBoxDB::KeyPress, this, [&seen](int* key) {
            seen << *key;
            if (*key == 'x')
                *key = 0;
        });
        QTest::keyClicks(screen.field->Text1, QStringLiteral("axb"));
        QTest::keyClick(screen.field->Text1, Qt::Key_Backspace);
        QCOMPARE(screen.field->Text(), QStringLiteral("a"));
        // The parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(seen, (QList<int>{'a', 'x', 'b', 8}));
    }

    void maxLengthLimitsTyping()
    {
        Screen screen;
        screen.field->setMaxLength(3);
        QTest::keyClicks(screen.field->Text1, QStringLiteral("12345"));
        QCOMPARE(screen.field->Text(), QStringLiteral("123"));
        // A length of 0 lifts the limit. The first 4 and 5 were dropped at three characters, so
        // typing them again gives "12345".
        screen.field->setMaxLength(0);
        QTest::keyClicks(screen.field->Text1, QStringLiteral("45"));
        QCOMPARE(screen.field->Text(), QStringLiteral("12345"));
    }

    void focusSelectsTheWholeText()
    {
        Screen screen;
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        screen.field->setText(QStringLiteral("Pere Puig"));
        // The screen gave the field focus before the text was set, so focus must leave and return
        // for the selection to cover the new text.
        screen.next->setFocus();
        screen.field->setFocus();
        QCOMPARE(screen.field->Text1->selectedText(), QStringLiteral("Pere Puig"));
    }

    // Blanks alone count as empty; one other character among them is enough to make the field
    // non-empty.
    void isEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("text among blanks") << " a " << false;
    }
    void isEmpty()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        TxtBoxDB field;
        field.setText(text);
        QCOMPARE(field.IsEmpty(), empty);
    }

    void disabledFieldIsPaleYellowAndRefusesTyping()
    {
        Screen screen;
        screen.field->setEnabled(false);
        QCOMPARE(baseOf(screen.field->Text1), QColor(255, 255, 185));
        QTest::keyClicks(screen.field->Text1, QStringLiteral("12"));
        QCOMPARE(screen.field->Text(), QString());
        QVERIFY(!screen.field->Text1->isEnabled());
        // Enabling again must restore both the white background and the inner box, not just the
        // value that Enabled returns.
        screen.field->setEnabled(true);
        QCOMPARE(baseOf(screen.field->Text1), QColor(Qt::white));
        QVERIFY(screen.field->Text1->isEnabled());
        QVERIFY(screen.field->Enabled());
    }

    // Enabled reports false until setEnabled is first called, although the field already accepts
    // typing.
    void newFieldReadsDisabledButIsUsable()
    {
        Screen screen;
        QVERIFY(!screen.field->Enabled());
        QTest::keyClicks(screen.field->Text1, QStringLiteral("ok"));
        QCOMPARE(screen.field->Text(), QStringLiteral("ok"));
    }

    void lookValuesLeaveTheBoxAsItIs()
    {
        TxtBoxDB field;
        // Taken before the setters run, so the last two checks compare the box with its untouched
        // look: the colour and font are stored and returned but not applied.
        const QColor base = baseOf(field.Text1);
        const QFont font = field.Text1->font();
        QFont big(QStringLiteral("Courier"), 30);
        field.setBackColor(Qt::red);
        field.setFont(big);
        QCOMPARE(field.BackColor(), QColor(Qt::red));
        QCOMPARE(field.Font(), big);
        QCOMPARE(baseOf(field.Text1), base);
        QCOMPARE(field.Text1->font(), font);
    }
};

// The class is declared in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestTxtBoxDB)
#include "test_txtboxdb.moc"
