/*
 * Filters a path box's events so that focus selects its text and Enter acts as Tab.
 */
#include "maintenance/PathBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

void PathBox::install(QLineEdit* box)
{
    box->installEventFilter(new PathBox(box));
}

PathBox::PathBox(QLineEdit* box) : QObject(box), box_(box) {}

bool PathBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // A click places the cursor after the focus arrives: select once it has.
        QTimer::singleShot(0, box_, &QLineEdit::selectAll);
        // The box still handles the focus event itself.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // Delivered at once, so a local event is enough; it passes this filter again and goes
            // through, being Tab. Returning true then swallows the Enter.
            QCoreApplication::sendEvent(box_, &tab);
            return true;
        }
    }
    return false;
}
