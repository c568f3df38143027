#pragma once

#include "reports/ReportLayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The rows a report prints: a snapshot of the recordset it is bound to, in recordset order.
struct ReportRecords
{
    QStringList fields;
    QList<QStringList> rows;

    // The text of a field of row `row` (field name without regard to case); empty for an
    // unknown field or a row outside the snapshot.
    QString value(int row, const QString& field) const;
};

// A control as placed in one band instance: its top (relative to the band) and height, after
// the texts above it have grown.
struct PlacedControl
{
    int control = 0;
    int top = 0;
    int height = 0;
};

// One printed instance of a section: which section, which record (-1 outside the details), its
// top on the page and its height, in twips.
struct PlacedBand
{
    int section = 0;
    int record = -1;
    int top = 0;
    int height = 0;
    QList<PlacedControl> controls;
};

struct PagePlan
{
    QList<PlacedBand> bands;
};

// Height in twips that a text needs in a control at the control's width.
using TextHeight = std::function<int(const LayoutControl& control, const QString& text)>;

// What a text control shows for a record (labels their caption, fields the record's value).
QString controlText(const LayoutControl& control, const ReportRecords& records, int record);

// A section laid out for one record: texts that need more lines grow and push what lies below
// them down.
PlacedBand layoutBand(const ReportLayout& layout, int section, const ReportRecords& records, int record,
                      const TextHeight& textHeight);

// The pages of a report on pages `pageHeight` twips high: the report header on page 1, the page
// header at the top and the page footer at the foot of every page, one detail per record, the
// report footer after the last record (on a new page when it does not fit). A band that does not
// fit in what is left of a page moves to the next one. Preview, printing and PDF all print this.
QList<PagePlan> paginateReport(const ReportLayout& layout, const ReportRecords& records, int pageHeight,
                               const TextHeight& textHeight);
