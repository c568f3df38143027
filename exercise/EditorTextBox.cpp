/*
 * Turns key presses and input-method commits into character codes and inserts the characters
 * itself, one at a time. Both event handlers end in deliver, which emits KeyPress with the code by
 * reference, so a directly connected slot can change or clear it before the document is touched.
 * Keys that yield no code reach QTextEdit only when they are Delete or move the caret.
 */
#include "exercise/EditorTextBox.h"

#include "core/LockKeys.h"
#include "exercise/KeyEventCodes.h"
#include "keyboard/Cp1252.h"
#include "widgets/InertTextDocument.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCursor>

EditorTextBox::EditorTextBox(QWidget* parent) : QTextEdit(parent)
{
    // First: the settings below belong to the document.
    setDocument(new InertTextDocument(this));
    setAcceptDrops(false);
    setTabChangesFocus(false);
    setAcceptRichText(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

void EditorTextBox::keyPressEvent(QKeyEvent* event)
{
    LockKeys::instance().observeKey(*event);
    event->accept();
    const QList<int> codes = characterCodes(event->key(), event->modifiers(), event->text());
    if (codes.isEmpty()) {
        // Delete and the moves (Shift to select, Ctrl by words); Alt combinations do nothing.
        const bool editing = event->key() == Qt::Key_Delete || movesCaret(event->key());
        if (editing && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
            QTextEdit::keyPressEvent(event);
        return;
    }
    const QList<QChar> chars = typedCharacters(event->text());
    // Characters are paired with codes only when both lists have the same length; otherwise a null
    // character goes along and deliver has just the code to work from.
    for (qsizetype i = 0; i < codes.size(); ++i)
        deliver(codes[i], i < chars.size() && chars.size() == codes.size() ? chars[i] : QChar());
}

void EditorTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // A pending dead key is not typing yet; only the commit counts.
    const QString committed = event->commitString();
    const QList<int> codes = committedCodes(committed);
    const QList<QChar> chars = typedCharacters(committed);
    for (qsizetype i = 0; i < codes.size(); ++i)
        deliver(codes[i], i < chars.size() ? chars[i] : QChar());
    // The base class is not called, because it would insert the committed text a second time.
    event->accept();
}

void EditorTextBox::deliver(int code, QChar typed)
{
    int keyAscii = code;
    emit KeyPress(keyAscii);
    if (keyAscii == 0)
        return;
    // Once a slot has replaced the code, the typed character no longer matches it and must not
    // serve as the fallback below.
    if (keyAscii != code)
        typed = QChar();
    QTextCursor cursor = textCursor();
    if (keyAscii == 13 || keyAscii == 10) {
        cursor.insertBlock();
    } else if (keyAscii > 0 && keyAscii < 32) {
        return;
    } else {
        QChar c = keyAscii == nonTypingCharacter ? typed : cp1252Char(keyAscii);
        if (c.isNull())
            c = typed;
        if (c.isNull())
            return;
        cursor.insertText(QString(c));
    }
    // textCursor() returned a copy, so it is set back to put the caret after the insertion.
    setTextCursor(cursor);
    ensureCursorVisible();
}

int EditorTextBox::SelStart() const
{
    return textCursor().selectionStart();
}

int EditorTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void EditorTextBox::setSelection(int start, int length)
{
    QTextCursor cursor = textCursor();
    // characterCount() includes the final paragraph separator, so the last caret position is one
    // less. For "abc" the count is 4 and last is 3; start 2 with length 5 then selects from 2 to
    // 3. A negative length selects nothing.
    const int last = qMax(0, document()->characterCount() - 1);
    const int from = qBound(0, start, last);
    cursor.setPosition(from);
    cursor.setPosition(qBound(from, from + length, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool EditorTextBox::canInsertFromMimeData(const QMimeData*) const
{
    return false;
}

void EditorTextBox::insertFromMimeData(const QMimeData*)
{
}
