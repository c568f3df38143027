#pragma once

#include <QString>

#include <vector>

// The model text of a run and the typist's place in it, with no view attached. Positions
// count from 1 in the text string, where a line end is two characters (CR LF); `nRetardo`
// counts the line feeds passed over, which a text view does not show as characters.
// Characters are handled as their Windows-1252 codes (one outside that code page reads "?").
class ModelText
{
public:
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    int length() const { return static_cast<int>(m_codes.size()); }

    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    int retardo() const { return m_retardo; }
    void setRetardo(int retardo) { m_retardo = retardo; }

    // Code at a position counted from 1; 0 outside the text.
    int codeAt(int position) const;
    // Code of the character to type next; 0 outside the text.
    int expected() const { return codeAt(m_position); }
    // Code of the character before the current one; the first character's below position 2;
    // 0 for an empty text.
    int previous() const;
    // The position has reached the last character (or the text is empty).
    bool atEnd() const { return m_position >= length(); }
    // Offset in the view of the character at the current position (0 before the text).
    int viewOffset() const { return m_position < 1 ? 0 : m_position - m_retardo - 1; }

private:
    QString m_text;
    std::vector<int> m_codes;
    int m_position = 0;
    int m_retardo = 0;
};
