// The text and HTML exports of a report: its contents (reports/ReportContents.h) without pages.
#include "reports/Report.h"
#include "reports/ReportContents.h"

QString Report::textExport() const
{
    return contentsText(reportContents(m_layout, m_records, m_caption));
}

QString Report::htmlExport() const
{
    return contentsHtml(reportContents(m_layout, m_records, m_caption));
}
