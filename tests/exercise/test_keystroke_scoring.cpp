// Keystroke scoring: a model text, the screen's options and a sequence of keys in; counts,
// position and the error records out.
#include "exercise/Errors_Puls.h"
#include "exercise/KeystrokeScorer.h"
#include "exercise/ModelText.h"
#include "keyboard/Cp1252.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QTest>

namespace {

// Keys as text: every character is one key press of its Windows-1252 code; "\r" is Enter,
// "\n" Ctrl+Enter, "\b" Backspace, "\t" Tab. A character outside the code page is the
// non-typing key it makes.
QList<int> keysOf(const QString& keys)
{
    QList<int> codes;
    for (QChar c : keys)
        codes.append(cp1252Code(c));
    return codes;
}

// Writes the records as name:total, joined by commas in the order Errors_lletra gives them, so a
// row fixes the order as well as the totals. Code 13 would be unreadable in a failure message and
// is written CR, as in "CR:1". Without records the result is empty.
QString recordsOf(const Errors_Puls& errors)
{
    QList<tError> records;
    errors.Errors_lletra(records);
    QStringList parts;
    for (const tError& r : records) {
        const QString name = r.Lletra() == QString(QChar(13)) ? QStringLiteral("CR") : r.Lletra();
        parts.append(name + QLatin1Char(':') + QString::number(r.Total_Errors()));
    }
    return parts.join(QLatin1Char(','));
}

// Separate bits, so that one int column can carry a combination: Alphanumeric, NoWin2000 and
// Interlinado together are 8 + 4 + 2 = 14.
constexpr int None = 0;
constexpr int Bloqueo = 1;
constexpr int Interlinado = 2;
constexpr int NoWin2000 = 4;
constexpr int Alphanumeric = 8;
constexpr int IgnoreCase = 16;

ScoringOptions optionsOf(int options)
{
    ScoringOptions o;
    o.bloqueo = options & Bloqueo;
    o.interlinado = options & Interlinado;
    // The one inverted bit: a row with None has win2000 on, and NoWin2000 turns it off.
    o.win2000 = !(options & NoWin2000);
    o.alphanumeric = options & Alphanumeric;
    o.ignoreCase = options & IgnoreCase;
    return o;
}

} // namespace

class TestKeystrokeScoring : public QObject
{
    Q_OBJECT

private slots:
    void scenarios_data();
    void scenarios();
    void finishedAtTheLastCharacter();
    void keypadAndHiddenText_data();
    void keypadAndHiddenText();
};

