#include "exercise/KeystrokeScorer.h"

#include "core/KeyHandling.h"
#include "exercise/Errors_Puls.h"
#include "exercise/ModelText.h"
#include "keyboard/Cp1252.h"

namespace {

constexpr int lineFeed = 10;
constexpr int enter = 13;
constexpr int blank = 32;

QString charOf(int code)
{
    const QChar c = cp1252Char(code);
    return code == 0 || c.isNull() ? QString() : QString(c);
}

bool sameLetterIgnoringCase(int typed, int expected)
{
    if (typed == expected)
        return true;
    const QString a = charOf(typed);
    const QString b = charOf(expected);
    return !a.isEmpty() && upperEachCharacter(a) == upperEachCharacter(b);
}

} // namespace

KeystrokeScorer::KeystrokeScorer(ModelText& model) : m_model(model) {}

void KeystrokeScorer::start(Errors_Puls* errors)
{
    m_errorModel = errors;
    m_keystrokes = 0;
    m_errors = 0;
}

bool KeystrokeScorer::isTypingKey(int k)
{
    // Every printable character types, capitals such as "Ñ" and "Ç" included; 31 is kept
    // from the classic rule, 127 (Delete) is no character.
    return k == enter || (k >= 31 && k <= 255 && k != 127);
}

KeystrokeResult KeystrokeScorer::press(int k)
{
    KeystrokeResult r;
    const int e = m_model.expected();
    r.expected = e;

    const int lineEnd = m_options.win2000 ? Codi_Intro(m_options.winXP) : lineFeed;
    // A text saved by the exercise editor ends its lines with a line feed alone: that line
    // feed is the whole line end, typed as the carriage return of a CR LF would be.
    const bool loneLineFeed = e == lineFeed && m_model.previous() != enter;
    bool lineSpacingTookIt = false;
    if (m_options.interlinado && (k == blank || k == enter)
        && (e == lineEnd || (m_options.win2000 && loneLineFeed))) {
        k = enter;
        lineSpacingTookIt = true;
        r.clearsDisplay = m_options.alphanumeric;
    }

    r.typingKey = isTypingKey(k) || (m_options.alphanumeric && k == lineFeed);
    if (!r.typingKey)
        r.correct = false;
    else if (e == lineFeed)
        r.correct = k == enter;
    else if (m_options.alphanumeric && e == blank) {
        r.correct = k == blank || k == enter;
        if (m_options.win2000)
            k = blank;
    } else if (m_options.ignoreCase)
        r.correct = sameLetterIgnoringCase(k, e);
    else
        r.correct = k == e;

    if (m_options.alphanumeric && !m_options.win2000 && k == enter && !lineSpacingTookIt) {
        // Enter separates figures like a blank.
        k = blank;
        r.clearsDisplay = true;
    }

    r.keystrokes = 1;
    if (r.correct) {
        if (Tecla_Accent(k))
            ++r.keystrokes;
        if (Tecla_Majuscula(k))
            ++r.keystrokes;
    }
    m_keystrokes += r.keystrokes;

    if (!r.correct) {
        ++m_errors;
        // Past the end of the text no character was due, so no key takes the error.
        if (m_errorModel && e != 0) {
            if (e == blank)
                m_errorModel->inc_error(QStringLiteral(" "), charOf(m_model.previous()));
            else
                m_errorModel->inc_error(charOf(e), QString());
        }
        const bool heldBack = m_options.bloqueo
                              || (e == lineFeed && !m_options.interlinado);
        if (heldBack) {
            k = 0;
            m_model.setPosition(m_model.position() - 1);
        }
    }
    r.typed = k;
    if (r.correct && m_options.alphanumeric)
        r.displayed = k;

    r.finished = m_model.atEnd();

    m_model.setPosition(m_model.position() + 1);
    // The line feed of a CR LF is stepped over; a line feed alone is the line end to type.
    if (m_options.win2000 && m_options.winXP == 0 && m_model.expected() == lineFeed
        && m_model.previous() == enter) {
        m_model.setRetardo(m_model.retardo() + 1);
        m_model.setPosition(m_model.position() + 1);
    }
    return r;
}
