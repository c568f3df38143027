#pragma once

#include <QString>
#include <QVariant>

// What the exercise screen writes and refuses, without widgets.
namespace ExerciseRules {

// The text without blanks at either end (other white space stays).
QString trimBlanks(const QString& text);

// The model text as stored: blanks trimmed at both ends, every carriage return removed, then
// the line feeds at the end removed; line breaks stay a single line feed each.
QString cleanModelText(const QString& text);

// Why a new or edited exercise cannot be saved; None when it can.
enum class Refusal { None, NoCourse, NoLesson, NoNumber, NumberTooLarge, EmptyText, BadTime, BadSpeed };

struct Entry
{
    int course = 0;
    int lesson = 0;
    int number = 0;
    // Only a new exercise is held to the letter index's number limit.
    bool adding = false;
    QString text;   // as typed
    QString time;
    QString speed;
};

// Refuses a time the exercise screens cannot read ("h:mm:ss" with any hour digits, or empty
// for no limit) and a speed that is no number (a decimal point or comma; empty for no pacing).
Refusal check(const Entry& entry);

// The speed as the exercise stores it: a number (a decimal comma read as a point), or null
// for an empty field.
QVariant storedSpeed(const QString& speed);

// The refusal in the language (0 Spanish, 1 Catalan, 2 English); empty for None.
QString refusalText(Refusal refusal, int language);

} // namespace ExerciseRules
