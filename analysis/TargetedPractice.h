#pragma once

#include "core/Collections.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Cliente;
class Errors_Puls;

// The rules of the targeted practice: the user's weak characters, the character set his
// choices make, the exercises that hold those characters most often, and their grouping by
// course type. No widget here; the two practice screens drive these.

struct WeakCharacter
{
    QString letra;        // as stored (first met): what the exercises are looked up by
    int total = 0;
    double share = 0.0;   // percent of all the user's errors
    bool ticked = false;  // ticked by the start: the worst ones, down to half of all errors
    QString shown;        // as every letter screen shows it (core/LetterDisplay.h)
};

// The user's characters with errors (space halves left out), most errors first, equal totals
// in the letter order of the user's language; characters shown alike (letter case, line ends)
// are one.
QList<WeakCharacter> readWeakCharacters(Cliente& cliente, int alumno);
// Shares and start ticks of a list in that order.
void shareAndTick(QList<WeakCharacter>& characters);

// What the user ticked. Hands 1 left, 2 right; fingers 1 little to 4 index; rows 1 number row
// to 4 bottom row (index 0 unused).
struct PracticeChoice
{
    std::array<bool, 3> hands{};
    std::array<bool, 5> fingers{};
    std::array<bool, 5> rows{};
    QStringList tickedLetters;   // in list order
};

// The ordered character set: the ticked fingers' characters of the ticked hands, less the
// unticked rows, then the ticked letters. The order breaks ties between exercises.
QStringList practiceCharacters(const Errors_Puls& model, const PracticeChoice& choice);

// Ranks the exercises holding characters of the set: rows 1..n of (exercise key, total
// occurrences), best first, equal totals in the order first met. `progress` hears (done, all)
// after each character. False, with `ranked` untouched, when no exercise holds any.
bool Obtenir_Exercicis(Cliente& cliente, const QStringList& characters, NumberTable& ranked,
                       const std::function<void(int, int)>& progress = {});

// Course, lesson and exercise of a letter-index key.
struct ExerciseKey
{
    int course = 0;
    int lesson = 0;
    int exercise = 0;
};
ExerciseKey decodeExerciseKey(int key);

// The picked exercises per course type (1 learning, 2 alphanumeric, 3 speed, 4 dictations):
// at most `perGroup` exercises per group, the best first; a lesson stands where its best
// exercise ranks, its exercises follow in rank order.
struct PickedLesson
{
    int course = 0;
    int lesson = 0;
    QList<int> exercises;   // keys
};
struct PickedGroup
{
    int type = 0;
    QList<PickedLesson> lessons;
};
// `typeOf` gives a course's type; exercises of a type outside 1 to 4 are skipped.
std::array<PickedGroup, 4> groupPickedExercises(const NumberTable& ranked, int perGroup,
                                                const std::function<int(int)>& typeOf);
