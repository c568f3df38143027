/*
 * Reads a student's stored results for one lesson and turns them into grids whose cells pair a
 * number with its display text. readLessonResults does the database work in two queries;
 * valueLesson only computes, so results once read can be laid out again with other names. The
 * characters grid has its own list, while the other grids are all worked out from the exercise
 * list. A grid whose list is empty becomes a block of blank rows of fixed size.
 */
#include "analysis/LessonValuation.h"

#include "core/LetterDisplay.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/FigureFormats.h"
#include "exercise/Formulas.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int shownExercises = 12;
constexpr int emptyExerciseRows = 13;
constexpr int emptyLetterRows = 9;
constexpr int paddedLetterRows = 7;   // rows of a short character list, padding included
constexpr int paddingLimit = 6;       // grouped rows from which no padding is added

// Little finger to thumb: the position here becomes the index in the finger arrays, and so must
// match the order of ValuationNames::fingers.
const char* const leftFingerColumns[] = {"Menique_izq", "anular_izq", "medio_izq", "indice_izq", "pulgar_izq"};
const char* const rightFingerColumns[] = {"Menique_der", "anular_der", "medio_der", "indice_der", "pulgar_der"};
const char* const rowColumns[] = {"Superior", "Dominante", "Normal", "Inferior"};

// The EJER_ALUM columns the valuation reads (not the typed text), from the constants above.
QString valuationColumns()
{
    // The order built here is the order in which readLessonResults reads the fields by position:
    // six figures, five left fingers, five right fingers, four keyboard rows. A column added or
    // moved here needs the same change there.
    QStringList columns{QStringLiteral("a.tiempo"), QStringLiteral("a.PPM"), QStringLiteral("a.Errores"),
                        QStringLiteral("a.PPM_BRUTAS"), QStringLiteral("a.PPM_NETAS"), QStringLiteral("a.Coef")};
    for (const char* const* names : {leftFingerColumns, rightFingerColumns})
        for (int f = 0; f < 5; ++f)
            columns << QStringLiteral("a.") + QLatin1String(names[f]);
    for (const char* row : rowColumns)
        columns << QStringLiteral("a.") + QLatin1String(row);
    return columns.join(QStringLiteral(", "));
}

AnalysisCell text(const QString& t)
{
    return {0.0, t};
}

AnalysisCell count(int n)
{
    return {static_cast<double>(n), formatCount(n)};
}

AnalysisCell decimals(double v)
{
    return {v, formatShare(v)};
}

ValuationRow emptyRow(int columns)
{
    return ValuationRow(columns, AnalysisCell{});
}

QList<ValuationRow> emptyRows(int rows, int columns)
{
    return QList<ValuationRow>(rows, emptyRow(columns));
}

// A grid of counts with their shares in percent ("0,00" for a total of 0).
QList<ValuationRow> countsWithShares(const QStringList& names, const QList<int>& counts)
{
    // Shares are percentages of this grid's own total, so each hand adds up to 100 by itself.
    // Counts of 3, 1, 0, 0, 0 give 75, 25, 0, 0, 0. A missing name leaves its cell empty, as
    // names.value() returns an empty string past the end.
    int total = 0;
    for (int c : counts)
        total += c;
    QList<ValuationRow> rows;
    for (int i = 0; i < counts.size(); ++i)
        rows.append({text(names.value(i)), count(counts.at(i)),
                     decimals(total > 0 ? static_cast<double>(counts.at(i)) * 100.0 / total : 0.0)});
    return rows;
}

QList<ValuationRow> exerciseGrid(const QList<ValuationExercise>& exercises)
{
    if (exercises.isEmpty())
        return emptyRows(emptyExerciseRows, 8);
    QList<ValuationRow> rows;
    // The grid has twelve rows whatever the number of results: fewer are filled up with blank
    // rows, and results after the twelfth are not listed here, though the other grids still sum
    // them.
    for (int i = 0; i < shownExercises; ++i) {
        if (i >= exercises.size()) {
            rows.append(emptyRow(8));
            continue;
        }
        const ValuationExercise& e = exercises.at(i);
        // The time cell carries the seconds as its number and the stored text for display.
        rows.append({text(e.nomEjer), text(e.tiemEjer), {static_cast<double>(Hora_Segons(e.tiempo)), e.tiempo},
                     count(e.ppm), count(e.errores), decimals(e.brutas), decimals(e.netas), decimals(e.coef)});
    }
    return rows;
}

