#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QTableWidget;
class QWidget;

// Cell helpers of the result grids. A result grid is a QTableWidget whose rows and columns are
// numbered as the grid shows them: row 0 and column 0 are the grid's own heading row and column
// (ordinary cells, the widget's built-in headers stay hidden). The grid's current cell is the
// QTableWidget current cell; a cell without an item reads as empty and gets one when written.

// A grid of a screen, named: Tab and Shift+Tab leave it for the next and the previous control,
// the arrow keys move between its cells (Qt's Tab from cell to cell, round its blank rows,
// would keep the focus in it for good).
QTableWidget* newGrid(const QString& name, QWidget* parent);

// Makes (row, column) the current cell.
void Situar_Cela(QTableWidget* grid, int column, int row);
// Text of a cell; the current cell is left as it was.
QString Llegir_Cela(QTableWidget* grid, int column, int row);
// Writes a cell's text; the grid stays on that cell.
void Escriure_Cela(QTableWidget* grid, const QString& text, int column, int row);
// Bold on or off for rows 1..last of a column (the heading row is not touched); the grid is
// left on the column's last row.
void Columna_Negreta(QTableWidget* grid, int column, bool bold);
// Bold on or off for every column of the current row; the grid is left on the last column.
void Fila_Negreta(QTableWidget* grid, bool bold);

// Index of a cell in a grid's flat list of cell texts, row by row: callers pass
// (row, column count, column) or (column count, row, column).
int Posicio_Cela(int a, int b, int c);

// A grid's header format string: columns separated by "|"; a column starts with "<" (left) or
// ">" (right) and the rest, trailing blanks included, is its heading text and sets its width.
struct GridColumnFormat
{
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
};
QList<GridColumnFormat> readGridFormat(const QString& format);
// Gives the grid the format's columns: their count, row 0's texts, widths from the headings'
// length, and the alignment every cell of the column gets when written (Escriure_Cela).
void applyGridFormat(QTableWidget* grid, const QString& format);
