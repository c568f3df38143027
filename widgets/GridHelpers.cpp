/*
 * Reads, writes and formats table cells addressed as (column, row), the reverse of Qt's order. An
 * empty cell gets its item on the first write, through itemFor, which takes the column's alignment
 * from a property that applyGridFormat stores on the grid. Writing and bold work by moving the
 * current cell, so a caller that needs the old position must save it first.
 */
#include "widgets/GridHelpers.h"

#include <QFontMetrics>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <stdexcept>

namespace {

// Valid indexes run from 0 to the count minus 1; a wrong one throws here, where QTableWidget::item
// would just return null.
void requireCell(const QTableWidget* grid, int column, int row)
{
    if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount())
        throw std::out_of_range("grid cell outside the grid");
}

const char* const alignmentsProperty = "pulsoriaColumnAlignments";

// Alignment is set once, when the item is made; an existing item is returned as it is. Without a
// stored format for the column the new item keeps Qt's default alignment. The grid owns the item
// after setItem.
QTableWidgetItem* itemFor(QTableWidget* grid, int column, int row)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        const QVariantList alignments = grid->property(alignmentsProperty).toList();
        if (column < alignments.size())
            item->setTextAlignment(Qt::Alignment(alignments.at(column).toInt()) | Qt::AlignVCenter);
        grid->setItem(row, column, item);
    }
    return item;
}

// Acts on the current cell, so callers go through Situar_Cela first. A blank cell gets an item
// here, because the font needs one to be kept in.
void setCurrentBold(QTableWidget* grid, bool bold)
{
    QTableWidgetItem* item = itemFor(grid, grid->currentColumn(), grid->currentRow());
    // A cell without a font of its own shows in the grid's.
    QFont font = item->data(Qt::FontRole).isValid() ? item->font() : grid->font();
    font.setBold(bold);
    item->setFont(font);
}

} // namespace

QTableWidget* newGrid(const QString& name, QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setTabKeyNavigation(false);
    return grid;
}

void Situar_Cela(QTableWidget* grid, int column, int row)
{
    requireCell(grid, column, row);
    grid->setCurrentCell(row, column);
}

QString Llegir_Cela(QTableWidget* grid, int column, int row)
{
    requireCell(grid, column, row);
    const QTableWidgetItem* item = grid->item(row, column);
    // Reading moves no current cell, which is what the callers rely on.
    return item ? item->text() : QString();
}

void Escriure_Cela(QTableWidget* grid, const QString& text, int column, int row)
{
    Situar_Cela(grid, column, row);
    itemFor(grid, column, row)->setText(text);
}

void Columna_Negreta(QTableWidget* grid, int column, bool bold)
{
    // A grid with only its heading row gives last = 0, so the loop makes no pass and the current
    // cell stays where it was.
    const int last = grid->rowCount() - 1;
    for (int row = 1; row <= last; ++row) {
        Situar_Cela(grid, column, row);
        setCurrentBold(grid, bold);
    }
}

void Fila_Negreta(QTableWidget* grid, bool bold)
{
    // With no current cell this is -1, and the first Situar_Cela throws.
    const int row = grid->currentRow();
    const int last = grid->columnCount() - 1;
    for (int column = 0; column <= last; ++column) {
        Situar_Cela(grid, column, row);
        setCurrentBold(grid, bold);
    }
}

int Posicio_Cela(int a, int b, int c)
{
    // Row 2 of a grid with 5 columns, column 3, gives 2 * 5 + 3 = 13; the first two arguments can
    // be swapped without changing the result.
    return a * b + c;
}

QList<GridColumnFormat> readGridFormat(const QString& format)
{
    QList<GridColumnFormat> columns;
    // "<Name|>Errors|Time" gives Name on the left, Errors on the right and Time on the left by
    // default. An empty format still yields one column with an empty heading.
    for (const QString& part : format.split(QLatin1Char('|'))) {
        GridColumnFormat column;
        column.text = part;
        if (part.startsWith(QLatin1Char('<')) || part.startsWith(QLatin1Char('>'))) {
            column.alignment = part.startsWith(QLatin1Char('>')) ? Qt::AlignRight : Qt::AlignLeft;
            column.text = part.mid(1);
        }
        columns.append(column);
    }
    return columns;
}

void applyGridFormat(QTableWidget* grid, const QString& format)
{
    const QList<GridColumnFormat> columns = readGridFormat(format);
    QVariantList alignments;
    for (const GridColumnFormat& c : columns)
        alignments.append(static_cast<int>(c.alignment));
    // Stored before the loop below, because itemFor reads it when it creates the heading cells.
    grid->setProperty(alignmentsProperty, alignments);
    grid->setColumnCount(static_cast<int>(columns.size()));
    if (grid->rowCount() < 1)
        grid->setRowCount(1);
    const QFontMetrics metrics(grid->font());
    for (int c = 0; c < columns.size(); ++c) {
        QTableWidgetItem* heading = itemFor(grid, c, 0);
        heading->setText(columns.at(c).text);
        // Cells that already have an item are realigned here; blank ones take the new alignment
        // when they are first written.
        for (int row = 1; row < grid->rowCount(); ++row)
            if (QTableWidgetItem* item = grid->item(row, c))
                item->setTextAlignment(columns.at(c).alignment | Qt::AlignVCenter);
        grid->setColumnWidth(c, metrics.horizontalAdvance(columns.at(c).text) + 8);
    }
}
