/*
 * Plans, draws and exports a report whose layout is measured in twips. setDataSource copies the
 * records as text; pages passes layout, records and page height to paginateReport, with
 * reportTextHeight as the measure of text. render scales the planned bands to the device's pixels
 * and is the shared drawing path of printer, PDF file and preview. Captions and data must be set
 * beforehand, since render plans its pages from what is stored at that moment.
 */
#include "reports/Report.h"

#include "db/Recordset.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr double twipsPerPoint = 20.0;
// Top and bottom margins of every page: half an inch.
constexpr double verticalMarginPoints = 36.0;
// Narrowest side margin kept when a report is nearly as wide as the page.
constexpr double minimumSideMarginPoints = 18.0;

// The size is in points, so Qt scales it to the device. A size of 0 or less becomes 8.25, the same
// fallback as in twipMetrics and printedText; they must agree, or text would be drawn at another
// size than it was measured.
QFont deviceFont(const ReportFont& f)
{
    QFont font(f.family);
    font.setPointSizeF(f.size > 0 ? f.size : 8.25);
    font.setBold(f.bold);
    return font;
}

// The result points into the layout itself, so a change through it lasts. The first control with
// the name wins; an unknown section or control gives null.
LayoutControl* findControl(ReportLayout& layout, const QString& section, const QString& control)
{
    const int s = layout.sectionIndex(section);
    if (s < 0)
        return nullptr;
    for (LayoutControl& c : layout.sections[s].controls)
        if (c.name == control)
            return &c;
    return nullptr;
}

int printableHeightTwips(const QPageLayout& pageLayout)
{
    // Rounded down, so a planned page does not exceed the printable height. A4 upright is 842
    // points high; less two margins of 36 that leaves 770 points, or 15400 twips.
    return int(std::floor(pageLayout.paintRect(QPageLayout::Point).height() * twipsPerPoint));
}

// A control's top counts from its band and the band's top from the printable area, so the two are
// added. Controls are drawn in list order, and a later one covers an earlier one.
void paintBand(QPainter& painter, const ReportLayout& layout, const ReportRecords& records, const PlacedBand& band,
               double scale)
{
    const LayoutSection& section = layout.sections[band.section];
    const auto px = [scale](double twips) { return twips * scale; };
    for (const PlacedControl& placed : band.controls) {
        const LayoutControl& c = section.controls[placed.control];
        const QRectF rect(px(c.left), px(band.top + placed.top), px(c.width), px(placed.height));
        // Lines are 15 twips thick but at least one pixel: 6.25 pixels at 600 dpi, while the 0.75
        // at 72 dpi is raised to 1.
        const double penWidth = std::max(1.0, px(15));
        switch (c.kind) {
        case ControlKind::HorizontalLine:
            painter.setPen(QPen(c.foreColor, penWidth));
            painter.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.left() + px(c.width), rect.top()));
            break;
        case ControlKind::VerticalLine:
            painter.setPen(QPen(c.foreColor, penWidth));
            painter.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.left(), rect.bottom()));
            break;
        case ControlKind::FilledBox:
            painter.fillRect(rect, c.backColor);
            break;
        case ControlKind::OutlinedBox:
            painter.setPen(QPen(c.foreColor, penWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
            break;
        case ControlKind::Label:
        case ControlKind::Field: {
            // The background fills the control's own rectangle, even without text, and does not
            // follow the text into borrowed room.
            if (c.backColor.isValid())
                painter.fillRect(rect, c.backColor);
            const QString text = controlText(c, records, band.record);
            if (text.isEmpty())
                break;
            // The index is worked out from the address of the loop's element, so the loop must go
            // by reference; with a copy the subtraction would be meaningless.
            const PrintedText printed = printedText(layout, band, records, int(&placed - band.controls.constData()));
            const QRectF where(px(printed.rect.left()), px(band.top + printed.rect.top()), px(printed.rect.width()),
                               px(printed.rect.height()));
            painter.setFont(deviceFont(printed.font));
            painter.setPen(c.foreColor);
            const bool wrap = c.canGrow || printed.wrap;
            const int flags = int(c.alignment) | Qt::AlignTop | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            painter.drawText(where, flags, text);
            break;
        }
        }
    }
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Fonts measured at 1440 dots an inch: one pixel is one twip.
QFontMetricsF twipMetrics(const ReportFont& f)
{
    QFont font(f.family);
    // 8.25 points become 165 pixels, so measured widths compare directly with control widths in
    // twips, whatever the screen's resolution. The lower limit of 1 is there because Qt refuses a
    // pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround((f.size > 0 ? f.size : 8.25) * twipsPerPoint))));
    font.setBold(f.bold);
    return QFontMetricsF(font);
}

