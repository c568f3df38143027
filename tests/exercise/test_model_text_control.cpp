// The model-text control: the character due, its highlight, the reset of a new run, line
// ends, the pacing highlight, and keys typed into it.
#include "core/ProgramState.h"
#include "exercise/txtMecanografia.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// What the view shows at a character: the document's format with the view's marks over it.
QTextCharFormat formatAt(const txtMecanografia& control, int offset)
{
    QTextCursor cursor(control.txtTexte->document());
    // QTextCursor::charFormat() describes the character before the cursor, so offset + 1 reads the
    // character at offset.
    cursor.setPosition(offset + 1);
    QTextCharFormat format = cursor.charFormat();
    for (const QTextLayout::FormatRange& mark : control.txtTexte->marks())
        if (mark.start <= offset && offset < mark.start + mark.length)
            format.merge(mark.format);
    return format;
}

// Needs both bold and underline. A false result may mean that just one is gone, so a test that
// cares which must check it separately.
bool marked(const txtMecanografia& control, int offset)
{
    const QTextCharFormat f = formatAt(control, offset);
    return f.fontWeight() >= QFont::Bold && f.fontUnderline();
}

int selectionStart(const txtMecanografia& control)
{
    return control.txtTexte->textCursor().selectionStart();
}

} // namespace

// Positions given to setSeguent_Posicio() count from 1, while document offsets and selection
// starts count from 0: position 2 of "abc" is 'b', at offset 1.
class TestModelTextControl : public QObject
{
    Q_OBJECT

private slots:
    void characterDue_data();
    void characterDue();
    // lWin2000 is a global that outlives each control. Qt Test calls cleanup() after every test
    // function and data row, so a test that sets it does not affect the next.
    void cleanup() { lWin2000 = false; }
    void highlightFollowsThePosition_data();
    void highlightFollowsThePosition();
    void readingTwiceTouchesNothing();
    void formattingTheMarkedSelection();
    void newRunClearsColourButKeepsItalic();
    void lineEndsShiftTheView();
    void pacing();
    void pacingNeedsARate();
    void typedKeysAreDiscarded();
};

void TestModelTextControl::characterDue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("due");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("selection");
    QTest::newRow("empty text") << "" << 1 << 0 << 0 << true << 0;
    QTest::newRow("position 0") << "abc" << 0 << 0 << int('a') << false << 0;
    // Nothing precedes position 1, so the character before is the first one itself; position 0
    // gives the same, but with no character due.
    QTest::newRow("position 1") << "abc" << 1 << int('a') << int('a') << false << 0;
    QTest::newRow("middle") << "abc" << 2 << int('b') << int('a') << false << 1;
    // The end is reported while the last character is still due, not once it has been passed.
    QTest::newRow("last") << "abc" << 3 << int('c') << int('b') << true << 2;
    // Past the end both characters are 0 and the selection rests after the last character, at
    // offset 3.
    QTest::newRow("beyond the text") << "abc" << 9 << 0 << 0 << true << 3;
    QTest::newRow("Ñ in Windows-1252") << "Ñx" << 1 << 209 << 209 << false << 0;
    // Character codes are those of Windows-1252, not Unicode: the euro sign gives 128, not 0x20AC.
    QTest::newRow("euro sign in Windows-1252") << "€" << 1 << 128 << 128 << true << 0;
}

void TestModelTextControl::characterDue()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    txtMecanografia control;
    control.setText(text);
    control.setSeguent_Posicio(position);
    // This call comes first because reading the character due is what moves the highlight, and the
    // selection is compared last.
    QTEST(control.Seguent_lletra(), "due");
    QTEST(control.Anterior_lletra(), "before");
    QTEST(control.Final_Text(), "atEnd");
    QTEST(selectionStart(control), "selection");
}

void TestModelTextControl::highlightFollowsThePosition_data()
{
    QTest::addColumn<bool>("mark");
    QTest::newRow("one Enter per line end: bold and underlined") << true;
    QTest::newRow("otherwise the selection only") << false;
}

