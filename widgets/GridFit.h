#pragma once

#include <QList>

class QTableWidget;

// Columns that show their whole texts. Called after each fill and after each translation:
// every column widens to its widest heading or cell as drawn (the cell's own font, a margin
// either side), never narrower than its least width (the width the screen was designed with).
// A grid of fixed width grows so that every column shows; the screen's layout grows with it.

// The grid's least column widths in pixels, kept with the grid for every later fit.
void setLeastColumnWidths(QTableWidget* grid, const QList<int>& pixels);
QList<int> leastColumnWidths(const QTableWidget* grid);
void fitGridColumns(QTableWidget* grid);
// The width a grid takes to show every column: the columns, its frame, its row headings and
// room for its vertical scroll bar.
int widthShowingEveryColumn(const QTableWidget* grid);
// Widens the window of a shown grid, as far as the desktop's free area allows, until the grid
// shows every column (fitting widens columns past the widths the window was designed for).
void widenWindowToColumns(QTableWidget* grid);
// The width a column needs for its texts (without the least width).
int columnTextWidth(const QTableWidget* grid, int column);

// Shows a grid from its first row and column, leaving its current cell where it is. A grid not
// shown yet opens so: the view would otherwise bring its current cell into sight then.
void scrollGridHome(QTableWidget* grid);
