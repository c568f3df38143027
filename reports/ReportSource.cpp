/*
 * Gives report screens their default list of spreadsheet grids, found by treating the source as a
 * widget, and runs the preview that binds, captions, shows and finally releases a report.
 */
#include "reports/ReportSource.h"

#include "reports/ImpInforme.h"
#include "reports/Report.h"

#include <QTableWidget>

const QWidget* ReportSource::sourceScreen() const
{
    // Null for a source that is no widget; spreadsheetGrids then returns an empty list.
    return dynamic_cast<const QWidget*>(this);
}

QList<const QTableWidget*> ReportSource::spreadsheetGrids() const
{
    QList<const QTableWidget*> grids;
    if (const QWidget* screen = sourceScreen())
        for (const QTableWidget* grid : screen->findChildren<QTableWidget*>())
            if (grid->isVisibleTo(screen))
                grids.append(grid);
    return grids;
}

void previewReport(std::shared_ptr<Report>& report, ImpInforme& output, QWidget* screen)
{
    if (!report)
        return;
    report->setDataSource(output.data1());
    report->setCaption(screen->windowTitle());
    report->showPreview(screen);
    report.reset();
}
