#pragma once

#include "exercise/tDef.h"
#include "exercise/tError.h"

#include <QList>
#include <QString>

#include <array>

// The error analysis of one attempt as its grids show it: counts and shares per finger of each
// hand, per keyboard row and per character. Every cell keeps its number beside its text (in
// the current locale), so charts and print-outs never read numbers back from text.

struct AnalysisCell
{
    double value = 0.0;
    QString text;   // empty: the cell shows nothing
};

struct AnalysisRow
{
    QString name;   // the character of a letters row; empty for the finger and row grids
    AnalysisCell count;
    AnalysisCell share;
};

struct ErrorAnalysis
{
    // Per hand (0 left, 1 right): little finger, ring, middle, index, thumb, then the total row.
    std::array<QList<AnalysisRow>, 2> hands;
    // Number row, top letter row, home row, bottom row.
    QList<AnalysisRow> rows;
    // One row per character in the order handed in, then the space row when it has errors.
    QList<AnalysisRow> letters;
    bool hasSpaceRow = false;
    int lettersTotal = 0;   // all errors of all characters, both space halves included
};

// A share rounded to two decimals, as the grids show it.
double roundedShare(int count, int total);

// `spaceName` names the row that joins the two space-bar halves ("_ESQ", "_DRET").
ErrorAnalysis analyseErrors(const std::array<tDef_Ma, 2>& hands, const tDef_fila& rows,
                            const QList<tError>& letters, const QString& spaceName);
