/*
 * Keeps a widget aligned with one grid cell. place() stores the cell and shows the box; scroll,
 * header and viewport resize events then lead to follow(), which recomputes the geometry. A row of
 * -1 means nothing is placed, and follow() does nothing.
 */
#include "admintests/CellOverlay.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

CellOverlay::CellOverlay(QTableWidget* grid, QWidget* box) : QObject(grid), m_grid(grid), m_box(box)
{
    box->setParent(grid->viewport());
    box->hide();
    grid->viewport()->installEventFilter(this);
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &CellOverlay::follow);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CellOverlay::follow);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &CellOverlay::follow);
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, &CellOverlay::follow);
}

void CellOverlay::place(int row, int column)
{
    // Stored before scrolling, since scrollTo() can move the scroll bars, whose signals call
    // follow() with these values.
    m_row = row;
    m_column = column;
    m_grid->setCurrentCell(row, column);
    m_grid->scrollTo(m_grid->model()->index(row, column));
    follow();
    m_box->show();
    m_box->raise();
    m_box->setFocus();
}

void CellOverlay::hide()
{
    m_row = -1;
    m_column = -1;
    if (m_box)
        m_box->hide();
}

bool CellOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        follow();
    return QObject::eventFilter(watched, event);
}

void CellOverlay::follow()
{
    // The box is held by a QPointer, so it reads as null once destroyed elsewhere.
    if (m_row < 0 || !m_box)
        return;
    m_box->setGeometry(m_grid->visualRect(m_grid->model()->index(m_row, m_column)));
}
