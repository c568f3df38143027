// The text and HTML exports of a report: the bands once each in reading order (report header,
// page header, one detail per record, page footer, report footer), without pages.
#include "reports/Report.h"

#include <algorithm>
#include <cmath>

namespace {

// One character column of the text export: a field starts at the column of its left edge.
constexpr double twipsPerColumn = 100.0;
// Text controls whose tops lie closer than this share one line of the text export.
constexpr int sameLineTwips = 120;

QList<QList<const LayoutControl*>> textRows(const LayoutSection& section)
{
    QList<const LayoutControl*> texts;
    for (const LayoutControl& c : section.controls)
        if (c.isText())
            texts.append(&c);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const LayoutControl* a, const LayoutControl* b) { return a->top < b->top; });
    QList<QList<const LayoutControl*>> rows;
    int rowTop = 0;
    for (const LayoutControl* c : texts) {
        if (rows.isEmpty() || c->top >= rowTop + sameLineTwips) {
            rows.append(QList<const LayoutControl*>());
            rowTop = c->top;
        }
        rows.last().append(c);
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const LayoutControl* a, const LayoutControl* b) { return a->left < b->left; });
    return rows;
}

QString textLine(const QList<const LayoutControl*>& row, const ReportRecords& records, int record)
{
    QString line;
    for (const LayoutControl* c : row) {
        const QString text = controlText(*c, records, record).simplified();
        if (text.isEmpty())
            continue;
        int column = int(std::lround(c->left / twipsPerColumn));
        if (c->alignment & Qt::AlignRight)
            column = std::max(column, int(std::lround((c->left + c->width) / twipsPerColumn)) - int(text.size()));
        const int after = line.isEmpty() ? 0 : int(line.size()) + 1;
        line = line.leftJustified(std::max(column, after), QLatin1Char(' ')) + text;
    }
    return line;
}

void appendSection(QStringList& lines, const ReportLayout& layout, SectionRole role, const ReportRecords& records,
                   int record, bool keepEmpty)
{
    const int s = layout.sectionIndex(role);
    if (s < 0)
        return;
    const auto rows = textRows(layout.sections[s]);
    if (rows.isEmpty() && keepEmpty)
        lines.append(QString());
    for (const auto& row : rows) {
        const QString line = textLine(row, records, record);
        if (!line.isEmpty() || keepEmpty)
            lines.append(line);
    }
}

QList<const LayoutControl*> textsByPosition(const ReportLayout& layout, SectionRole role)
{
    QList<const LayoutControl*> result;
    const int s = layout.sectionIndex(role);
    if (s < 0)
        return result;
    for (const auto& row : textRows(layout.sections[s]))
        result.append(row);
    return result;
}

QString paragraphs(const ReportLayout& layout, SectionRole role, const ReportRecords& records)
{
    QString html;
    for (const auto* c : textsByPosition(layout, role)) {
        const QString text = controlText(*c, records, -1);
        if (!text.isEmpty())
            html += QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>\n");
    }
    return html;
}

} // namespace

QString Report::textExport() const
{
    QStringList lines;
    appendSection(lines, m_layout, SectionRole::ReportHeader, m_records, -1, false);
    appendSection(lines, m_layout, SectionRole::PageHeader, m_records, -1, false);
    for (int r = 0; r < m_records.rows.size(); ++r)
        appendSection(lines, m_layout, SectionRole::Detail, m_records, r, true);
    appendSection(lines, m_layout, SectionRole::PageFooter, m_records, -1, false);
    appendSection(lines, m_layout, SectionRole::ReportFooter, m_records, -1, false);
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

QString Report::htmlExport() const
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
                   + m_caption.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
    html += paragraphs(m_layout, SectionRole::ReportHeader, m_records);
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    const auto heads = textsByPosition(m_layout, SectionRole::PageHeader);
    if (!heads.isEmpty()) {
        html += QStringLiteral("<tr>");
        for (const auto* c : heads)
            html += QStringLiteral("<th>") + controlText(*c, m_records, -1).toHtmlEscaped() + QStringLiteral("</th>");
        html += QStringLiteral("</tr>\n");
    }
    const auto cells = textsByPosition(m_layout, SectionRole::Detail);
    for (int r = 0; r < m_records.rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (const auto* c : cells)
            html += QStringLiteral("<td>") + controlText(*c, m_records, r).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    html += paragraphs(m_layout, SectionRole::PageFooter, m_records);
    html += paragraphs(m_layout, SectionRole::ReportFooter, m_records);
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}
