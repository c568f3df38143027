/*
 * Gives a result grid its shared look and keeps its heading row in view. The delegate paints row 0
 * differently from the data rows, and a second view, filtered to that row of the same model, is
 * laid over the top of the grid. The overlay uses the grid's own delegate, so both draw the
 * heading alike, and signals and an event filter keep its size, column widths and horizontal
 * position in step with the grid.
 */
#include "statistics/FollowUpGrid.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableWidget>

namespace {

const QColor HeadingColour(0, 128, 128);

// Only the heading row of the grid's model.
class HeadingRowOnly : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The proxy keeps source row 0 as its own row 0, so the delegate's row test also holds in the
    // overlay.
    bool filterAcceptsRow(int row, const QModelIndex&) const override { return row == 0; }
};

} // namespace

void FollowUpGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call fills the option from the model first; the heading colours must come after it
    // or they would be overwritten.
    QStyledItemDelegate::initStyleOption(option, index);
    // The heading never looks selected or focused, even when its cell is current. A data cell with
    // a brush of its own keeps it.
    if (index.row() == 0) {
        option->backgroundBrush = HeadingColour;
        option->palette.setColor(QPalette::Text, Qt::white);
        option->state &= ~QStyle::State_Selected;
        option->state &= ~QStyle::State_HasFocus;
    } else if (option->backgroundBrush.style() == Qt::NoBrush) {
        // The grid's own base is the grey beyond the cells; cells take the window colours.
        option->backgroundBrush = QApplication::palette().brush(QPalette::Base);
    }
}

void FollowUpGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.row() == 0) {
        painter->save();
        painter->setPen(Qt::black);
        // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle,
        // so a 100 by 20 cell is drawn as 99 by 19 to keep all four lines inside it.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

FrozenHeadingRow::FrozenHeadingRow(QTableWidget* grid) : QTableView(grid), m_grid(grid)
{
    setObjectName(grid->objectName() + QStringLiteral("_heading"));
    auto* headingOnly = new HeadingRowOnly(this);
    headingOnly->setSourceModel(grid->model());
    setModel(headingOnly);
    // The delegate is read from the grid here, so it must already be set on the grid when this
    // view is built.
    setItemDelegate(grid->itemDelegate());
    setFont(grid->font());
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(grid->horizontalScrollMode());

    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                setColumnWidth(column, width);
                followGrid();
            });
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this] { followGrid(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
    connect(grid->model(), &QAbstractItemModel::columnsInserted, this, [this] { followGrid(); });
    connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [this] { followGrid(); });
    // The viewport reports changes of the visible area, the grid itself changes of font; both can
    // move or resize the heading.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    followGrid();
}

bool FrozenHeadingRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::FontChange)
        followGrid();
    return QTableView::eventFilter(watched, event);
}

void FrozenHeadingRow::followGrid()
{
    // Widths and size are set before the scroll position, because a scroll bar clamps a value
    // outside its current range.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (columnWidth(c) != m_grid->columnWidth(c))
            setColumnWidth(c, m_grid->columnWidth(c));
    if (m_grid->rowCount() > 0)
        setRowHeight(0, m_grid->rowHeight(0));
    const QRect viewport = m_grid->viewport()->geometry();
    // The view is a child of the grid, not of the viewport, so the viewport's geometry is already
    // in the right coordinates. Without rows the height is 0 and nothing shows.
    setGeometry(viewport.left(), viewport.top(), viewport.width(), m_grid->rowCount() > 0 ? m_grid->rowHeight(0) : 0);
    horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
    raise();
}

// The headings must already be in row 0, since only existing items are recoloured. Call it once
// per grid, as each call adds another overlay.
void styleFollowUpGrid(QTableWidget* grid)
{
    grid->setItemDelegate(new FollowUpGridDelegate(grid));
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(192,192,192); background-color: rgb(192,192,192); }"));
    for (int c = 0; c < grid->columnCount(); ++c)
        if (QTableWidgetItem* head = grid->item(0, c)) {
            head->setData(Qt::BackgroundRole, QVariant());
            head->setForeground(Qt::white);
        }
    // The grid becomes the parent and deletes the view with itself.
    new FrozenHeadingRow(grid);
}