void TestKeystrokeScoring::scenarios_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("keystrokes");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("retardo");
    QTest::addColumn<QString>("records");

    // Keystrokes are strokes, not presses: two presses give 3 because the capital costs two. The
    // position starts at 1 and ends one past the last character, here 3.
    QTest::newRow("capital then small") << "Ab" << None << "Ab" << 3 << 0 << 3 << 0 << "";
    QTest::newRow("accented vowel counts two") << "é" << None << "é" << 2 << 0 << 2 << 0 << "";
    QTest::newRow("capital accented counts three") << "É" << None << "É" << 3 << 0 << 2 << 0 << "";
    QTest::newRow("capital Ñ is a typing key") << "Ñ" << None << "Ñ" << 1 << 0 << 2 << 0 << "";
    QTest::newRow("Ç º ª are typing keys") << "Çºª" << None << "Çºª" << 3 << 0 << 4 << 0 << "";
    QTest::newRow("inverted question counts two") << "¿" << None << "¿" << 2 << 0 << 2 << 0 << "";
    QTest::newRow("wrong key moves on") << "ab" << None << "xb" << 2 << 1 << 3 << 0 << "a:1";
    // A wrong key costs one stroke whatever it is: X is 1 and b is 1, so 2, although a correct
    // capital would cost two.
    QTest::newRow("wrong capital counts one")
        << "ab" << None << "Xb" << 2 << 1 << 3 << 0 << "a:1";
    QTest::newRow("error on capital goes to small record")
        << "Ab" << None << "ab" << 2 << 1 << 3 << 0 << "a:1";
    // Under Bloqueo a wrong key adds a stroke and an error but leaves the position: both x are
    // charged to a, then a and b bring it from 1 to 3.
    QTest::newRow("lock holds the position")
        << "ab" << Bloqueo << "xxab" << 4 << 2 << 3 << 0 << "a:2";
    // The record charged for a missed blank depends on the character before it: _ESQ after k,
    // _DRET after d, and _ESQ when nothing comes before.
    QTest::newRow("blank after right hand on left thumb")
        << "k l" << None << "kxl" << 3 << 1 << 4 << 0 << "_ESQ:1";
    QTest::newRow("blank after left hand on right thumb")
        << "d f" << None << "dxf" << 3 << 1 << 4 << 0 << "_DRET:1";
    QTest::newRow("blank at the start on left thumb")
        << " a" << None << "xa" << 2 << 1 << 3 << 0 << "_ESQ:1";
    // The keys miss d, a and d in turn. The second error on d puts it behind a, so a:1 comes
    // before d:2.
    QTest::newRow("records ordered by last error")
        << "dad" << None << "xxx" << 3 << 3 << 4 << 0 << "a:1,d:2";
    // Enter at the carriage return steps over the line feed as well: three presses cover four
    // characters, the position ends at 5 and retardo at 1.
    QTest::newRow("one Enter per line end")
        << "a\r\nb" << None << "a\rb" << 3 << 0 << 5 << 1 << "";
    QTest::newRow("blank at line end is wrong without spacing")
        << "a\r\nb" << None << "a b" << 3 << 1 << 5 << 1 << "CR:1";
    QTest::newRow("blank at line end with automatic spacing")
        << "a\r\nb" << Interlinado << "a b" << 3 << 0 << 5 << 1 << "";
    // With win2000 off the line feed wants an Enter of its own. The first b meets it, is charged
    // to CR and does not advance even though Bloqueo is off, so four characters take five presses.
    QTest::newRow("line feed typed as Enter without the skip")
        << "a\r\nb" << NoWin2000 << "a\rb\rb" << 5 << 1 << 5 << 0 << "CR:1";
    // The exercise editor saves a line end as a line feed alone: it is typed, not skipped.
    QTest::newRow("line feed alone: one Enter")
        << "a\nb" << None << "a\rb" << 3 << 0 << 4 << 0 << "";
    QTest::newRow("line feed alone: blank with automatic spacing")
        << "a\nb" << Interlinado << "a b" << 3 << 0 << 4 << 0 << "";
    // Unlike a carriage return, which a wrong blank passes in the "a\r\nb" row above, a lone line
    // feed stays due until it is typed: the blank errs, then Enter and b finish at position 4.
    QTest::newRow("line feed alone: blank is wrong and held back without spacing")
        << "a\nb" << None << "a \rb" << 4 << 1 << 4 << 0 << "CR:1";
    QTest::newRow("blank after a line end on left thumb")
        << "a\r\n b" << None << "a\rxb" << 4 << 1 << 6 << 1 << "_ESQ:1";
    QTest::newRow("backspace is a wrong key")
        << "ab" << None << "\bb" << 2 << 1 << 3 << 0 << "a:1";
    QTest::newRow("tab is a wrong key") << "ab" << None << "\tb" << 2 << 1 << 3 << 0 << "a:1";
    QTest::newRow("character outside the code page is wrong")
        << "ab" << None << QString(QChar(0x0151)) + "b" << 2 << 1 << 3 << 0 << "a:1";
    // The surplus key still costs a stroke and an error and moves the position from 2 to 3, but no
    // character is due that could be charged.
    QTest::newRow("key past the end charges nobody")
        << "a" << None << "ab" << 2 << 1 << 3 << 0 << "";
    QTest::newRow("character outside the chart keeps its record")
        << "@a" << None << "xa" << 2 << 1 << 3 << 0 << "@:1";
    QTest::newRow("quote expected, blank after it on right thumb")
        << "\" a" << None << "\"xa" << 3 << 1 << 4 << 0 << "_DRET:1";
}

