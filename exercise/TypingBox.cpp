/*
 * Turns each key or input-method event into character codes and passes them one by one through
 * deliver(), which lets the screen change the code before apply() edits the document. The screen's
 * answer comes back through the signal's int reference, so its handler must finish before emit
 * returns. Keys that give no character take a separate path in keyPressEvent: they move the caret
 * or delete, and emit no KeyPress.
 */
#include "exercise/TypingBox.h"

#include "core/LockKeys.h"
#include "exercise/KeyEventCodes.h"
#include "keyboard/Cp1252.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextCursor>

TypingBox::TypingBox(QWidget* parent) : LineCacheTextEdit(parent)
{
    setAcceptDrops(false);
    setTabChangesFocus(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    document()->setUndoRedoEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

void TypingBox::keyPressEvent(QKeyEvent* event)
{
    LockKeys::instance().observeKey(*event);
    event->accept();

    int keyCode = virtualKeyCode(event->key());
    if (keyCode != 0)
        emit KeyDown(keyCode, shiftState(event->modifiers()));
    // Also true for a key without a virtual-key number. It holds back only caret moves and Delete;
    // a key with character codes still delivers them.
    const bool cancelled = keyCode == 0;

    const QList<int> codes = characterCodes(event->key(), event->modifiers(), event->text());
    if (!codes.isEmpty()) {
        const QList<QChar> chars = typedCharacters(event->text());
        // Characters are paired with codes only when the counts match: two codes for one character
        // both go out with a null character.
        for (qsizetype i = 0; i < codes.size(); ++i)
            deliver(codes[i], i < chars.size() && chars.size() == codes.size() ? chars[i] : QChar());
        return;
    }
    // Keys without a character only move the caret (or delete, where allowed), unless the
    // screen cancelled them.
    if (cancelled || event->modifiers() != Qt::NoModifier)
        return;
    if (movesCaret(event->key())) {
        QPlainTextEdit::keyPressEvent(event);
    } else if (event->key() == Qt::Key_Delete && m_deleteKey) {
        QTextCursor cursor = textCursor();
        cursor.deleteChar();
        setTextCursor(cursor);
    }
}

void TypingBox::paintEvent(QPaintEvent* event)
{
    LineCacheTextEdit::paintEvent(event);
    if (placeholderText().isEmpty() || !document()->isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().placeholderText().color());
    painter.setFont(font());
    const int margin = int(document()->documentMargin());
    painter.drawText(QRectF(viewport()->rect()).adjusted(margin, margin, -margin, 0),
                     Qt::AlignLeft | Qt::AlignTop, placeholderText());
}

void TypingBox::inputMethodEvent(QInputMethodEvent* event)
{
    // The pre-edit text (a pending dead key) is not typing yet; only the commit counts.
    const QString committed = event->commitString();
    const QList<int> codes = committedCodes(committed);
    const QList<QChar> chars = typedCharacters(committed);
    for (qsizetype i = 0; i < codes.size(); ++i)
        deliver(codes[i], i < chars.size() ? chars[i] : QChar());
    event->accept();
}

void TypingBox::deliver(int code, QChar typed)
{
    int keyAscii = code;
    // typedCharacter() answers only during the emit, so it is cleared straight after.
    m_typed = typed;
    emit KeyPress(keyAscii);
    m_typed = QChar();
    // A code the screen changed drops the typed character, so the new code alone decides: 97
    // changed to 65 inserts "A", not "a".
    apply(keyAscii, keyAscii == code ? typed : QChar());
}

void TypingBox::apply(int code, QChar typed)
{
    if (code == 0)
        return;
    QTextCursor cursor = textCursor();
    if (code == 8) {
        // With a selection, this removes the selected text instead of one character.
        cursor.deletePreviousChar();
    } else if (code == 13 || code == 10) {
        cursor.insertBlock();
    } else if (code >= 0 && code < 32 && code != 9) {
        // Other control characters (Ctrl+letter) show nothing; Ctrl+V does not paste.
        return;
    } else {
        // nonTypingCharacter stands for no code page character, so the typed one goes in as it is;
        // without one, nothing is inserted.
        QChar c = code == nonTypingCharacter ? typed : cp1252Char(code);
        if (c.isNull() && code != nonTypingCharacter)
            c = typed;
        if (c.isNull())
            return;
        QTextCharFormat format = cursor.charFormat();
        format.setForeground(m_selColour);
        cursor.insertText(QString(c), format);
    }
    // The box's own caret moved with the edit; the view follows it without the caret being
    // set again (which measures the old and new caret and selection once more).
    if (textCursor() == cursor)
        ensureCursorVisible();
    else
        setTextCursor(cursor);
}

int TypingBox::SelStart() const
{
    return textCursor().selectionStart();
}

void TypingBox::setSelStart(int value)
{
    QTextCursor cursor = textCursor();
    // characterCount() includes the final paragraph separator: "abc" counts 4, so the last caret
    // position is 3.
    const int last = qMax(0, document()->characterCount() - 1);
    cursor.setPosition(qBound(0, value, last));
    setTextCursor(cursor);
}

int TypingBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TypingBox::setSelLength(int value)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int last = qMax(0, document()->characterCount() - 1);
    // Dropping the old selection first puts the anchor at its start. With start 2, value 5 and
    // four characters, the end is held at 4.
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + value, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TypingBox::setSelColor(const QColor& colour)
{
    m_selColour = colour;
    QTextCursor cursor = textCursor();
    // Without a selection, only characters typed later take the colour.
    if (cursor.hasSelection()) {
        QTextCharFormat format;
        format.setForeground(colour);
        cursor.mergeCharFormat(format);
    }
}

bool TypingBox::canInsertFromMimeData(const QMimeData*) const
{
    return false;
}

void TypingBox::insertFromMimeData(const QMimeData*)
{
}
