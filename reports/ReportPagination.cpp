#include "reports/ReportPagination.h"

#include "core/LanguageLocale.h"

#include <QLocale>

#include <algorithm>

QString ReportRecords::value(int row, const QString& field) const
{
    if (row < 0 || row >= rows.size())
        return QString();
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i < rows[row].size() ? rows[row][i] : QString();
    return QString();
}

namespace {

// The fields hold figures as the screens show them, in the program's language; a text that
// does not read as one prints as stored.
QString formattedValue(const QString& format, const QString& text)
{
    if (format.isEmpty())
        return text;
    QLocale locale = programLocale();
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        return text;
    if (format == QLatin1String("fixed2"))
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    else
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

// A carriage return alone or before a line feed ends a line, as it does in the typed texts.
QString withLineBreaks(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

QString controlText(const LayoutControl& control, const ReportRecords& records, int record)
{
    if (control.kind == ControlKind::Label)
        return withLineBreaks(control.caption);
    if (control.kind == ControlKind::Field)
        return withLineBreaks(formattedValue(control.format, records.value(record, control.field)));
    return QString();
}

PlacedBand layoutBand(const ReportLayout& layout, int section, const ReportRecords& records, int record,
                      const TextHeight& textHeight)
{
    const LayoutSection& s = layout.sections[section];
    PlacedBand band;
    band.section = section;
    band.record = record;
    band.height = s.height;

    QList<int> growth(s.controls.size(), 0);
    for (int i = 0; i < s.controls.size(); ++i) {
        const LayoutControl& c = s.controls[i];
        if (c.canGrow && c.isText() && textHeight)
            growth[i] = std::max(0, textHeight(c, controlText(c, records, record)) - c.height);
    }
    int largestPush = 0;
    for (int i = 0; i < s.controls.size(); ++i) {
        const LayoutControl& c = s.controls[i];
        // Pushed by every grown control that ends above it.
        int push = 0;
        for (int j = 0; j < s.controls.size(); ++j)
            if (j != i && growth[j] > 0 && c.top >= s.controls[j].top + s.controls[j].height)
                push = std::max(push, growth[j]);
        band.controls.append({i, c.top + push, c.height + growth[i]});
        largestPush = std::max(largestPush, push + growth[i]);
    }
    band.height += largestPush;
    return band;
}

QList<PagePlan> paginateReport(const ReportLayout& layout, const ReportRecords& records, int pageHeight,
                               const TextHeight& textHeight)
{
    const int reportHeader = layout.sectionIndex(SectionRole::ReportHeader);
    const int pageHeader = layout.sectionIndex(SectionRole::PageHeader);
    const int detail = layout.sectionIndex(SectionRole::Detail);
    const int pageFooter = layout.sectionIndex(SectionRole::PageFooter);
    const int reportFooter = layout.sectionIndex(SectionRole::ReportFooter);

    QList<PagePlan> pages;
    int y = 0;
    int bodyStart = 0;   // where the page's own content begins, below its headers
    const auto footerBand = [&]() {
        return pageFooter >= 0 ? layoutBand(layout, pageFooter, records, -1, textHeight) : PlacedBand{};
    };
    const int bottom = pageHeight - (pageFooter >= 0 ? footerBand().height : 0);

    const auto place = [&](PlacedBand band) {
        band.top = y;
        y += band.height;
        pages.last().bands.append(band);
    };
    const auto startPage = [&]() {
        pages.append(PagePlan{});
        y = 0;
        if (pages.size() == 1 && reportHeader >= 0)
            place(layoutBand(layout, reportHeader, records, -1, textHeight));
        if (pageHeader >= 0)
            place(layoutBand(layout, pageHeader, records, -1, textHeight));
        bodyStart = y;
    };
    // A band that does not fit moves to a new page, unless the page holds nothing of its own
    // yet (a band taller than a page is printed cut rather than never).
    const auto placeFlowing = [&](const PlacedBand& band) {
        if (y + band.height > bottom && y > bodyStart)
            startPage();
        place(band);
    };

    startPage();
    for (int r = 0; r < records.rows.size(); ++r)
        placeFlowing(layoutBand(layout, detail, records, r, textHeight));
    if (reportFooter >= 0) {
        const PlacedBand band = layoutBand(layout, reportFooter, records, -1, textHeight);
        if (band.height > 0)
            placeFlowing(band);
    }
    if (pageFooter >= 0)
        for (PagePlan& page : pages) {
            PlacedBand band = footerBand();
            band.top = bottom;
            page.bands.append(band);
        }
    return pages;
}
