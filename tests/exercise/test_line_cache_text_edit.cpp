// The line-cached view paints what a plain text edit paints, after every kind of change a
// typing screen makes: typed characters in colour, line ends, deletions across a line end,
// a moving selection with bold and underline (drawn by the view as a mark, where the plain
// edit has them in its document), scrolling, and a new text. Shown, the view
// repaints only what changed: what it leaves on the screen after each change must be what a
// full repaint shows.
#include "exercise/LineCacheTextEdit.h"

#include <QFont>
#include <QImage>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

namespace {

QString longText(bool combining = true)
{
    QString text;
    for (int line = 0; line < 40; ++line)
        text += QStringLiteral("línea %1 del ejercicio, con Ñandú y más texto\r\n").arg(line);
    // Lines whose characters do not each keep their own place: a tab, a combining accent (which
    // also needs the text shaped).
    text.insert(text.indexOf(QStringLiteral("línea 2 ")) + 9, QLatin1Char('\t'));
    if (combining)
        text.insert(text.indexOf(QStringLiteral("línea 3 ")) + 10, QChar(0x0301));
    return text;
}

bool shaped(const QPlainTextEdit& edit)
{
    return !(edit.document()->defaultFont().styleStrategy() & QFont::PreferNoShaping);
}

// The same widget set-up and the same change on both views.
struct Pair
{
    QPlainTextEdit plain;
    LineCacheTextEdit cached;

    explicit Pair(const QString& family = QStringLiteral("Courier New"))
    {
        for (QPlainTextEdit* edit : {&plain, static_cast<QPlainTextEdit*>(&cached)}) {
            QFont font(family);
            font.setStyleHint(QFont::Monospace);
            font.setPointSize(9);
            edit->setFont(font);
            edit->resize(400, 160);
            edit->document()->setUndoRedoEnabled(false);
        }
    }

    void apply(const std::function<void(QPlainTextEdit&)>& change)
    {
        change(plain);
        change(cached);
    }

    // Both grabbed after the change; a stale painted line shows as a difference.
    bool same()
    {
        const QImage a = plain.grab().toImage();
        const QImage b = cached.grab().toImage();
        return a == b;
    }
};

int marksPutInTheDocument = 0;

// Selects a character, in bold and underlined when marked, as the model text highlights the
// next one: a plain text edit takes the bold and underline into its document, the line-cached
// view draws them as a mark over its line (unless the mark would move its lines).
void select(QPlainTextEdit& edit, int start, int length, bool mark)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(mark ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(mark);
    auto* view = qobject_cast<LineCacheTextEdit*>(&edit);
    if (!view || !view->setMarks(mark ? QList<QTextLayout::FormatRange>{{start, length, format}}
                                      : QList<QTextLayout::FormatRange>{})) {
        cursor.mergeCharFormat(format);
        marksPutInTheDocument += view ? 1 : 0;
    }
    edit.setTextCursor(cursor);
}

// What the shown view left on the screen equals a full repaint of it.
bool screenIsCurrent(QWidget& view)
{
    QApplication::processEvents();
    const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
    return shown == view.grab().toImage();
}

void typeAtEnd(QPlainTextEdit& edit, QChar c)
{
    QTextCursor cursor = edit.textCursor();
    cursor.movePosition(QTextCursor::End);
    if (c == QLatin1Char('\r'))
        cursor.insertBlock();
    else
        cursor.insertText(QString(c));
    edit.setTextCursor(cursor);
}

} // namespace

class TestLineCacheTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void modelTextHighlightAcrossLineEndsAndScrolling_data() { fonts(); }
    void modelTextHighlightAcrossLineEndsAndScrolling();
    void typedTextWithLineEndsAndDeletions_data() { fonts(); }
    void typedTextWithLineEndsAndDeletions();
    void highlightLeavesARecolouredLine();
    void aLineThatWrapsMovesTheLinesBelow_data();
    void aLineThatWrapsMovesTheLinesBelow();
    void newTextAndResize();
    void aMarkThatWouldMoveTheLinesIsRefused();
    void shownViewsRepaintWhatChanged();

private:
    // A bold character is as wide as a plain one in the exercises' fixed-pitch font, not in a
    // proportional one (whose pairs such as "AV" are also kerned).
    // Text of the Windows-1252 characters is laid out unshaped in a fixed-pitch font, and
    // shaped again once it holds a character that needs it.
    static void fonts()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("combining");
        QTest::newRow("fixed pitch") << QStringLiteral("Courier New") << false;
        QTest::newRow("fixed pitch, a combining accent") << QStringLiteral("Courier New") << true;
        QTest::newRow("proportional") << QStringLiteral("Liberation Sans") << true;
    }
};

