/*
 * Turns the records of a control test and the panel's figures into grid texts, copied text, totals
 * and chart values, keeping no state of its own.
 */
#include "admintests/ControlSummary.h"

#include "admintests/ControlTestRun.h"
#include "core/Rounding.h"
#include "exercise/FigureFormats.h"
#include "exercise/Formulas.h"

QStringList summaryRowTexts(int line, const tLinia& record)
{
    return {formatCount(line),
            formatCount(static_cast<double>(record.Pulsacions)),
            formatCount(static_cast<double>(record.Errors)),
            formatFigure(record.PPM_Brutes, 2),
            formatFigure(record.PPM_Netes, 2),
            formatFigure(record.Coeficient, 2)};
}

QString copiedText(const ControlTestRun& run)
{
    QString text;
    for (int i = 1; i <= run.nTotalLinies(); ++i)
        text += run.linia(i).Texte + QLatin1Char('\r');
    return text;
}

ResultFigures summaryTotals(const ControlTestRun& run, const ControlPanelFigures& panel)
{
    ResultFigures totals;
    totals.temps = panel.temps;
    totals.pulsacions = panel.pulsacions;
    totals.ppmBrutas = panel.ppmBrutas;
    // A correction replaces error counts line by line, so the panel's error, net and coefficient
    // figures no longer match and are worked out again from the sum.
    if (run.corrected()) {
        const qint64 errors = run.sumErrors();
        totals.fallos = errors;
        totals.ppmNetas = Recalcular_PPM_Netas(panel.temps, panel.pulsacions, errors);
        totals.coeficient = Recalcular_COEF(panel.pulsacions, errors);
    } else {
        totals.fallos = panel.fallos;
        totals.ppmNetas = panel.ppmNetas;
        totals.coeficient = panel.coeficient;
    }
    return totals;
}

qint64 chartFigure(const QString& shown)
{
    return roundHalfEvenToInt(readFigure(shown));
}

QStringList linesToSave(const QStringList& cells)
{
    // Trims from the end: "a", "", "b", "" gives last = 3 and keeps "a", "", "b". A list of empty
    // cells gives an empty list.
    qsizetype last = cells.size();
    while (last > 0 && cells.at(last - 1).isEmpty())
        --last;
    return cells.mid(0, last);
}
