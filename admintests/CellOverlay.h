#pragma once

#include <QObject>
#include <QPointer>

class QTableWidget;
class QWidget;

// Lays an editing box over one cell of a grid and keeps it there while the grid scrolls or
// its columns and size change. The box becomes a child of the grid's viewport.
class CellOverlay : public QObject
{
    Q_OBJECT

public:
    CellOverlay(QTableWidget* grid, QWidget* box);

    // Covers (row, column), shows the box and gives it the focus.
    void place(int row, int column);
    void hide();
    bool isPlaced() const { return m_row >= 0; }
    int row() const { return m_row; }
    int column() const { return m_column; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QTableWidget* m_grid;
    QPointer<QWidget> m_box;
    int m_row = -1;
    int m_column = -1;
};
