#pragma once

#include <QString>

// The letter index keys an exercise as course x 10000 + lesson x 100 + exercise, so lesson
// and exercise numbers of 100 or more would share keys with other exercises. The content
// screens refuse such numbers.
namespace LetterIndexLimit {

enum class What { Lesson, Exercise };

constexpr int Limit = 100;

inline bool fits(int number)
{
    return number < Limit;
}

// The refusal in the language (0 Spanish, 1 Catalan, 2 English).
QString refusal(What what, int language);

} // namespace LetterIndexLimit