// Split at line breaks because horizontalAdvance measures its text as one run; the longest line
// decides.
double widestLine(const ReportFont& font, const QString& text)
{
    const QFontMetricsF metrics = twipMetrics(font);
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

constexpr double smallestPoints = 7.0;

} // namespace

int reportTextHeight(const LayoutControl& control, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics = twipMetrics(control.font);
    // The height of 1e9 leaves the text free to run down, so only the width makes it wrap. The
    // result is rounded up to keep the last line whole.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1, control.width), 1e9),
                                               Qt::TextWordWrap | int(control.alignment), text);
    return int(std::ceil(bounds.height()));
}

// Fits a text in three steps, each taken only when the one before is not enough: room lent by
// empty neighbours, a smaller font, then wrapping. The returned rectangle is in twips with its top
// counted from the band. Text that may grow, is empty or already fits keeps the control's
// rectangle and font.
PrintedText printedText(const ReportLayout& layout, const PlacedBand& band, const ReportRecords& records,
                        int placedIndex)
{
    const LayoutSection& section = layout.sections[band.section];
    const PlacedControl& placed = band.controls[placedIndex];
    const LayoutControl& c = section.controls[placed.control];
    PrintedText printed{QRectF(c.left, placed.top, c.width, placed.height), c.font, false};
    if (printed.font.size <= 0)
        printed.font.size = 8.25;
    const QString text = controlText(c, records, band.record);
    // A growing text wraps in its own width and the band grows with it.
    if (c.canGrow || text.isEmpty() || widestLine(c.font, text) <= c.width)
        return printed;

    // The empty texts to its right on its line lend their room.
    double right = layout.width;
    // Right-aligned text keeps its rectangle, since a wider one would shift it away from its
    // column's edge.
    if (!(c.alignment & Qt::AlignRight)) {
        for (const PlacedControl& other : band.controls) {
            const LayoutControl& o = section.controls[other.control];
            // Two controls share a line when their heights overlap; touching is not enough, so
            // tops 0 and 240 with heights of 240 are separate lines.
            const bool sameLine = other.top < placed.top + placed.height && placed.top < other.top + other.height;
            // Neighbours starting in this control's left half set no limit: with left 1000 and
            // width 2000, one at 1900 is skipped and one at 2500 counts.
            if (&other == &placed || !o.isText() || !sameLine || o.left < c.left + c.width / 2)
                continue;
            if (!controlText(o, records, band.record).isEmpty())
                right = std::min<double>(right, o.left);
        }
        // The control is not made narrower: in that example a filled neighbour at 2500 leaves the
        // right edge at 3000, and one at 4200 moves it to 4200. Without a filled neighbour the
        // edge is the layout's width.
        printed.rect.setRight(std::max<double>(c.left + c.width, right));
    }
    const double room = printed.rect.width();
    double needed = widestLine(printed.font, text);
    // Then a smaller font, down to the smallest that still reads.
    while (needed > room && printed.font.size > smallestPoints) {
        // From 8.25 points, five steps of 0.25 reach 7. A font already at 7 or below does not
        // enter the loop, so the max cannot enlarge it.
        printed.font.size = std::max(smallestPoints, printed.font.size - 0.25);
        needed = widestLine(printed.font, text);
    }
    if (needed > room) {
        // Even so too wide: over more lines, below the control when it must.
        LayoutControl wrapped = c;
        // reportTextHeight takes font and width from the control, so a copy carries the reduced
        // font and widened room while the layout stays unchanged.
        wrapped.font = printed.font;
        wrapped.width = int(room);
        printed.wrap = true;
        printed.rect.setHeight(std::max<double>(placed.height, reportTextHeight(wrapped, text)));
    }
    return printed;
}

Report::Report(ReportLayout layout) : m_layout(std::move(layout)) {}

std::unique_ptr<Report> Report::load(const QString& layoutName, QString* error)
{
    ReportLayout layout;
    if (!loadReportLayout(layoutName, layout, error))
        return nullptr;
    return std::make_unique<Report>(std::move(layout));
}

// Changes the stored layout, so the caption holds for later output too. A missing control or one
// that is not a label gives false and changes nothing.
bool Report::setControlCaption(const QString& section, const QString& control, const QString& caption)
{
    LayoutControl* c = findControl(m_layout, section, control);
    if (!c || c->kind != ControlKind::Label)
        return false;
    c->caption = caption;
    return true;
}

