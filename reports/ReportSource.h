#pragma once

#include <QList>
#include <QString>
#include <memory>

class ImpInforme;
class Recordset;
class Report;
class clsWord;
class QTableWidget;
class QWidget;

// What a report screen answers to the output dialog `ImpInforme`: the dialog calls it back for
// every output it produces.
class ReportSource
{
public:
    virtual ~ReportSource() = default;

    // The printed report, its labels filled in and not yet bound to data (preview, printer,
    // text and HTML files). A screen keeps its own reference for its preview.
    virtual std::shared_ptr<Report> Construir_report() = 0;
    // Shows the preview of the report last built: binds it to the dialog's `data1`, gives it the
    // screen's caption and returns when the preview window closes (`previewReport` below).
    virtual void Vista_Preliminar(ImpInforme& oImpInforme) = 0;
    // Writes the whole word-processor document through the writer (not saved here).
    virtual void Report_To_Word(clsWord& oToWord, Recordset& rstTemp) = 0;
    // The screen's caption (the dialog's title and the report's).
    virtual QString reportCaption() const = 0;

    // The grids the spreadsheet file holds, in the order the screen shows them: by default
    // every grid of the screen that is not hidden. None: the file holds the report's rows.
    virtual QList<const QTableWidget*> spreadsheetGrids() const;
    // The screen whose frames caption the grids (the source itself when it is a widget).
    const QWidget* sourceScreen() const;
};

// The preview a screen's `Vista_Preliminar` shows: the report it built last, bound to the output
// dialog's data, captioned as the screen; the report is then let go (no report: nothing is shown).
void previewReport(std::shared_ptr<Report>& report, ImpInforme& output, QWidget* screen);