void TestLineCacheTextEdit::modelTextHighlightAcrossLineEndsAndScrolling()
{
    QFETCH(QString, family);
    QFETCH(bool, combining);
    Pair views(family);
    views.apply([&](QPlainTextEdit& e) {
        e.setReadOnly(true);
        e.setTextInteractionFlags(Qt::NoTextInteraction);
        e.setPlainText(longText(combining));
    });
    QCOMPARE(shaped(views.cached), combining || family != QStringLiteral("Courier New"));
    QVERIFY(views.same());
    const int characters = views.plain.document()->characterCount() - 1;
    int previous = -1;
    // Every character of the first lines, then big steps through the rest of the text.
    for (int at = 0; at < characters; at += at < 150 ? 1 : 37) {
        views.apply([&](QPlainTextEdit& e) {
            if (previous >= 0)
                select(e, previous, 1, false);
            select(e, at, 1, true);
        });
        previous = at;
        QVERIFY2(views.same(), qPrintable(QStringLiteral("highlight at %1").arg(at)));
    }
    // Lines wide enough for a bold character: every mark was drawn by the view.
    QCOMPARE(marksPutInTheDocument, 0);
}

void TestLineCacheTextEdit::typedTextWithLineEndsAndDeletions()
{
    QFETCH(QString, family);
    Pair views(family);
    views.plain.setFocus();
    const QString typed = QStringLiteral("asdf ñlkj\rqwer\r\r€ uiop AVATAR Tod\tzxcv bnm\r");
    int step = 0;
    for (int round = 0; round < 4; ++round) {
        for (QChar c : typed) {
            views.apply([&](QPlainTextEdit& e) {
                QTextCursor cursor = e.textCursor();
                cursor.movePosition(QTextCursor::End);
                if (c == QLatin1Char('\r')) {
                    cursor.insertBlock();
                } else {
                    QTextCharFormat format = cursor.charFormat();
                    format.setForeground(step % 7 == 3 ? QColor(255, 0, 0) : QColor(Qt::black));
                    cursor.insertText(QString(c), format);
                }
                e.setTextCursor(cursor);
            });
            ++step;
            QVERIFY2(views.same(), qPrintable(QStringLiteral("typed %1").arg(step)));
        }
        // Backspace across the last line end, then type on.
        views.apply([](QPlainTextEdit& e) {
            QTextCursor cursor = e.textCursor();
            cursor.deletePreviousChar();
            cursor.deletePreviousChar();
            e.setTextCursor(cursor);
        });
        QVERIFY2(views.same(), "after deleting across a line end");
    }
    // A combining accent and a soft hyphen need shaping: the whole text is laid out with it.
    const bool fixedPitch = family == QStringLiteral("Courier New");
    QCOMPARE(shaped(views.cached), !fixedPitch);
    for (const QString& typed : {QStringLiteral("e\u0301"), QStringLiteral("ab\u00ADcd")}) {
        views.apply([&](QPlainTextEdit& e) {
            QTextCursor cursor = e.textCursor();
            cursor.insertText(typed);
            e.setTextCursor(cursor);
        });
        QVERIFY2(views.same(), qPrintable(typed));
        QVERIFY(shaped(views.cached));
    }
    // Disabled, as a typing box between runs.
    views.apply([](QPlainTextEdit& e) { e.setEnabled(false); });
    QVERIFY(views.same());
}

// A line shows again what it showed before the highlight came only if nothing else on it
// changed meanwhile (here a character turned blue, as the pacing highlight colours them).
void TestLineCacheTextEdit::highlightLeavesARecolouredLine()
{
    Pair views;
    views.apply([](QPlainTextEdit& e) {
        e.setReadOnly(true);
        e.setTextInteractionFlags(Qt::NoTextInteraction);
        e.setPlainText(longText(false));
    });
    QVERIFY(views.same());
    const int secondLine = views.plain.document()->findBlockByNumber(1).position();
    const int thirdLine = views.plain.document()->findBlockByNumber(2).position();
    views.apply([&](QPlainTextEdit& e) { select(e, secondLine + 3, 1, true); });
    QVERIFY(views.same());
    views.apply([&](QPlainTextEdit& e) {
        QTextCursor cursor(e.document());
        cursor.setPosition(secondLine + 12);
        cursor.setPosition(secondLine + 14, QTextCursor::KeepAnchor);
        QTextCharFormat blue;
        blue.setForeground(QColor(0, 128, 255));
        cursor.mergeCharFormat(blue);
    });
    QVERIFY(views.same());
    views.apply([&](QPlainTextEdit& e) {
        QTextCursor edit(e.document());
        edit.beginEditBlock();
        select(e, secondLine + 3, 1, false);
        select(e, thirdLine, 1, true);
        edit.endEditBlock();
    });
    QVERIFY(views.same());
}