void TestKeystrokeScoring::scenarios()
{
    QFETCH(QString, model);
    QFETCH(int, options);
    QFETCH(QString, keys);

    KeyboardLayoutTable keyboard;
    keyboard.setTeclat(0);
    Errors_Puls errors;
    errors.setTeclat(keyboard);

    ModelText text;
    text.setText(model);
    text.setPosition(1);
    // The scorer works on this same text object, which is why position and retardo are read from
    // the text after the presses.
    KeystrokeScorer scorer(text);
    scorer.setOptions(optionsOf(options));
    scorer.start(&errors);

    const QList<int> codes = keysOf(keys);
    for (int k : codes)
        scorer.press(k);

    // QTEST compares with the current row's column of the given name, so renaming a column means
    // renaming it here too. The casts match the int columns.
    QTEST(int(scorer.keystrokes()), "keystrokes");
    QTEST(int(scorer.errors()), "errors");
    QTEST(text.position(), "position");
    QTEST(text.retardo(), "retardo");
    QTEST(recordsOf(errors), "records");
}

void TestKeystrokeScoring::finishedAtTheLastCharacter()
{
    ModelText text;
    text.setText(QStringLiteral("ab"));
    text.setPosition(1);
    KeystrokeScorer scorer(text);
    // Scoring works without a record object; the results and counts are still produced.
    scorer.start(nullptr);

    const KeystrokeResult first = scorer.press('a');
    QVERIFY(first.correct);
    QVERIFY(!first.finished);
    QCOMPARE(first.typed, int('a'));

    // Options changed between two keys apply from the next press without a new start: the wrong x
    // is now held, and typed is 0 because nothing is to be written.
    ScoringOptions locked;
    locked.bloqueo = true;
    scorer.setOptions(locked);
    const KeystrokeResult held = scorer.press('x');
    QVERIFY(!held.correct);
    QCOMPARE(held.typed, 0);
    QVERIFY(!held.finished);  // held back, so the last character is still due

    const KeystrokeResult last = scorer.press('b');
    QVERIFY(last.correct);
    QVERIFY(last.finished);
    // Past the last character, expected() answers 0.
    QCOMPARE(text.expected(), 0);
}