void TestModelTextControl::highlightFollowsThePosition()
{
    QFETCH(bool, mark);
    lWin2000 = mark;
    txtMecanografia control;
    control.setText("abcd");
    control.setSeguent_Posicio(1);
    // The highlight is drawn by the view: moving it edits no document.
    const int revision = control.txtTexte->document()->revision();
    control.Seguent_lletra();
    QCOMPARE(marked(control, 0), mark);
    QCOMPARE(control.Bold(), mark);
    QCOMPARE(control.Underline(), mark);
    // The highlight moves in two steps: the position is stored here, and the selection and mark
    // follow at the next Seguent_lletra().
    control.setSeguent_Posicio(2);
    QCOMPARE(selectionStart(control), 0);  // setting the position alone does not move it
    QCOMPARE(control.Seguent_lletra(), int('b'));
    QCOMPARE(selectionStart(control), 1);
    QCOMPARE(control.txtTexte->textCursor().selectedText(), QString("b"));
    QVERIFY(!marked(control, 0));
    QCOMPARE(marked(control, 1), mark);
    QVERIFY(!marked(control, 2));
    QCOMPARE(control.txtTexte->document()->revision(), revision);
}

void TestModelTextControl::readingTwiceTouchesNothing()
{
    lWin2000 = true;
    txtMecanografia control;
    control.setText("abcd");
    control.setSeguent_Posicio(1);
    control.Seguent_lletra();
    const int revision = control.txtTexte->document()->revision();
    // The document's format list is compared as well as its revision, so a second read at the same
    // position may neither edit the text nor register another format.
    const int formats = control.txtTexte->document()->allFormats().size();
    control.Seguent_lletra();
    QCOMPARE(control.txtTexte->document()->revision(), revision);
    QCOMPARE(control.txtTexte->document()->allFormats().size(), formats);
}

// The selection's bold and underline are what it shows, mark included; a screen that changes
// one keeps the other, and the next highlight takes both from the character it leaves.
void TestModelTextControl::formattingTheMarkedSelection()
{
    lWin2000 = true;
    txtMecanografia control;
    control.setText("abcd");
    control.setSeguent_Posicio(1);
    control.Seguent_lletra();
    // Changing the bold of the marked character must leave its underline, so from here the two no
    // longer go together.
    control.setBold(false);
    QVERIFY(!control.Bold());
    QVERIFY(control.Underline());
    QVERIFY(formatAt(control, 0).fontWeight() < QFont::Bold);
    QVERIFY(formatAt(control, 0).fontUnderline());
    control.setSeguent_Posicio(2);
    control.Seguent_lletra();
    QVERIFY(!marked(control, 0));
    // marked() is already false once the bold is gone, so the underline left by setBold(false) is
    // checked by itself.
    QVERIFY(!formatAt(control, 0).fontUnderline());
    QVERIFY(marked(control, 1));
    QVERIFY(control.Bold());
}

void TestModelTextControl::newRunClearsColourButKeepsItalic()
{
    txtMecanografia control;
    control.setText("abcd");
    // Position 3 selects 'c', so the formats set below land on offset 2, the offset read back
    // after the reset.
    control.setSeguent_Posicio(3);
    control.Seguent_lletra();
    control.setItalica(true);
    control.setTachada(true);
    control.setBold(true);
    QVERIFY(control.Italica());
    QVERIFY(control.Bold());

    // Going back to position 1 starts a new run: bold, underline and colour are cleared, italic
    // and strike-out stay. Unlike a move to another position, it also brings the selection back to
    // the start without a call to Seguent_lletra().
    control.setSeguent_Posicio(1);
    const QTextCharFormat f = formatAt(control, 2);
    QVERIFY(f.fontItalic());
    QVERIFY(f.fontStrikeOut());
    QVERIFY(f.fontWeight() < QFont::Bold);
    QVERIFY(!f.fontUnderline());
    QCOMPARE(f.foreground().color(), QColor(Qt::black));
    QCOMPARE(selectionStart(control), 0);
}

