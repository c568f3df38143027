// The typing box: key events and input-method commits in, Windows-1252 codes out, scored by
// the engine as a screen would wire them.
#include "exercise/KeyEventCodes.h"
#include "exercise/KeystrokeScorer.h"
#include "exercise/ModelText.h"
#include "exercise/TypingBox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

// A screen in miniature: judges every key press against a model text.
struct Harness
{
    // The scorer is built on text, so one ModelText serves both: scorer.press moves the position
    // that a test reads back from text.
    explicit Harness(const QString& model) : scorer(text)
    {
        text.setText(model);
        // Positions count from 1, so this is the first character of the model. The model and its
        // position are set before scorer.start.
        text.setPosition(1);
        scorer.start(nullptr);
        // The code comes by reference and the answer goes back the same way: codes keeps what the
        // box delivered, then k becomes what the scorer lets through, and the box inserts by that.
        // Recording must come before the overwrite, or a held-back key would be listed as its
        // replacement.
        QObject::connect(&box, &TypingBox::KeyPress, [this](int& k) {
            codes.append(k);
            const KeystrokeResult r = scorer.press(k);
            k = r.typed;
        });
        // Writing 0 back through the reference tells the box to drop the key. The Left key's code
        // lies in 37 to 40, so cancelMoves keeps the caret where it is.
        QObject::connect(&box, &TypingBox::KeyDown, [this](int& code, int) {
            downs.append(code);
            if (cancelMoves && code >= 37 && code <= 40)
                code = 0;
        });
        box.show();
    }

    // Sets key and text independently, which QTest::keyClick does not: a dead key has no text, and
    // "á" may arrive under any key. sendEvent delivers at once, so the results can be checked as
    // soon as this returns.
    void sendKey(int key, const QString& typed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
        QApplication::sendEvent(&box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
        QApplication::sendEvent(&box, &release);
    }

    // The order of these members matters: C++ constructs them as declared, and scorer takes text
    // in its constructor.
    ModelText text;
    KeystrokeScorer scorer;
    TypingBox box;
    QList<int> codes;
    QList<int> downs;
    bool cancelMoves = false;
};

} // namespace

// QTest's addColumn and QFETCH need the type known to Qt's meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestTypingBox : public QObject
{
    Q_OBJECT

private slots:
    void keyCodes_data();
    void keyCodes();
    void typedWordIsScored();
    void deadKeySequenceIsOneCharacter();
    void inputMethodCommitIsOneCharacter();
    void capitalEnyeIsCorrect();
    void enterAndCtrlEnter();
    void wrongKeyHeldBackInsertsNothing();
    void backspaceDeletesWhenLeft();
    void cancelledArrowKeepsTheCaret();
    void pasteIsRefused();
    void typedColour();
    void focusedBoxShowsWhatItHolds();
};