QString Report::controlCaption(const QString& section, const QString& control) const
{
    // The cast only lets this share findControl; the control is read and not changed.
    LayoutControl* c = findControl(const_cast<ReportLayout&>(m_layout), section, control);
    return c ? c->caption : QString();
}

// Takes a copy, so later changes in the recordset do not reach the report. A closed recordset
// leaves neither fields nor rows, an open empty one keeps its field names, and one with rows is
// left on its first.
void Report::setDataSource(Recordset& recordset)
{
    m_records = ReportRecords{};
    if (recordset.IsNothing() || !recordset.IsOpen())
        return;
    m_records.fields = recordset.FieldNames();
    if (recordset.RecordCount() == 0)
        return;
    recordset.MoveFirst();
    while (!recordset.Eof()) {
        QStringList row;
        for (int i = 0; i < m_records.fields.size(); ++i)
            row.append(recordset.Fields(i).toString());
        m_records.rows.append(row);
        recordset.MoveNext();
    }
    recordset.MoveFirst();
}

QPageLayout Report::pageLayout() const
{
    const QPageSize a4(QPageSize::A4);
    const QPageLayout::Orientation orientation = m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The full rectangle already has width and height swapped for landscape.
    const QSizeF page = QPageLayout(a4, orientation, QMarginsF()).fullRect(QPageLayout::Point).size();
    // Equal margins centre the layout: 9000 twips are 450 points, so each side of a 595-point page
    // gets 72.5. At 11500 twips only 10 would remain, and the minimum of 18 is used.
    const double side = std::max(minimumSideMarginPoints, (page.width() - m_layout.width / twipsPerPoint) / 2.0);
    return QPageLayout(a4, orientation, QMarginsF(side, verticalMarginPoints, side, verticalMarginPoints),
                       QPageLayout::Point);
}

QList<PagePlan> Report::pages(int pageHeight) const
{
    return paginateReport(m_layout, m_records, pageHeight, reportTextHeight);
}

// Plans for the report's own A4 page, with no device needed.
QList<PagePlan> Report::pages() const
{
    return pages(printableHeightTwips(pageLayout()));
}

void Report::render(QPagedPaintDevice* device) const
{
    // The height comes from the device, whose page may differ from the report's own, for instance
    // after a change in the preview dialog.
    const QList<PagePlan> plan = pages(printableHeightTwips(device->pageLayout()));
    QPainter painter(device);
    // The painter's origin is the printable area's corner; one twip is dpi / 1440 pixels.
    const double scale = device->logicalDpiY() / 1440.0;
    for (int p = 0; p < plan.size(); ++p) {
        // The device starts on its first page, so a new one is asked for only between pages;
        // otherwise a blank sheet would come out.
        if (p > 0)
            device->newPage();
        for (const PlacedBand& band : plan[p].bands)
            paintBand(painter, m_layout, m_records, band, scale);
    }
}

bool Report::PrintReport(QPrinter* printer, QString* error) const
{
    if (!printer || !printer->isValid())
        return fail(error, QStringLiteral("no printer"));
    printer->setPageLayout(pageLayout());
    printer->setDocName(m_caption);
    // With full page on, the origin would be the paper's corner and the margins would be lost.
    printer->setFullPage(false);
    render(printer);
    // The painter inside render is gone by now, so the job has ended before its state is read.
    if (printer->printerState() == QPrinter::Error)
        return fail(error, QStringLiteral("the printer reported an error"));
    return true;
}

bool Report::exportPdf(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    {
        // The inner block destroys the writer, which works on the file, before the file is flushed
        // and committed.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(m_caption);
        writer.setPageLayout(pageLayout());
        render(&writer);
    }
    // A write that fails at the last flush (a full disk) must not be committed as complete.
    if (!file.flush() || !file.commit())
        return fail(error, file.errorString());
    return true;
}

// A format other than Html gives the text export. Until the commit succeeds, an existing file
// keeps its content.
bool Report::ExportReport(ExportFormat format, const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    const QByteArray bytes = (format == ExportFormat::Html ? htmlExport() : textExport()).toUtf8();
    // A write that fails at the last flush (a full disk) must not be committed as complete.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return fail(error, file.errorString());
    return true;
}

void Report::showPreview(QWidget* parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(m_caption);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a free area of 1920 by 1080 the window is 810 wide and 972 high; a narrow screen
        // limits the width to its own.
        preview.resize(std::min(area.width(), area.height() * 3 / 4), area.height() * 9 / 10);
    }
    // The preview asks for painting again when its page settings change, and each request plans
    // and draws the whole report. Capturing this holds because exec returns only after the dialog
    // is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { render(target); });
    preview.exec();
}
