#include "admintests/AdminTestReports.h"

#include "reports/Report.h"

#include <QtGlobal>

#include <stdexcept>

// Outside any namespace: the resource initialiser of this folder's static library.
static void initAdminTestsLayouts()
{
    Q_INIT_RESOURCE(admintests_results);
}

std::unique_ptr<Report> loadAdminTestsReport(const QString& name)
{
    initAdminTestsLayouts();
    QString error;
    std::unique_ptr<Report> report = Report::load(name, &error);
    if (!report)
        throw std::runtime_error(error.toStdString());
    return report;
}