// Qt Test pairs this with keyCodes by the _data suffix and runs that test once for each row.
void TestTypingBox::keyCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    // An empty list means that the key delivers no character at all, which differs from delivering
    // nonTypingCharacter.
    QTest::addColumn<QList<int>>("codes");
    // The streamed value must have exactly the column's type, hence the variable here and the
    // casts from single enum values below.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << QList<int>{97};
    QTest::newRow("shifted letter") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                    << "A" << QList<int>{65};
    QTest::newRow("enye") << int(Qt::Key_Ntilde) << none << "ñ" << QList<int>{241};
    // Here the code page parts from Unicode: the euro is U+20AC but 128 in Windows-1252, whereas ñ
    // is 241 in both.
    QTest::newRow("euro") << int(Qt::Key_E) << none << "€" << QList<int>{128};
    // U+0151 has no place in Windows-1252, yet the key still yields one code, so it is judged and
    // not silently lost.
    QTest::newRow("outside the code page")
        << int(Qt::Key_O) << none << QString(QChar(0x0151)) << QList<int>{nonTypingCharacter};
    // With no text to go by, the code has to come from the key itself.
    QTest::newRow("backspace from the key") << int(Qt::Key_Backspace) << none << "" << QList<int>{8};
    QTest::newRow("tab from the key") << int(Qt::Key_Tab) << none << "" << QList<int>{9};
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "\r" << QList<int>{13};
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << "\r" << QList<int>{13};
    // The same key as Enter with an empty text: the modifier alone turns 13 into 10.
    QTest::newRow("ctrl enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << "" << QList<int>{10};
    QTest::newRow("ctrl letter") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                 << "\x03" << QList<int>{3};
    QTest::newRow("dead key") << int(Qt::Key_Dead_Acute) << none << "" << QList<int>{};
    QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << QList<int>{};
    // Delete carries a control character as its text, as Escape does below, but must yield
    // nothing.
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << "\x7f" << QList<int>{};
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << QList<int>{27};
    // A key whose text is a control character alone is that character's key.
    QTest::newRow("linefeed") << 0x0a << none << "\n" << QList<int>{10};
    // Alt chords are commands, whatever text they carry.
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    QTest::newRow("alt letter") << int(Qt::Key_D) << alt << "d" << QList<int>{};
    QTest::newRow("alt enye") << int(Qt::Key_Ntilde) << alt << "ñ" << QList<int>{};
    QTest::newRow("alt space") << int(Qt::Key_Space) << alt << " " << QList<int>{};
    QTest::newRow("alt enter") << int(Qt::Key_Return) << alt << "\r" << QList<int>{};
    QTest::newRow("alt backspace") << int(Qt::Key_Backspace) << alt << "\b" << QList<int>{};
    // AltGr as Ctrl+Alt (Windows, remote sessions): its character types, the chord does not.
    const Qt::KeyboardModifiers ctrlAlt(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("ctrl alt at") << int(Qt::Key_2) << ctrlAlt << "@" << QList<int>{64};
    QTest::newRow("ctrl alt euro") << int(Qt::Key_E) << ctrlAlt << "€" << QList<int>{128};
    // 0x12 is what Ctrl makes of R, so this text marks the chord and not a third-level character.
    QTest::newRow("ctrl alt letter") << int(Qt::Key_R) << ctrlAlt << "\x12" << QList<int>{};
    QTest::newRow("ctrl alt, the key's own letter") << int(Qt::Key_R) << ctrlAlt << "r" << QList<int>{};
    QTest::newRow("ctrl alt, no text") << int(Qt::Key_R) << ctrlAlt << "" << QList<int>{};
    // AltGr as X11 reports it: the third level types; a key without one is Alt+key.
    const Qt::KeyboardModifiers level3(Qt::GroupSwitchModifier);
    // The text equals the key's own character and still types, unlike "r" on R or "2" on 2 below.
    // Comparing text with key is therefore not enough to tell a chord.
    QTest::newRow("altgr at") << int(Qt::Key_At) << level3 << "@" << QList<int>{64};
    QTest::newRow("altgr at on the digit") << int(Qt::Key_2) << level3 << "@" << QList<int>{64};
    QTest::newRow("altgr euro") << 0x20ac << level3 << "€" << QList<int>{128};
    QTest::newRow("altgr pilcrow") << int(Qt::Key_R) << level3 << "¶" << QList<int>{182};
    QTest::newRow("altgr without a third level") << int(Qt::Key_R) << level3 << "r" << QList<int>{};
    QTest::newRow("altgr digit without a third level") << int(Qt::Key_2) << level3 << "2" << QList<int>{};
    QTest::newRow("altgr space") << int(Qt::Key_Space) << level3 << " " << QList<int>{};
    QTest::newRow("altgr shifted capital eth") << int(Qt::Key_D)
                                               << Qt::KeyboardModifiers(Qt::GroupSwitchModifier | Qt::ShiftModifier)
                                               << "Ð" << QList<int>{208};
}

void TestTypingBox::keyCodes()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QTEST(characterCodes(key, modifiers, text), "codes");
}

void TestTypingBox::typedWordIsScored()
{
    Harness h("Hola");
    QTest::keyClicks(&h.box, "Hola");
    QCOMPARE(h.codes, (QList<int>{'H', 'o', 'l', 'a'}));
    // Four characters but five keystrokes: the capital H counts for two, its Shift included.
    QCOMPARE(h.scorer.keystrokes(), qint64(5));
    QCOMPARE(h.scorer.errors(), qint64(0));
    QCOMPARE(h.box.Text(), QString("Hola"));
}

