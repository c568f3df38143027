/*
 * Picks the refusal text: lessons have their own, any other value gets the exercise one.
 */
#include "maintenance/LetterIndexLimit.h"

#include "localisation/OwnMessages.h"

namespace LetterIndexLimit {

QString refusal(What what, int language)
{
    return MsgTextIn(language, what == What::Lesson ? Msg::LessonNumberTooLarge : Msg::ExerciseNumberTooLarge);
}

} // namespace LetterIndexLimit