void TestModelTextControl::lineEndsShiftTheView()
{
    txtMecanografia control;
    control.setText("ab\r\ncd");
    QCOMPARE(control.txtTexte->document()->blockCount(), 2);
    // The text counts CR and LF as two positions, while the document holds one block separator:
    // 'c' is position 5 in the text but offset 3 in the document.
    control.setSeguent_Posicio(3);
    QCOMPARE(control.Seguent_lletra(), 13);
    control.setSeguent_Posicio(4);
    QCOMPARE(control.Seguent_lletra(), 10);
    // setnRetardo(1) takes up that difference of one. Without it, position 5 would map to offset
    // 4, which is 'd'. It is set before the position is read.
    control.setnRetardo(1);
    control.setSeguent_Posicio(5);
    QCOMPARE(control.Seguent_lletra(), int('c'));
    QCOMPARE(control.txtTexte->textCursor().selectedText(), QString("c"));
    QCOMPARE(control.Anterior_lletra(), 10);
    // The end is judged on the text with both line-end characters, so 'd' at position 6 is the
    // last.
    control.setSeguent_Posicio(6);
    QVERIFY(control.Final_Text());
}

void TestModelTextControl::pacing()
{
    txtMecanografia control;
    control.setText(QString(300, QLatin1Char('a')));
    control.setSeguent_Posicio(1);
    control.Seguent_lletra();
    // The rate must be set before the pacing is switched, since setMetronomo() does nothing while
    // it is 0.
    control.Velocitat_Texte = 600;
    control.setMetronomo(true);
    QVERIFY(control.IntMetronomo->isActive());
    QCOMPARE(control.IntMetronomo->interval(), 500);

    // The tick is called directly. No event loop runs in between, so the timer cannot add ticks of
    // its own and each call advances the pacing by exactly one character.
    control.IntMetronomo_Timer();
    // The typing highlight is at offset 0, so the first tick colours offset 1 and the second
    // offset 2, giving offset 1 its black back.
    QCOMPARE(formatAt(control, 1).foreground().color(), QColor(0, 128, 255));
    QVERIFY(formatAt(control, 1).fontUnderline());
    QCOMPARE(selectionStart(control), 0);  // the typing highlight stays
    const int revision = control.txtTexte->document()->revision();
    control.IntMetronomo_Timer();
    QCOMPARE(formatAt(control, 2).foreground().color(), QColor(0, 128, 255));
    QCOMPARE(formatAt(control, 1).foreground().color(), QColor(Qt::black));
    // The second tick moves the colour without editing the document, as the typing highlight does.
    QCOMPARE(control.txtTexte->document()->revision(), revision);

    control.setMetronomo(false);
    QVERIFY(!control.IntMetronomo->isActive());
}

void TestModelTextControl::pacingNeedsARate()
{
    txtMecanografia control;
    control.setText("abc");
    control.Velocitat_Texte = 3;
    control.setMetronomo(true);
    QVERIFY(control.IntMetronomo->isActive());
    // Changing the rate does not itself stop a running timer.
    control.Velocitat_Texte = 0;
    control.setMetronomo(false);  // ignored while the rate is 0
    QVERIFY(control.IntMetronomo->isActive());
}

void TestModelTextControl::typedKeysAreDiscarded()
{
    txtMecanografia control;
    control.setText("abc");
    control.show();
    // The keys go straight to the inner view, not the control. Backspace is tried too, since it
    // would delete rather than insert, and both the view's text and the control's own Text() must
    // stay as set.
    QTest::keyClicks(control.txtTexte, "xyz");
    QTest::keyClick(control.txtTexte, Qt::Key_Backspace);
    QCOMPARE(control.txtTexte->toPlainText(), QString("abc"));
    QCOMPARE(control.Text(), QString("abc"));
}

QTEST_MAIN(TestModelTextControl)
#include "test_model_text_control.moc"
