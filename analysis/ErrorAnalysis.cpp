/*
 * Turns error counts into rows of cells, each holding a number and its text, for the two hands,
 * the keyboard rows and the letters. Shares are percentages of the group's own total. The two
 * space codes are merged into one row after the other letters.
 */
#include "analysis/ErrorAnalysis.h"

#include "exercise/FigureFormats.h"

#include <cmath>

namespace {

AnalysisCell countCell(int count)
{
    return {static_cast<double>(count), formatCount(count)};
}

AnalysisCell shareCell(int count, int total)
{
    const double share = roundedShare(count, total);
    return {share, formatShare(share)};
}

// Rows of counts, with their shares when the total is above 0.
QList<AnalysisRow> countRows(const QList<int>& counts)
{
    int total = 0;
    for (int c : counts)
        total += c;
    QList<AnalysisRow> rows;
    // With a total of 0 the share cell stays default-constructed.
    for (int c : counts)
        rows.append({QString(), countCell(c), total > 0 ? shareCell(c, total) : AnalysisCell{}});
    return rows;
}

bool isSpaceHalf(const QString& character)
{
    return character == QLatin1String("_ESQ") || character == QLatin1String("_DRET");
}

} // namespace

double roundedShare(int count, int total)
{
    if (total <= 0)
        return 0.0;
    // Rounds to two decimals: 1 of 3 gives 3333.33, then 3333, then 33.33. Three such shares add
    // up to 99.99, while a hand's total row states 100 directly.
    return std::round(static_cast<double>(count) * 10000.0 / total) / 100.0;
}

ErrorAnalysis analyseErrors(const std::array<tDef_Ma, 2>& hands, const tDef_fila& rows,
                            const QList<tError>& letters, const QString& spaceName)
{
    ErrorAnalysis analysis;
    for (int h = 0; h < 2; ++h) {
        const tDef_Ma& m = hands[h];
        QList<AnalysisRow> grid = countRows({m.nMenique, m.nAnular, m.nMedio, m.nIndice, m.nPulgar});
        const int total = m.nMenique + m.nAnular + m.nMedio + m.nIndice + m.nPulgar;
        AnalysisRow totalRow;
        if (total > 0) {
            totalRow.count = countCell(total);
            totalRow.share = {100.0, QStringLiteral("100")};
        }
        // The total row is appended even without errors, so each hand has six rows.
        grid.append(totalRow);
        analysis.hands[h] = grid;
    }
    analysis.rows = countRows({rows.nSuperior, rows.nDominante, rows.nNormal, rows.nInferior});

    int space = 0;
    QList<std::pair<QString, int>> counted;
    for (const tError& e : letters) {
        analysis.lettersTotal += e.Total_Errors();
        if (isSpaceHalf(e.Lletra()))
            space += e.Total_Errors();
        else
            counted.append({e.Lletra(), e.Total_Errors()});
    }
    if (space != 0) {
        counted.append({spaceName, space});
        analysis.hasSpaceRow = true;
    }
    // A second pass, because the shares need the complete total, space included.
    for (const auto& [name, count] : counted)
        analysis.letters.append({name, countCell(count), shareCell(count, analysis.lettersTotal)});
    return analysis;
}