// The member pointer `hand` selects leftFingers or rightFingers, so one function sums either hand.
QList<ValuationRow> handGrid(const QList<ValuationExercise>& exercises, const QStringList& names,
                             std::array<int, 5> ValuationExercise::*hand)
{
    if (exercises.isEmpty())
        return emptyRows(5, 3);
    QList<int> sums(5, 0);
    for (const ValuationExercise& e : exercises)
        for (int f = 0; f < 5; ++f)
            sums[f] += (e.*hand)[f];
    return countsWithShares(names, sums);
}

QList<ValuationRow> rowsGrid(const QList<ValuationExercise>& exercises, const QStringList& names)
{
    if (exercises.isEmpty())
        return emptyRows(4, 3);
    QList<int> sums(4, 0);
    for (const ValuationExercise& e : exercises)
        for (int r = 0; r < 4; ++r)
            sums[r] += e.rows[r];
    return countsWithShares(names, sums);
}

QList<ValuationRow> lettersGrid(const QList<ValuationLetter>& letters, const QString& spaceName)
{
    if (letters.isEmpty())
        return emptyRows(emptyLetterRows, 3);
    // The total includes the space halves, so the shares of the characters and of the space row
    // have the same base.
    int total = 0;
    for (const ValuationLetter& l : letters)
        total += l.total;
    const auto share = [total](int n) {
        return total == 0 ? text(QStringLiteral("0")) : decimals(static_cast<double>(n) * 100.0 / total);
    };
    QList<ValuationRow> rows;
    // The halves of the space are stored as separate characters. Their errors are gathered here
    // and added as one row after all the others, whatever place the halves had in the sorted list;
    // without such errors there is no space row.
    int space = 0;
    for (const ValuationLetter& l : letters) {
        if (isSpaceHalf(l.letra))
            space += l.total;
        else
            rows.append({text(l.letra), count(l.total), share(l.total)});
    }
    if (space != 0)
        rows.append({text(spaceName), count(space), share(space)});
    // The padding depends on the number of grouped entries, space halves included, not on the rows
    // written. Four ordinary characters get 7 - 4 = 3 blank rows; with six or more entries nothing
    // is added.
    const int grouped = static_cast<int>(letters.size());
    if (grouped < paddingLimit)
        rows += emptyRows(paddedLetterRows - grouped, 3);
    return rows;
}

QList<ValuationRow> summaryGrid(const QList<ValuationExercise>& exercises)
{
    if (exercises.isEmpty())
        return emptyRows(1, 6);
    qint64 seconds = 0;
    qint64 keystrokes = 0;
    qint64 errors = 0;
    for (const ValuationExercise& e : exercises) {
        seconds += Hora_Segons(e.tiempo);
        keystrokes += e.ppm;
        errors += e.errores;
    }
    // The rates come from the summed keystrokes, errors and seconds, not from averaging the
    // exercises' own rates, so a long exercise weighs more than a short one.
    const double coefficient = errorCoefficient(keystrokes, errors);
    return {{{static_cast<double>(seconds), Segons_Hora(static_cast<double>(seconds))},
             count(static_cast<int>(keystrokes)),
             count(static_cast<int>(errors)),
             {coefficient, formatCoefficient(coefficient)},
             decimals(grossKpm(keystrokes, seconds)),
             decimals(storedNetKpm(keystrokes, errors, seconds))}};
}

} // namespace