void TestLineCacheTextEdit::aLineThatWrapsMovesTheLinesBelow_data()
{
    QTest::addColumn<bool>("wraps");
    QTest::newRow("wrapping") << true;
    QTest::newRow("not wrapping") << false;
}

// Typing onto a line until it wraps (or, not wrapping, runs past the view), and deleting back
// until it fits again, moves every line below it, and the caret with them, though no line came
// or went; each line's measure follows, on the screen and in the scroll bars as well.
void TestLineCacheTextEdit::aLineThatWrapsMovesTheLinesBelow()
{
    QFETCH(bool, wraps);
    QApplication::setCursorFlashTime(0);
    Pair views;
    views.apply([&](QPlainTextEdit& e) {
        e.setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        e.resize(200, 80);
        e.setPlainText(QStringLiteral("uno\r\ndos\r\ntres\r\ncuatro\r\ncinco\r\nseis"));
        QTextCursor cursor(e.document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        e.setTextCursor(cursor);
        e.show();
    });
    QVERIFY(QTest::qWaitForWindowExposed(&views.cached));
    QVERIFY(views.same());
    struct Open : QPlainTextEdit
    {
        using QPlainTextEdit::blockBoundingGeometry;
    };
    const auto geometry = [](QPlainTextEdit& e, const QTextBlock& block) {
        return static_cast<Open&>(e).blockBoundingGeometry(block);
    };
    const auto sameMeasures = [&] {
        const QTextDocument* plain = views.plain.document();
        const QTextDocument* cached = views.cached.document();
        return views.cached.cursorRect() == views.plain.cursorRect()
               && geometry(views.cached, cached->firstBlock()) == geometry(views.plain, plain->firstBlock())
               && geometry(views.cached, cached->lastBlock()) == geometry(views.plain, plain->lastBlock())
               && views.cached.verticalScrollBar()->maximum() == views.plain.verticalScrollBar()->maximum()
               && views.cached.horizontalScrollBar()->maximum() == views.plain.horizontalScrollBar()->maximum()
               && screenIsCurrent(views.cached);
    };
    const qreal unwrapped = geometry(views.cached, views.cached.document()->lastBlock()).top();
    for (int typed = 0; typed < 40; ++typed) {
        views.apply([](QPlainTextEdit& e) { e.textCursor().insertText(QStringLiteral("x")); });
        QVERIFY2(sameMeasures(), qPrintable(QStringLiteral("typed %1").arg(typed)));
        QVERIFY2(views.same(), qPrintable(QStringLiteral("typed %1").arg(typed)));
    }
    QCOMPARE(geometry(views.cached, views.cached.document()->lastBlock()).top() > unwrapped, wraps);
    for (int deleted = 0; deleted < 40; ++deleted) {
        views.apply([](QPlainTextEdit& e) { e.textCursor().deletePreviousChar(); });
        QVERIFY2(sameMeasures(), qPrintable(QStringLiteral("deleted %1").arg(deleted)));
        QVERIFY2(views.same(), qPrintable(QStringLiteral("deleted %1").arg(deleted)));
    }
    QCOMPARE(geometry(views.cached, views.cached.document()->lastBlock()).top(), unwrapped);
    // Line ends typed and deleted in the middle and at the very end: the lines after them, and
    // the one that becomes or stops being the last (it holds the margin below the text).
    for (const bool atEnd : {false, true}) {
        for (int step = 0; step < 6; ++step) {
            views.apply([&](QPlainTextEdit& e) {
                QTextCursor cursor = e.textCursor();
                if (atEnd)
                    cursor.movePosition(QTextCursor::End);
                if (step < 3)
                    cursor.insertBlock();
                else
                    cursor.deletePreviousChar();
                e.setTextCursor(cursor);
            });
            QVERIFY2(sameMeasures(), qPrintable(QStringLiteral("line end %1, at the end %2").arg(step).arg(atEnd)));
            QVERIFY(views.same());
        }
    }
}

void TestLineCacheTextEdit::newTextAndResize()
{
    Pair views;
    views.apply([](QPlainTextEdit& e) { e.setPlainText(longText()); });
    QVERIFY(views.same());
    views.apply([](QPlainTextEdit& e) { e.resize(250, 120); });
    QVERIFY(views.same());
    views.apply([](QPlainTextEdit& e) { e.verticalScrollBar()->setValue(25); });
    QVERIFY(views.same());
    QVERIFY(shaped(views.cached));
    views.apply([](QPlainTextEdit& e) { e.setPlainText(QStringLiteral("otro\r\ntexto")); });
    QVERIFY(views.same());
    QVERIFY(!shaped(views.cached));
    views.apply([](QPlainTextEdit& e) { e.document()->setDocumentMargin(10); });
    views.cached.clearLineCache();
    QVERIFY(views.same());
}

// A mark is drawn over a line only where the line keeps its place and breaks: a taller one
// would move the lines below, and is left for the document.
void TestLineCacheTextEdit::aMarkThatWouldMoveTheLinesIsRefused()
{
    LineCacheTextEdit view;
    view.resize(400, 160);
    view.setPlainText(longText(false));
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    const QList<QTextLayout::FormatRange> bold{{3, 1, heavy}};
    QTextCharFormat tall;
    tall.setFontPointSize(30);
    QVERIFY(view.setMarks(bold));
    QVERIFY(!view.setMarks({{5, 1, tall}}));
    QCOMPARE(view.marks(), bold);
    QVERIFY(view.setMarks({}));
    QVERIFY(view.marks().isEmpty());
}

void TestLineCacheTextEdit::shownViewsRepaintWhatChanged()
{
    QApplication::setCursorFlashTime(0);  // the caret does not blink between the two pictures
    LineCacheTextEdit model;
    LineCacheTextEdit box;
    for (LineCacheTextEdit* view : {&model, &box}) {
        view->resize(600, 90);
        view->document()->setUndoRedoEnabled(false);
        view->show();
    }
    model.setReadOnly(true);
    model.setTextInteractionFlags(Qt::NoTextInteraction);
    // One line twice as long as the others comes into view, and goes.
    QString text = longText();
    text.insert(text.indexOf(QStringLiteral("línea 8 ")), QStringLiteral("una línea más larga que las otras, "));
    model.setPlainText(text);
    QVERIFY(screenIsCurrent(model));
    // The box has the focus, so its caret shows (and must not stay behind where it was).
    box.activateWindow();
    box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&box));

    // The highlight walks on and over line ends while the model scrolls line by line, and
    // the box gets each character, Enter at each line end, and scrolls as it grows.
    // The highlight moves in one edit, as the model text moves it: at a line end the change
    // spans two lines. Past the half it moves without the next character marked: the
    // selection alone changes.
    const QString shown = model.toPlainText();
    for (int at = 0; at < 500; ++at) {
        QTextCursor edit(model.document());
        edit.beginEditBlock();
        if (at > 0 && at <= 250)
            select(model, at - 1, 1, false);
        if (at < 250)
            select(model, at, 1, true);
        edit.endEditBlock();
        if (at >= 250) {
            QTextCursor highlight(model.document());
            highlight.setPosition(at);
            highlight.setPosition(at + 1, QTextCursor::KeepAnchor);
            model.setTextCursor(highlight);
        }
        typeAtEnd(box, shown.at(at) == QChar::ParagraphSeparator || shown.at(at) == QLatin1Char('\n')
                           ? QLatin1Char('\r')
                           : shown.at(at));
        QVERIFY2(screenIsCurrent(model), qPrintable(QStringLiteral("model at %1").arg(at)));
        QVERIFY2(screenIsCurrent(box), qPrintable(QStringLiteral("box at %1").arg(at)));
    }
    QVERIFY(model.verticalScrollBar()->value() > 0);
    QVERIFY(box.verticalScrollBar()->value() > 0);
    // The highlight sent back two lines, within the view.
    QTextCursor highlight(model.document()->findBlockByNumber(model.textCursor().block().blockNumber() - 2));
    highlight.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    model.setTextCursor(highlight);
    QVERIFY(screenIsCurrent(model));
}

QTEST_MAIN(TestLineCacheTextEdit)
#include "test_line_cache_text_edit.moc"