// The keypad rules of the alphanumeric exercises (with the calculator display they drive) and
// the case-blind letters of a dictation whose text is hidden. "\n" is Ctrl+Enter.
void TestKeystrokeScoring::keypadAndHiddenText_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("keystrokes");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("display");

    const int A = Alphanumeric;
    // Enter is accepted for a blank and typed as one under both line-end settings. The display
    // differs: with win2000 on it reads "12 34", while the classic setting clears it first, so 12
    // goes and " 34" remains.
    QTest::newRow("Enter for a blank, one Enter per line end")
        << "12 34" << A << "12\r34" << 5 << 0 << "12 34" << "12 34";
    QTest::newRow("Enter for a blank, classic line ends")
        << "12 34" << (A | NoWin2000) << "12\r34" << 5 << 0 << "12 34" << " 34";
    QTest::newRow("blank for a blank, classic line ends")
        << "12 34" << (A | NoWin2000) << "12 34" << 5 << 0 << "12 34" << "12 34";
    // The wrong key is not held: it is typed as a line end and left off the display, then 2 meets
    // the second figure and is correct.
    QTest::newRow("Ctrl+Enter is always wrong")
        << "12" << A << "\n2" << 2 << 1 << "\r2" << "2";
    QTest::newRow("Ctrl+Enter at a blank types a red blank")
        << "1 2" << A << "1\n2" << 3 << 1 << "1 2" << "12";
    // What a wrong figure at a blank leaves in the typed text depends on win2000: on, the 3 is
    // replaced by a blank ("1 2"); off, the 3 itself stays ("132"). The display omits it both
    // times.
    QTest::newRow("figure at a blank types a red blank")
        << "1 2" << A << "132" << 3 << 1 << "1 2" << "12";
    QTest::newRow("figure at a blank, classic line ends")
        << "1 2" << (A | NoWin2000) << "132" << 3 << 1 << "132" << "12";
    // Interlinado decides what Enter types at a line feed. Off, it is a blank that also opens the
    // cleared display (" 2"); on, it is a line end that clears the display and shows nothing
    // ("2").
    QTest::newRow("line end: Enter types a blank")
        << "1\n2" << (A | NoWin2000) << "1\r2" << 3 << 0 << "1 2" << " 2";
    QTest::newRow("line end with spacing: Enter is a line end")
        << "1\n2" << (A | NoWin2000 | Interlinado) << "1\r2" << 3 << 0 << "1\r2" << "2";
    QTest::newRow("line end with spacing: a blank is a line end")
        << "1\n2" << (A | NoWin2000 | Interlinado) << "1 2" << 3 << 0 << "1\r2" << "2";
    QTest::newRow("wrong figure is not displayed")
        << "12" << A << "13" << 2 << 1 << "13" << "1";

    // Strokes follow the key pressed, not the model: casa typed for Casa costs 4, Casa typed for
    // casa costs 5, both without an error.
    QTest::newRow("hidden text: small for capital") << "Casa" << IgnoreCase << "casa" << 4 << 0 << "casa" << "";
    QTest::newRow("hidden text: capital for small") << "casa" << IgnoreCase << "Casa" << 5 << 0 << "Casa" << "";
    QTest::newRow("shown text: case counts") << "Casa" << None << "casa" << 4 << 1 << "casa" << "";
    QTest::newRow("hidden text: é for É") << "É" << IgnoreCase << "é" << 2 << 0 << "é" << "";
    QTest::newRow("hidden text: É for é") << "é" << IgnoreCase << "É" << 3 << 0 << "É" << "";
    QTest::newRow("hidden text: ñ for Ñ") << "Ñ" << IgnoreCase << "ñ" << 1 << 0 << "ñ" << "";
    QTest::newRow("hidden text: Ÿ for ÿ") << "ÿ" << IgnoreCase << "Ÿ" << 1 << 0 << "Ÿ" << "";
    QTest::newRow("hidden text: ß stays") << "ß" << IgnoreCase << "S" << 1 << 1 << "S" << "";
    QTest::newRow("hidden text: other letter") << "a" << IgnoreCase << "B" << 1 << 1 << "B" << "";
}

void TestKeystrokeScoring::keypadAndHiddenText()
{
    QFETCH(QString, model);
    QFETCH(int, options);
    QFETCH(QString, keys);

    ModelText text;
    text.setText(model);
    text.setPosition(1);
    KeystrokeScorer scorer(text);
    scorer.setOptions(optionsOf(options));
    scorer.start(nullptr);

    QString typed, display;
    for (int k : keysOf(keys)) {
        const KeystrokeResult r = scorer.press(k);
        // Both line-end codes are written as "\r", so the rows need one sign for them; a typed
        // value of 0 adds nothing.
        if (r.typed == 13 || r.typed == 10)
            typed += QLatin1Char('\r');
        else if (r.typed != 0)
            typed += cp1252Char(r.typed);
        // Clearing has to come before appending, since one key can do both: a classic Enter at a
        // blank clears 12 and then shows the blank. The other order would give "34" instead of "
        // 34".
        if (r.clearsDisplay)
            display.clear();
        // Codes below 32, which are 0 and the control codes, add nothing to the display.
        if (r.displayed >= 32)
            display += cp1252Char(r.displayed);
    }

    QTEST(int(scorer.keystrokes()), "keystrokes");
    QTEST(int(scorer.errors()), "errors");
    QTEST(typed, "typed");
    QTEST(display, "display");
}

QTEST_GUILESS_MAIN(TestKeystrokeScoring)
#include "test_keystroke_scoring.moc"