LessonResults readLessonResults(Cliente& cliente, int alumno, int curso, int leccion)
{
    // The query joins each result to its exercise definition, so a result without a matching
    // EJERCICIOS row does not appear and does not count in any sum.
    LessonResults results;
    // The column list comes from the program's own constants (valuationColumns); values bound.
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT %1, b.COMENTARIO AS NOM_EJER, b.TIEMPO AS TIEM_EJER "
                       "FROM EJER_ALUM a, EJERCICIOS b "
                       "WHERE a.ALUMNO=? AND a.CURSO=? AND a.LECCION=? "
                       "AND a.CURSO=b.CURSO AND a.LECCION=b.LECCION AND a.EJERCICIO=b.EJERCICIO "
                       "ORDER BY a.EJERCICIO").arg(valuationColumns()),
        {alumno, curso, leccion});
    // Fields by position, in the order of the column list: the rows are read many times over.
    while (!rs.Eof()) {
        ValuationExercise e;
        // Every read advances the index, so these statements must keep the order of the SELECT: 0
        // to 5 the figures, 6 to 10 the left fingers, 11 to 15 the right, 16 to 19 the rows, 20
        // the name and 21 the estimated time.
        int column = 0;
        e.tiempo = rs.Fields(column++).toString();
        e.ppm = rs.Fields(column++).toInt();
        e.errores = qRound(rs.Fields(column++).toDouble());
        e.brutas = rs.Fields(column++).toDouble();
        e.netas = rs.Fields(column++).toDouble();
        e.coef = rs.Fields(column++).toDouble();
        for (int f = 0; f < 5; ++f)
            e.leftFingers[f] = rs.Fields(column++).toInt();
        for (int f = 0; f < 5; ++f)
            e.rightFingers[f] = rs.Fields(column++).toInt();
        for (int r = 0; r < 4; ++r)
            e.rows[r] = rs.Fields(column++).toInt();
        e.nomEjer = rs.Fields(column++).toString();
        e.tiemEjer = rs.Fields(column++).toString();
        results.exercises.append(e);
        rs.MoveNext();
    }
    rs.Close();

    // The characters as every letter screen shows them (letter case joined, a line end "↵"),
    // in the order of the user's language.
    Recordset letters = cliente.ObrirRecordset(
        QStringLiteral("SELECT LETRA, SUM(ERRORES) AS TOTAL FROM EJER_LETRAS "
                       "WHERE ALUMNO=? AND CURSO=? AND LECCION=? GROUP BY LETRA ORDER BY LETRA"),
        {alumno, curso, leccion});
    // Maps a shown character to its index in results.letters, as several stored characters can
    // share one shown form: with letter case joined, 2 errors for one case and 3 for the other
    // become a single entry of 5. The indexes hold only until the list is sorted, so the sort has
    // to wait for the end of the loop.
    QHash<QString, qsizetype> position;
    while (!letters.Eof()) {
        const QString letra = shownLetter(letters.Fields(0).toString());
        const auto found = position.constFind(letra);
        if (found == position.constEnd()) {
            position.insert(letra, results.letters.size());
            results.letters.append({letra, 0});
        }
        // Looked up again because the insert above may have invalidated `found`.
        results.letters[position.value(letra)].total += qRound(letters.Fields(1).toDouble());
        letters.MoveNext();
    }
    letters.Close();
    const QCollator collator = letterCollator();
    // The stable sort keeps characters that the collator holds equal in the order the query
    // delivered them.
    std::stable_sort(results.letters.begin(), results.letters.end(),
                     [&collator](const ValuationLetter& a, const ValuationLetter& b) {
                         return collator.compare(a.letra, b.letra) < 0;
                     });
    return results;
}

// Both hands take the same finger names, and every grid is computed from `results` alone, without
// touching the database.
LessonValuation valueLesson(const LessonResults& results, const ValuationNames& names)
{
    LessonValuation v;
    v.exercises = exerciseGrid(results.exercises);
    v.left = handGrid(results.exercises, names.fingers, &ValuationExercise::leftFingers);
    v.right = handGrid(results.exercises, names.fingers, &ValuationExercise::rightFingers);
    v.letters = lettersGrid(results.letters, names.space);
    v.rows = rowsGrid(results.exercises, names.rows);
    v.summary = summaryGrid(results.exercises);
    return v;
}
