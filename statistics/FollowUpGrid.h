#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QTableWidget;

// The look every result grid of the follow-up screens shares: a heading row in RGB(0,128,128)
// with white text and black lines, cells in the window colours, the selection in the highlight
// colours, grid lines and the area beyond the last cell in RGB(192,192,192).
class FollowUpGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Row 0 of a result grid is its heading row, an ordinary row of the model; this one-row view
// over the same model lies on top of the grid's viewport so the headings stay in view while the
// rows scroll. It follows the grid's column widths and horizontal scrolling.
class FrozenHeadingRow : public QTableView
{
    Q_OBJECT

public:
    explicit FrozenHeadingRow(QTableWidget* grid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followGrid();

    QTableWidget* m_grid;
};

// Gives `grid` the shared look and its frozen heading row.
void styleFollowUpGrid(QTableWidget* grid);
