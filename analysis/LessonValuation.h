#pragma once

#include "analysis/ErrorAnalysis.h"

#include <QList>
#include <QString>

#include <array>

class Cliente;

// The valuation of one lesson of one student: his stored results of the lesson's exercises
// summed per exercise, per finger, per keyboard row, per character and in total, laid out as
// the valuation grids show them (data rows only; the headers are the screen's).

struct ValuationExercise
{
    QString nomEjer;    // the exercise's name
    QString tiemEjer;   // its estimated time
    QString tiempo;     // the time taken, "hh:mm:ss"
    int ppm = 0;        // keystrokes
    int errores = 0;
    double brutas = 0.0;
    double netas = 0.0;
    double coef = 0.0;
    std::array<int, 5> leftFingers{};    // little finger to thumb
    std::array<int, 5> rightFingers{};
    std::array<int, 4> rows{};           // number row, top, home, bottom
};

struct ValuationLetter
{
    QString letra;
    int total = 0;
};

// What the load reads: the exercise rows in exercise order and the characters' errors grouped
// by the character as shown (core/LetterDisplay.h: letter case joined, accents kept, a line end
// "↵"), in the letter order of the user's language.
struct LessonResults
{
    QList<ValuationExercise> exercises;
    QList<ValuationLetter> letters;
};

LessonResults readLessonResults(Cliente& cliente, int alumno, int curso, int leccion);

using ValuationRow = QList<AnalysisCell>;

// Row names in the user's language.
struct ValuationNames
{
    QStringList fingers;   // little finger to thumb
    QStringList rows;      // number row, top, home, bottom
    QString space;
};

struct LessonValuation
{
    QList<ValuationRow> exercises;   // 12 rows (13 empty without results), 8 columns
    QList<ValuationRow> left;        // 5 rows, 3 columns
    QList<ValuationRow> right;
    QList<ValuationRow> letters;     // characters, the space row, padding
    QList<ValuationRow> rows;        // 4 rows
    QList<ValuationRow> summary;     // 1 row, 6 columns
};

LessonValuation valueLesson(const LessonResults& results, const ValuationNames& names);
