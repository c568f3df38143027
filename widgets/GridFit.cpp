#include "widgets/GridFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QEvent>
#include <QPointer>
#include <QVariant>

#include <algorithm>

namespace {

const char* const leastWidthsProperty = "leastColumnWidths";
const char* const homePendingProperty = "scrollHomeWhenShown";
// Room either side of a cell's text.
constexpr int cellMargin = 6;

int textWidth(const QFontMetrics& metrics, const QString& text)
{
    // A cell shows one line: the widest of its lines counts.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void scrollNow(QTableWidget* grid)
{
    grid->scrollToTop();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->minimum());
}

// Scrolls a grid home once it has been shown, after the view has brought its current cell
// into sight.
class HomeOnShow : public QObject
{
public:
    explicit HomeOnShow(QTableWidget* grid) : QObject(grid) { setObjectName(QStringLiteral("HomeOnShow")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* grid = static_cast<QTableWidget*>(watched);
        if (event->type() == QEvent::Show && grid->property(homePendingProperty).toBool()) {
            grid->setProperty(homePendingProperty, false);
            QPointer<QTableWidget> shown(grid);
            QMetaObject::invokeMethod(
                grid, [shown] { if (shown) scrollNow(shown); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void scrollGridHome(QTableWidget* grid)
{
    scrollNow(grid);
    if (grid->isVisible())
        return;
    grid->setProperty(homePendingProperty, true);
    if (!grid->findChild<HomeOnShow*>(QStringLiteral("HomeOnShow"), Qt::FindDirectChildrenOnly))
        grid->installEventFilter(new HomeOnShow(grid));
}

void setLeastColumnWidths(QTableWidget* grid, const QList<int>& pixels)
{
    QVariantList widths;
    for (int w : pixels)
        widths.append(w);
    grid->setProperty(leastWidthsProperty, widths);
}

QList<int> leastColumnWidths(const QTableWidget* grid)
{
    QList<int> pixels;
    for (const QVariant& w : grid->property(leastWidthsProperty).toList())
        pixels.append(w.toInt());
    return pixels;
}

int columnTextWidth(const QTableWidget* grid, int column)
{
    const QFontMetrics plain(grid->font());
    int widest = 0;
    if (!grid->horizontalHeader()->isHidden()) {
        if (const QTableWidgetItem* head = grid->horizontalHeaderItem(column))
            widest = QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(head->text()) + 2 * cellMargin;
    }
    // Only the longest texts can be the widest: a text of half their length is not measured.
    qsizetype longest = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QTableWidgetItem* item = grid->item(r, column))
            longest = std::max(longest, item->text().size());
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, column);
        if (!item || item->text().isEmpty() || 2 * item->text().size() < longest)
            continue;
        const QVariant font = item->data(Qt::FontRole);
        const int width = font.isValid() ? textWidth(QFontMetrics(font.value<QFont>()), item->text())
                                         : textWidth(plain, item->text());
        widest = std::max(widest, width + 2 * cellMargin);
    }
    return widest;
}

void fitGridColumns(QTableWidget* grid)
{
    const QList<int> least = leastColumnWidths(grid);
    int total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int width = std::max(least.value(c), columnTextWidth(grid, c));
        if (grid->columnWidth(c) != width)
            grid->setColumnWidth(c, width);
        if (!grid->isColumnHidden(c))
            total += width;
    }
    // A fixed-width grid grows to show every column.
    if (grid->minimumWidth() == grid->maximumWidth()) {
        int width = total + 2 * grid->frameWidth();
        if (!grid->verticalHeader()->isHidden())
            width += grid->verticalHeader()->width();
        if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            width += grid->verticalScrollBar()->sizeHint().width();
        if (width > grid->width())
            grid->setFixedWidth(width);
    }
}
