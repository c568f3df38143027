#include "widgets/GridHelpers.h"

#include <QTableWidget>
#include <QTableWidgetItem>

#include <stdexcept>

namespace {

void requireCell(const QTableWidget* grid, int column, int row)
{
    if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount())
        throw std::out_of_range("grid cell outside the grid");
}

QTableWidgetItem* itemFor(QTableWidget* grid, int column, int row)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

void setCurrentBold(QTableWidget* grid, bool bold)
{
    QTableWidgetItem* item = itemFor(grid, grid->currentColumn(), grid->currentRow());
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

} // namespace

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
    const int last = grid->rowCount() - 1;
    for (int row = 1; row <= last; ++row) {
        Situar_Cela(grid, column, row);
        setCurrentBold(grid, bold);
    }
}

void Fila_Negreta(QTableWidget* grid, bool bold)
{
    const int row = grid->currentRow();
    const int last = grid->columnCount() - 1;
    for (int column = 0; column <= last; ++column) {
        Situar_Cela(grid, column, row);
        setCurrentBold(grid, bold);
    }
}

int Posicio_Cela(int a, int b, int c)
{
    return a * b + c;
}
