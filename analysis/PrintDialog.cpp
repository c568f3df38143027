/*
 * Prepares the output dialog for a screen's print-out and loads the folder's report layouts.
 */
#include "analysis/PrintDialog.h"

#include "db/Recordset.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"

#include <QWidget>

#include <stdexcept>

// Outside any namespace: the resource initialiser of this folder's static library.
static void initAnalysisLayouts()
{
    // The linker may leave out a static library's resources unless something refers to them;
    // repeated calls do no harm.
    Q_INIT_RESOURCE(analysis_layouts);
}

namespace {
std::function<void(ImpInforme&)> dialogHook;
}

void setPrintDialogHook(std::function<void(ImpInforme&)> hook)
{
    dialogHook = std::move(hook);
}

void runPrintDialog(QWidget& screen, ReportSource& source, const Recordset& records)
{
    // The dialog lives only for this call and keeps the address of `source`, which must last until
    // the call returns.
    ImpInforme dialog(&screen);
    dialog.oFormulari = &source;
    dialog.setCursorTemp(records);
    dialog.setWindowTitle(dialog.windowTitle() + QLatin1Char(' ') + screen.windowTitle());
    if (dialogHook)
        dialogHook(dialog);
    else
        dialog.exec();
}

std::unique_ptr<Report> loadAnalysisReport(const QString& name)
{
    initAnalysisLayouts();
    QString error;
    std::unique_ptr<Report> report = Report::load(name, &error);
    if (!report)
        throw std::runtime_error(error.toStdString());
    return report;
}
