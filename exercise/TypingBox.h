#pragma once

#include "exercise/LineCacheTextEdit.h"

#include <QColor>

class QMimeData;

// The box the student types into. It turns key events and input-method commits (dead keys,
// compose, IBus) into Windows-1252 character codes and hands them to its screen, key-down
// first, then one key press per character. The box never inserts text by itself: it applies
// the character its screen leaves in KeyAscii (0 = nothing, 8 deletes the character before
// the caret, 13 and 10 start a new line), in the current selection colour. Paste and drop
// are refused.
//
// Connect the signals directly (not queued): the screen answers through the references.
class TypingBox : public LineCacheTextEdit
{
    Q_OBJECT

public:
    explicit TypingBox(QWidget* parent = nullptr);

    // The classic selection members the typing screens use.
    int SelStart() const;
    void setSelStart(int value);
    int SelLength() const;
    void setSelLength(int value);
    QColor SelColor() const { return m_selColour; }
    // The colour of the selection and of the characters typed from now on.
    void setSelColor(const QColor& colour);
    QString Text() const { return toPlainText(); }
    // The character of the key being delivered (valid while KeyPress is handled; null for a
    // control key).
    QChar typedCharacter() const { return m_typed; }
    // Delete removes the character after the caret, as an edit that delivers no character.
    // Off unless a screen turns it on: the typing screens keep it inert.
    void setDeleteKeyEnabled(bool on) { m_deleteKey = on; }

signals:
    // A key went down: its virtual-key number (set 0 to cancel its own action, such as moving
    // the caret) and shift state (1 Shift, 2 Ctrl, 4 Alt).
    void KeyDown(int& KeyCode, int Shift);
    // A character arrived (see KeyEventCodes.h); set KeyAscii to 0 to insert nothing.
    void KeyPress(int& KeyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The line view paints no placeholder: an empty box shows its hint here.
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void deliver(int code, QChar typed);
    void apply(int code, QChar typed);

    QColor m_selColour = Qt::black;
    bool m_deleteKey = false;
    QChar m_typed;
};
