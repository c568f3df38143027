#include "widgets/GridFit.h"

#include "widgets/ScreenHelpers.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QTableWidget>
#include <QEvent>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <map>

namespace {

const char* const leastWidthsProperty = "leastColumnWidths";
const char* const homePendingProperty = "scrollHomeWhenShown";
// Room either side of a cell's text.
constexpr int cellMargin = 6;

// Text widths in one font, each distinct line measured whole, once: a listing of hundreds of
// rows repeats most of its texts (courses, lessons, figures). A line is as wide as it is drawn,
// shaped whole: its characters' advances, each rounded to a pixel, add up to less than a long
// run of narrow letters takes, and a surrogate pair or a combining mark is no character alone.
class TextWidths
{
public:
    explicit TextWidths(const QFont& font) : m_metrics(font) {}

    // A cell shows one line: the widest of its lines counts.
    int text(const QString& text)
    {
        if (!text.contains(QLatin1Char('\n')))
            return line(text);
        int widest = 0;
        for (const QString& each : text.split(QLatin1Char('\n')))
            widest = std::max(widest, line(each));
        return widest;
    }

private:
    int line(const QString& text)
    {
        auto it = m_widths.constFind(text);
        if (it == m_widths.cend())
            it = m_widths.insert(text, m_metrics.horizontalAdvance(text));
        return *it;
    }

    QFontMetrics m_metrics;
    QHash<QString, int> m_widths;
};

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
    TextWidths plain(grid->font());
    // Cells with a font of their own (bold captions), by font.
    std::map<QString, TextWidths> own;
    int widest = 0;
    if (!grid->horizontalHeader()->isHidden()) {
        if (const QTableWidgetItem* head = grid->horizontalHeaderItem(column))
            widest = TextWidths(grid->horizontalHeader()->font()).text(head->text()) + 2 * cellMargin;
    }
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, column);
        if (!item)
            continue;
        const QString text = item->text();
        if (text.isEmpty())
            continue;
        const QVariant fontData = item->data(Qt::FontRole);
        int width = 0;
        if (fontData.isValid()) {
            const QFont font = fontData.value<QFont>();
            width = own.try_emplace(font.key(), font).first->second.text(text);
        } else {
            width = plain.text(text);
        }
        widest = std::max(widest, width + 2 * cellMargin);
    }
    return widest;
}

void fitGridColumns(QTableWidget* grid)
{
    const QList<int> least = leastColumnWidths(grid);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int width = std::max(least.value(c), columnTextWidth(grid, c));
        if (grid->columnWidth(c) != width)
            grid->setColumnWidth(c, width);
    }
    // A fixed-width grid grows to show every column.
    if (grid->minimumWidth() == grid->maximumWidth()) {
        const int width = widthShowingEveryColumn(grid);
        if (width > grid->width())
            grid->setFixedWidth(width);
    }
}

int widthShowingEveryColumn(const QTableWidget* grid)
{
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            width += grid->columnWidth(c);
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->width();
    if (grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += grid->verticalScrollBar()->sizeHint().width();
    return width;
}

void widenWindowToColumns(QTableWidget* grid)
{
    if (!grid->isVisible())
        return;
    QWidget* window = grid->window();
    if (QLayout* layout = window->layout())
        layout->activate();
    const int missing = widthShowingEveryColumn(grid) - grid->width();
    if (missing > 0)
        fitWindowToScreen(window, window->size() + QSize(missing, 0));
}
