#include "maintenance/LetterIndexLimit.h"

namespace LetterIndexLimit {

namespace {

// Spanish, Catalan, English.
const char* const lessonTexts[3] = {
    "El número de lección no puede ser mayor que 99.",
    "El número de lliçó no pot ser més gran que 99.",
    "The lesson number cannot be greater than 99.",
};
const char* const exerciseTexts[3] = {
    "El número de ejercicio no puede ser mayor que 99.",
    "El número d'exercici no pot ser més gran que 99.",
    "The exercise number cannot be greater than 99.",
};

} // namespace

QString refusal(What what, int language)
{
    const int column = language >= 0 && language <= 2 ? language : 0;
    return QString::fromUtf8(what == What::Lesson ? lessonTexts[column] : exerciseTexts[column]);
}

} // namespace LetterIndexLimit
