#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLineEdit;

// Entry field of the maintenance screens: a one-line text box where Enter moves on to the next
// field, that can be limited to digits, and that turns pale yellow when disabled. It is not
// bound to a recordset: hosts copy values in and out through `Text`.
class TxtBoxDB : public QWidget
{
    Q_OBJECT

public:
    explicit TxtBoxDB(QWidget* parent = nullptr);

    // True when the text is empty or only blanks.
    bool IsEmpty() const;

    // Look values kept for the host; the visible box keeps its own look.
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& colour) { m_backColor = colour; }
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& colour) { m_foreColor = colour; }
    QFont Font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style) { m_backStyle = style; }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style) { m_borderStyle = style; }
    int Appearance() const { return 1; }
    bool multiline() const { return false; }

    // The last value a host gave (False on a new field, which is still usable until then).
    // Setting it enables or disables typing and gives the box its white or pale yellow
    // background. Deliberately hides QWidget::setEnabled: hosts call it on the field itself.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    QString Text() const;
    void setText(const QString& text);

    // Digits-only mode: digits, Backspace and the movement keys get through, nothing else.
    void setNumeros(bool digitsOnly);
    bool Numeros() const { return m_digitsOnly; }

    // 0 means no limit.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    QLineEdit* const Text1;

    static const QColor DisabledBackground;

signals:
    // A character typed in the box, as its Windows-1252 code (8 Backspace, 13 Enter). A
    // handler may change the code or set it to 0 to drop the key; connect directly.
    void KeyPress(int* KeyAscii);
    // Focus entered or left the field.
    void GotFocus();
    void LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterKey(class QKeyEvent* event);

    QColor m_backColor{0, 0, 0};
    QColor m_foreColor{0, 0, 0};
    QFont m_font;
    int m_backStyle = 0;
    int m_borderStyle = 0;
    bool m_enabled = false;
    bool m_digitsOnly = false;
    int m_maxLength = 0;
};