void TestTypingBox::deadKeySequenceIsOneCharacter()
{
    Harness h("á");
    h.sendKey(Qt::Key_Dead_Acute, QString());
    h.sendKey(Qt::Key_Aacute, QStringLiteral("á"));
    // The dead key never reached the scorer, so the two keystrokes below come from the single
    // press of 225.
    QCOMPARE(h.codes, QList<int>{225});
    QCOMPARE(h.scorer.errors(), qint64(0));
    QCOMPARE(h.scorer.keystrokes(), qint64(2));  // the accent's key and the letter's
    QCOMPARE(h.box.Text(), QStringLiteral("á"));
}

void TestTypingBox::inputMethodCommitIsOneCharacter()
{
    Harness h("á");
    // Preedit text is still being composed and may change, so it must deliver no code. Only the
    // commit does.
    QInputMethodEvent preedit(QStringLiteral("´"), {});
    QApplication::sendEvent(&h.box, &preedit);
    QVERIFY(h.codes.isEmpty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("á"));
    QApplication::sendEvent(&h.box, &commit);
    QCOMPARE(h.codes, QList<int>{225});
    QCOMPARE(h.scorer.errors(), qint64(0));
    QCOMPARE(h.box.Text(), QStringLiteral("á"));
}

void TestTypingBox::capitalEnyeIsCorrect()
{
    Harness h("Ñ");
    h.sendKey(Qt::Key_Ntilde, QStringLiteral("Ñ"), Qt::ShiftModifier);
    QCOMPARE(h.codes, QList<int>{209});
    QCOMPARE(h.scorer.errors(), qint64(0));
}

void TestTypingBox::enterAndCtrlEnter()
{
    // By position: a is 1, the carriage return 2, the line feed 3 and b 4. One Enter has to move
    // from 2 to 4.
    Harness h("a\r\nb");
    QTest::keyClick(&h.box, Qt::Key_A);
    QTest::keyClick(&h.box, Qt::Key_Return);
    QCOMPARE(h.scorer.errors(), qint64(0));
    QCOMPARE(h.text.position(), 4);  // the line feed is passed over
    QTest::keyClick(&h.box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(h.codes, (QList<int>{97, 13, 10}));
    QCOMPARE(h.scorer.errors(), qint64(1));  // Ctrl+Enter is no letter
    // One block at the start, one from Enter and one from Ctrl+Enter: a wrong key still goes into
    // the box when bloqueo is off.
    QCOMPARE(h.box.document()->blockCount(), 3);
}

void TestTypingBox::wrongKeyHeldBackInsertsNothing()
{
    Harness h("ab");
    ScoringOptions locked;
    locked.bloqueo = true;
    h.scorer.setOptions(locked);
    // The x is counted as an error but leaves the scorer waiting for a, so the a and b that follow
    // are both right.
    QTest::keyClicks(&h.box, "xab");
    QCOMPARE(h.box.Text(), QString("ab"));
    QCOMPARE(h.scorer.errors(), qint64(1));
}

void TestTypingBox::backspaceDeletesWhenLeft()
{
    Harness h("abc");
    QTest::keyClicks(&h.box, "ab");
    QTest::keyClick(&h.box, Qt::Key_Backspace);
    QCOMPARE(h.codes.last(), 8);
    QCOMPARE(h.downs.last(), 8);
    QCOMPARE(h.box.Text(), QString("a"));
    // Both letters were right, so the one error is the Backspace itself, which still deletes.
    QCOMPARE(h.scorer.errors(), qint64(1));
}

void TestTypingBox::cancelledArrowKeepsTheCaret()
{
    Harness h("abc");
    QTest::keyClicks(&h.box, "ab");
    h.cancelMoves = true;
    QTest::keyClick(&h.box, Qt::Key_Left);
    QCOMPARE(h.box.textCursor().position(), 2);
    h.cancelMoves = false;
    QTest::keyClick(&h.box, Qt::Key_Left);
    QCOMPARE(h.box.textCursor().position(), 1);
    QCOMPARE(h.codes.size(), 2);  // arrows deliver no character
    // Delete deletes only in a box that allows it, and delivers no character either.
    QTest::keyClick(&h.box, Qt::Key_Delete);
    // The caret stands between a and b, so there was a letter for Delete to take.
    QCOMPARE(h.box.Text(), QString("ab"));
    h.box.setDeleteKeyEnabled(true);
    QTest::keyClick(&h.box, Qt::Key_Delete);
    QCOMPARE(h.box.Text(), QString("a"));
    QCOMPARE(h.codes.size(), 2);
}

void TestTypingBox::pasteIsRefused()
{
    Harness h("abc");
    // The clipboard is filled first, so that an empty box at the end cannot be put down to an
    // empty clipboard.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    h.box.paste();
    QTest::keyClick(&h.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.box.Text(), QString());
}

void TestTypingBox::typedColour()
{
    Harness h("ab");
    h.box.setSelColor(Qt::red);
    QTest::keyClick(&h.box, Qt::Key_X);
    QTextCursor cursor(h.box.document());
    // charFormat describes the character before the cursor, so position 1 reads the x. It is wrong
    // against the model's a, but is inserted all the same.
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(Qt::red));
}

