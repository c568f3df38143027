#pragma once

#include <QtGlobal>

class ModelText;
class Errors_Puls;

// Options of an exercise screen that change how a key is judged.
struct ScoringOptions
{
    bool bloqueo = false;      // a wrong key is held back: nothing typed, the position stays
    bool interlinado = false;  // a blank or Enter at a line end counts as the line end
    bool win2000 = true;       // one Enter per line end, the line feed after it skipped
    int winXP = 0;             // line-end code flag (0: Enter is 13, 1: 10)
    // Keypad exercises: Ctrl+Enter (line feed) types and is always wrong; at a blank of the
    // model a blank or Enter is right, and under win2000 any typing key types a blank there;
    // without win2000 an Enter the line spacing did not take types a blank.
    bool alphanumeric = false;
    // Letters are compared after Windows-1252 upper-casing (the model text is hidden).
    bool ignoreCase = false;
};

// What one key did.
struct KeystrokeResult
{
    int expected = 0;    // the model character that was due
    int typed = 0;       // the character to put into the typing box; 0 for nothing
    bool typingKey = false;
    bool correct = false;
    int keystrokes = 0;  // keystrokes the key counts for
    bool finished = false; // the key was at the last position of the model text
    // Keypad exercises' calculator display: emptied by this key (before `displayed` is
    // added); the character a correct key adds to it (0 for none).
    bool clearsDisplay = false;
    int displayed = 0;
};

// Judges the keys of a run against the model text: one Windows-1252 character code in, the
// verdict and the new position out. Keeps the run's keystroke and error counts and charges
// every wrong key to the error model. No widget in it: the screens show what it decides.
class KeystrokeScorer
{
public:
    explicit KeystrokeScorer(ModelText& model);

    void setOptions(const ScoringOptions& options) { m_options = options; }
    const ScoringOptions& options() const { return m_options; }

    // A new run: counts to 0 and the error model that takes its errors (may be null).
    void start(Errors_Puls* errors);

    // A key with character code `k`, as the typing box delivers it (13 Enter, 10 Ctrl+Enter,
    // 8 Backspace, 9 Tab, else the typed character's code).
    KeystrokeResult press(int k);

    qint64 keystrokes() const { return m_keystrokes; }
    qint64 errors() const { return m_errors; }

    // A key that counts as typing: Enter or any printable character (control codes from 31).
    static bool isTypingKey(int k);

private:
    ModelText& m_model;
    Errors_Puls* m_errorModel = nullptr;
    ScoringOptions m_options;
    qint64 m_keystrokes = 0;
    qint64 m_errors = 0;
};
