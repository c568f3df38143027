#pragma once

#include <QTextEdit>

class QMimeData;

// The typing area of the text editor: a rich text box that gets its characters as the typing
// box of the exercises does (key events and input-method commits turned into Windows-1252
// codes) and inserts them itself, in the format at the caret. Its screen sees every character
// first through KeyPress and may drop it (KeyAscii = 0). Keys without a character act as in
// any editor: Delete erases, the arrows, Home, End and the page keys move or (with Shift)
// select. Paste, drop and the undo stack are off, so text only grows by counted keystrokes.
//
// Stored texts may come from other machines: the box's document is an InertTextDocument, which
// loads no image or other resource a text names, so an <img> cannot make it read local files.
class EditorTextBox : public QTextEdit
{
    Q_OBJECT

public:
    explicit EditorTextBox(QWidget* parent = nullptr);

    // The classic selection members (selection start counted from 0).
    int SelStart() const;
    int SelLength() const;
    // Selects `length` characters from `start`, both kept inside the text.
    void setSelection(int start, int length);

signals:
    // A character arrived; set KeyAscii to 0 to insert nothing. Connect directly.
    void KeyPress(int& KeyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void deliver(int code, QChar typed);
};
