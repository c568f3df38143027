/*
 * Decides whether an exercise can be saved and turns typed text into the stored form, using only
 * its arguments. A caller runs check() first, shows refusalText() for anything but None, and
 * converts with cleanModelText() and storedSpeed() once the entry has passed.
 */
#include "maintenance/ExerciseRules.h"

#include "localisation/OwnMessages.h"
#include "maintenance/LetterIndexLimit.h"

#include <QRegularExpression>

namespace ExerciseRules {

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // The bound on `last` makes an all-blank text stop at its end and come out empty.
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString cleanModelText(const QString& text)
{
    // Blanks go first and line feeds last, so a blank before a final line feed survives: "abc \n"
    // becomes "abc ".
    QString cleaned = trimBlanks(text);
    cleaned.remove(QLatin1Char('\r'));
    while (cleaned.endsWith(QLatin1Char('\n')))
        cleaned.chop(1);
    return cleaned;
}

// The first failing test decides the answer. "1:30:00" passes as a time; "90:00" and "1:60:00" do
// not.
Refusal check(const Entry& entry)
{
    // What the exercise screens read: an empty time is no limit, an empty speed no pacing.
    static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,9}:[0-5]\\d:[0-5]\\d)?\\s*$"));
    // "120" and "62,5" pass; "-5" and ".5" do not.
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

// Expects text that check() has accepted: "62,5" gives 62.5, while text that is no number would
// give 0.
QVariant storedSpeed(const QString& speed)
{
    const QString number = speed.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (number.isEmpty())
        return {};
    return number.toDouble();
}

QString refusalText(Refusal refusal, int language)
{
    // Without a default branch, compilers can warn when a new refusal has no text.
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NoCourse:
        return MsgTextIn(language, Msg::ExerciseNeedsCourse);
    case Refusal::NoLesson:
        return MsgTextIn(language, Msg::ExerciseNeedsLesson);
    case Refusal::NoNumber:
        return MsgTextIn(language, Msg::ExerciseNeedsNumber);
    case Refusal::NumberTooLarge:
        return LetterIndexLimit::refusal(LetterIndexLimit::What::Exercise, language);
    case Refusal::EmptyText:
        return MsgTextIn(language, Msg::ExerciseTextEmpty);
    case Refusal::BadTime:
        return MsgTextIn(language, Msg::ExerciseTimeNotAClock);
    case Refusal::BadSpeed:
        return MsgTextIn(language, Msg::ExerciseSpeedNotANumber);
    }
    return QString();
}

} // namespace ExerciseRules
