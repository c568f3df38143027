#pragma once

#include "reports/ReportLayout.h"
#include "reports/ReportPagination.h"

#include <QRectF>
#include <QString>
#include <memory>

class QPageLayout;
class QPagedPaintDevice;
class QPrinter;
class QWidget;
class Recordset;

// A printed report: a loaded layout that the calling screen fills (captions of labels, the
// report's caption) and that is then bound to the rows of a recordset and printed, previewed or
// exported. Every output paints or writes the same pagination.
class Report
{
public:
    enum class ExportFormat { Text, Html };

    explicit Report(ReportLayout layout);
    // The compiled-in layout of that name; nullptr (with `error`) when it is missing or faulty.
    static std::unique_ptr<Report> load(const QString& layoutName, QString* error = nullptr);

    const ReportLayout& layout() const { return m_layout; }

    // The window caption of the preview.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

    // A label's caption by section and control name; false when there is no such label.
    bool setControlCaption(const QString& section, const QString& control, const QString& caption);
    QString controlCaption(const QString& section, const QString& control) const;

    // Binds the report to the rows of `recordset` (a snapshot in recordset order; the cursor is
    // left on the first row). A Nothing or closed recordset gives no rows.
    void setDataSource(Recordset& recordset);
    void setRecords(const ReportRecords& records) { m_records = records; }
    const ReportRecords& records() const { return m_records; }

    // A4 in the layout's orientation, with side margins that centre the report width.
    QPageLayout pageLayout() const;
    // The pages at a page of `pageHeight` twips (the printable height of pageLayout()).
    QList<PagePlan> pages(int pageHeight) const;
    QList<PagePlan> pages() const;

    // Prints every page on `printer`, no dialog; the printer gets the report's page layout.
    bool PrintReport(QPrinter* printer, QString* error = nullptr) const;
    // Writes a text or HTML file (UTF-8), replacing an existing one only once the new one is
    // complete.
    bool ExportReport(ExportFormat format, const QString& fileName, QString* error = nullptr) const;
    bool exportPdf(const QString& fileName, QString* error = nullptr) const;
    // The modal preview window; returns when it is closed.
    void showPreview(QWidget* parent = nullptr) const;

    // The export texts themselves.
    QString textExport() const;
    QString htmlExport() const;

    // Paints every page on a paged device already set to pageLayout().
    void render(QPagedPaintDevice* device) const;

private:
    ReportLayout m_layout;
    ReportRecords m_records;
    QString m_caption;
};

// Height in twips that a text needs in a control, wrapped at the control's width, measured
// with the control's font at 1440 dots an inch (so the same on every device).
int reportTextHeight(const LayoutControl& control, const QString& text);

// Where and how a text prints in its band (twips, relative to the band's top): on one line in
// its control; a text wider than its control takes the empty texts to its right on its line (up
// to the next text or the report's edge); still wider, a smaller font down to 7 pt; still wider,
// wrapped over more lines. A text is never cut.
struct PrintedText
{
    QRectF rect;
    ReportFont font;
    bool wrap = false;
};
PrintedText printedText(const ReportLayout& layout, const PlacedBand& band, const ReportRecords& records,
                        int placedIndex);
