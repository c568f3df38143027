#include "maintenance/ExerciseRules.h"

#include "maintenance/LetterIndexLimit.h"

#include <QRegularExpression>

namespace ExerciseRules {

namespace {

// Spanish, Catalan, English, in the order of Refusal (None has no text).
const char* const refusalTexts[][3] = {
    {"", "", ""},
    {"Debe elegir el curso del ejercicio.", "Ha de triar el curs de l'exercici.",
     "Choose the course of the exercise."},
    {"Debe elegir la lección del ejercicio.", "Ha de triar la lliçó de l'exercici.",
     "Choose the lesson of the exercise."},
    {"Debe entrar el número del ejercicio.", "Ha d'entrar el número de l'exercici.",
     "Enter the number of the exercise."},
    {"", "", ""},
    {"El texto del ejercicio no puede estar vacío.", "El text de l'exercici no pot estar buit.",
     "The text of the exercise cannot be empty."},
    {"El tiempo debe tener la forma hh:mm:ss.", "El temps ha de tenir la forma hh:mm:ss.",
     "The time must have the form hh:mm:ss."},
    {"La velocidad debe ser un número.", "La velocitat ha de ser un número.",
     "The speed must be a number."},
};

} // namespace

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString cleanModelText(const QString& text)
{
    QString cleaned = trimBlanks(text);
    cleaned.remove(QLatin1Char('\r'));
    while (cleaned.endsWith(QLatin1Char('\n')))
        cleaned.chop(1);
    return cleaned;
}

Refusal check(const Entry& entry)
{
    // What the exercise screens read: an empty time is no limit, an empty speed no pacing.
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,9}:[0-5]\\d:[0-5]\\d)?\\s*$"));
    static const QRegularExpression speed(QStringLiteral("^\\s*(\\d+([.,]\\d+)?)?\\s*$"));
    if (entry.course == 0)
        return Refusal::NoCourse;
    if (entry.lesson == 0)
        return Refusal::NoLesson;
    if (entry.number == 0)
        return Refusal::NoNumber;
    if (entry.adding && !LetterIndexLimit::fits(entry.number))
        return Refusal::NumberTooLarge;
    if (cleanModelText(entry.text).trimmed().isEmpty())
        return Refusal::EmptyText;
    if (!time.match(entry.time).hasMatch())
        return Refusal::BadTime;
    if (!speed.match(entry.speed).hasMatch())
        return Refusal::BadSpeed;
    return Refusal::None;
}

QVariant storedSpeed(const QString& speed)
{
    const QString number = speed.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (number.isEmpty())
        return {};
    return number.toDouble();
}

QString refusalText(Refusal refusal, int language)
{
    const int column = language >= 0 && language <= 2 ? language : 0;
    if (refusal == Refusal::NumberTooLarge)
        return LetterIndexLimit::refusal(LetterIndexLimit::What::Exercise, column);
    return QString::fromUtf8(refusalTexts[static_cast<int>(refusal)][column]);
}

} // namespace ExerciseRules
