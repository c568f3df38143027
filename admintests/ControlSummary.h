#pragma once

#include "reports/clsWord.h"

#include <QString>
#include <QStringList>

class ControlTestRun;
struct ControlPanelFigures;
struct tLinia;

// What the control test hands its summary, computed without any screen.

// The six texts of line `line` in the summary grid: line number, keystrokes and errors as
// "##,##0", gross, net and coefficient as "##,##0.00" (current locale).
QStringList summaryRowTexts(int line, const tLinia& record);

// The copied text: every committed line followed by a carriage return (no line feed).
QString copiedText(const ControlTestRun& run);

// The totals of the report and the document. Time, keystrokes and gross come from the panel.
// Once a line has been corrected the errors are the sum of the lines and net and coefficient
// follow from that sum; before any correction they are the panel's own.
ResultFigures summaryTotals(const ControlTestRun& run, const ControlPanelFigures& panel);

// The whole number a summary cell shows, read in the current locale (grouping allowed), halves
// to even: what the charts plot.
qint64 chartFigure(const QString& shown);

// The text lines a save stores: from the first to the last non-empty one, empty lines in
// between kept.
QStringList linesToSave(const QStringList& cells);