// Shown and focused, with its caret on: after every key what the box left on the screen is
// what a full repaint shows (no caret left behind at a line end, no stale line), while it
// takes letters, wrong letters in red, Enter, Backspace across a line end and scrolls.
void TestTypingBox::focusedBoxShowsWhatItHolds()
{
    // The two images compared below are taken at different moments, and a blinking caret could
    // make them differ.
    QApplication::setCursorFlashTime(0);  // the caret shows all the time
    QString model;
    for (int line = 0; line < 12; ++line)
        model += QStringLiteral("línea %1 del ejercicio\r\n").arg(line);
    Harness h(model);
    h.box.resize(300, 90);
    h.box.activateWindow();
    h.box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&h.box));
    // Pending repaints run first. Then grabWindow reads the pixels actually on the screen, while
    // grab makes the box paint itself afresh; a difference means some area was not repainted.
    auto screenIsCurrent = [&h] {
        QApplication::processEvents();
        return h.box.screen()->grabWindow(h.box.winId()).toImage() == h.box.grab().toImage();
    };
    int step = 0;
    for (const QChar c : model) {
        // Counted before the line feed is skipped, so step is the place in the model, from 1, that
        // a failure message names.
        ++step;
        if (c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\r')) {
            QTest::keyClick(&h.box, Qt::Key_Return);
            // The first line is 23 characters with its line end, so its return is step 22 and the
            // next is 45. Of the twelve returns, those at 45, 114 and 183 take this branch.
            if (step % 3 == 0) {
                // Back over the line end, and Enter again.
                QTest::keyClick(&h.box, Qt::Key_Backspace);
                // Checked before the second Enter, which could repaint the stale area and hide it.
                QVERIFY2(screenIsCurrent(), qPrintable(QStringLiteral("back over the line end at %1").arg(step)));
                QTest::keyClick(&h.box, Qt::Key_Return);
            }
        } else {
            // First met at step 11, the l of "del" in the first line. The z stays in the box, so
            // its text drifts from the model; only the picture is compared here.
            if (step % 11 == 0) {
                h.box.setSelColor(Qt::red);
                h.sendKey(Qt::Key_Z, QStringLiteral("z"));  // a wrong letter, shown in red
                h.box.setSelColor(Qt::black);
            }
            // Key_A stands for every letter, space and digit, since the text decides what is
            // typed.
            h.sendKey(Qt::Key_A, QString(c));
        }
        QVERIFY2(screenIsCurrent(), qPrintable(QStringLiteral("after key %1").arg(step)));
    }
    // Makes sure that the box did scroll, or the comparisons above would not have covered it.
    QVERIFY(h.box.verticalScrollBar()->value() > 0);
}

QTEST_MAIN(TestTypingBox)
#include "test_typing_box.moc"
