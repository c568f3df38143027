/*
 * Chooses practice material from a student's errors. readWeakCharacters ranks the characters,
 * practiceCharacters turns a choice of fingers, hands, rows and letters into a character set,
 * Obtenir_Exercicis totals the hits of each exercise over that set, and groupPickedExercises sorts
 * the ranked keys into four types. The number tables that link the last two steps count rows from
 * 1, with the exercise key in column 1 and its total in column 2.
 */
#include "analysis/TargetedPractice.h"

#include "core/LetterDisplay.h"
#include "core/LetterIndex.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Errors_Puls.h"

#include <QHash>

#include <algorithm>

namespace {

// Finger, hand and row orders of the set: they decide which exercises win a tie.
constexpr int fingerOrder[] = {2, 4, 3, 1};
// The values are used directly as indexes into the choice's arrays.
constexpr int handOrder[] = {2, 1};
constexpr int rowOrder[] = {2, 4, 3, 1};

constexpr double tickedShare = 50.0;

} // namespace

QList<WeakCharacter> readWeakCharacters(Cliente& cliente, int alumno)
{
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT LETRA, SUM(ERRORES) AS TOTAL FROM EJER_LETRAS "
                       "WHERE ALUMNO=? AND LETRA<>'_ESQ' AND LETRA<>'_DRET' GROUP BY LETRA ORDER BY LETRA"),
        {alumno});
    QList<WeakCharacter> characters;
    QHash<QString, qsizetype> byShown;
    while (!rs.Eof()) {
        const QString letra = rs.Fields(QStringLiteral("LETRA")).toString();
        const int total = qRound(rs.Fields(QStringLiteral("TOTAL")).toDouble());
        const QString shown = shownLetter(letra);
        const auto found = byShown.constFind(shown);
        if (found == byShown.constEnd()) {
            byShown.insert(shown, characters.size());
            // The entry keeps the first stored form met as `letra`; later forms with the same
            // shown character only add to its total.
            characters.append({letra, total, 0.0, false, shown});
        } else {
            characters[*found].total += total;
        }
        rs.MoveNext();
    }
    rs.Close();
    const QCollator collator = letterCollator();
    // Highest total first, ties in the letter order of the language. This has to precede
    // shareAndTick, which accumulates the shares in list order.
    std::stable_sort(characters.begin(), characters.end(), [&collator](const WeakCharacter& a, const WeakCharacter& b) {
        if (a.total != b.total)
            return a.total > b.total;
        return collator.compare(a.shown, b.shown) < 0;
    });
    shareAndTick(characters);
    return characters;
}

void shareAndTick(QList<WeakCharacter>& characters)
{
    qint64 total = 0;
    for (const WeakCharacter& c : characters)
        total += c.total;
    double running = 0.0;
    for (WeakCharacter& c : characters) {
        c.share = total > 0 ? static_cast<double>(c.total) * 100.0 / static_cast<double>(total) : 0.0;
        // Tests the sum before this character, so the one that reaches half of the errors is still
        // ticked. Totals of 4, 3 and 3 give shares of 40, 30 and 30: the first two are ticked (0
        // and 40 are below 50), the third is not (70). Without errors nothing is ticked.
        c.ticked = total > 0 && running < tickedShare;
        running += c.share;
    }
}

QStringList practiceCharacters(const Errors_Puls& model, const PracticeChoice& choice)
{
    QStringList set;
    for (int finger : fingerOrder) {
        if (!choice.fingers[finger])
            continue;
        for (int hand : handOrder)
            if (choice.hands[hand])
                Unio(set, model.Obtenir_lletres_Dit(finger, hand));
    }
    // A ticked row adds nothing; an unticked one takes its characters out of what the fingers
    // gave. The ticked letters are joined only afterwards, so they stay in the set even when their
    // row is off.
    for (int row : rowOrder)
        if (!choice.rows[row])
            Diferencia(set, model.Obtenir_lletres_fila(row));
    QStringList letters;
    for (const QString& l : choice.tickedLetters)
        letters.append(l.trimmed());
    Unio(set, letters);
    return set;
}

bool Obtenir_Exercicis(Cliente& cliente, const QStringList& characters, NumberTable& ranked,
                       const std::function<void(int, int)>& progress)
{
    // Totals per exercise key, in the order the keys are first met.
    QList<std::pair<int, qint64>> totals;
    // Maps a key to its index in `totals`. The list carries the order, since a QHash has no
    // defined one.
    QHash<int, qsizetype> position;
    const int n = static_cast<int>(characters.size());
    for (int k = 0; k < n; ++k) {
        NumberTable hits;
        const int rows = Exercicis_Lletra(cliente, characters.at(k), hits);
        for (int r = 1; r <= rows; ++r) {
            const int key = hits(r, 1);
            const auto found = position.constFind(key);
            if (found == position.constEnd()) {
                position.insert(key, totals.size());
                totals.append({key, hits(r, 2)});
            } else {
                totals[*found].second += hits(r, 2);
            }
        }
        // Reported after every character, with or without hits, so the count runs from 1 to n.
        if (progress)
            progress(k + 1, n);
    }
    // Without hits the function returns before touching `ranked`, which keeps its former contents.
    if (totals.isEmpty())
        return false;
    NumberTable met(static_cast<int>(totals.size()));
    for (int i = 0; i < totals.size(); ++i) {
        met(i + 1, 1) = totals.at(i).first;
        met(i + 1, 2) = static_cast<qint32>(totals.at(i).second);
    }
    Ordenar(met, 2, ranked);
    return true;
}

ExerciseKey decodeExerciseKey(int key)
{
    // Two decimal digits each for the last two parts: 31205 splits into 3, 12 and 5.
    return {key / 10000, key / 100 % 100, key % 100};
}

std::array<PickedGroup, 4> groupPickedExercises(const NumberTable& ranked, int perGroup,
                                                const std::function<int(int)>& typeOf)
{
    std::array<PickedGroup, 4> groups;
    for (int t = 0; t < 4; ++t)
        groups[t].type = t + 1;
    std::array<int, 4> counts{};
    QHash<int, int> typeOfCourse;
    for (int i = 1; i <= ranked.lastRow(); ++i) {
        const int key = ranked(i, 1);
        const ExerciseKey k = decodeExerciseKey(key);
        // The type is asked for once per course and remembered, as many keys can share a course.
        if (!typeOfCourse.contains(k.course))
            typeOfCourse.insert(k.course, typeOf(k.course));
        const int type = typeOfCourse.value(k.course);
        // Keys of a type outside 1 to 4 are passed over. A full group does not end the loop,
        // because later keys may still fill the others. The limit counts exercises, not lessons.
        if (type < 1 || type > 4 || counts[type - 1] >= perGroup)
            continue;
        ++counts[type - 1];
        QList<PickedLesson>& lessons = groups[type - 1].lessons;
        auto lesson = std::find_if(lessons.begin(), lessons.end(), [&](const PickedLesson& l) {
            return l.course == k.course && l.lesson == k.lesson;
        });
        if (lesson == lessons.end()) {
            lessons.append({k.course, k.lesson, {}});
            // Appending may move the list's storage, so the iterator is taken anew.
            lesson = lessons.end() - 1;
        }
        if (!lesson->exercises.contains(key))
            lesson->exercises.append(key);
    }
    return groups;
}
