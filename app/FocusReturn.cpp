#include "app/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace {

// Where a dialog was opened from: the window then active and its control with the focus. A child
// of the dialog, so it goes with it.
class Opener : public QObject
{
public:
    using QObject::QObject;
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};

Opener* openerOf(QDialog* dialog)
{
    for (QObject* child : dialog->children())
        if (auto* opener = dynamic_cast<Opener*>(child))
            return opener;
    return nullptr;
}

class FocusReturner : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown or hidden by the program; a window the desktop minimises or restores is not left.
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        if (event->type() == QEvent::Show)
            remember(dialog);
        else
            giveBack(dialog);
        return false;
    }

private:
    static void remember(QDialog* dialog)
    {
        if (openerOf(dialog))
            return;
        QWidget* active = QApplication::activeWindow();
        QWidget* from = active && active != dialog ? active
                        : dialog->parentWidget()   ? dialog->parentWidget()->window()
                                                   : nullptr;
        if (!from)
            return;
        auto* opener = new Opener(dialog);
        opener->window = from;
        opener->focus = from == active ? QApplication::focusWidget() : from->focusWidget();
    }

    static void giveBack(QDialog* dialog)
    {
        Opener* opener = openerOf(dialog);
        if (!opener)
            return;
        const QPointer<QWidget> window = opener->window;
        const QPointer<QWidget> focus = opener->focus;
        const QPointer<QDialog> closed = dialog;
        delete opener;
        // Once the hide is done (Qt has let go of the closed window by then): a window made
        // active meanwhile keeps the keyboard.
        QMetaObject::invokeMethod(
            qApp,
            [window, focus, closed] {
                QWidget* active = QApplication::activeWindow();
                if (!window || !window->isVisible()
                    || (active && active != closed && active != window && active->isVisible()))
                    return;
                if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
                    focus->setFocus(Qt::ActiveWindowFocusReason);
                if (active != window)
                    window->activateWindow();
            },
            Qt::QueuedConnection);
    }
};

} // namespace

namespace FocusReturn {

void install()
{
    static FocusReturner* returner = nullptr;
    if (returner)
        return;
    returner = new FocusReturner(qApp);
    qApp->installEventFilter(returner);
}

} // namespace FocusReturn
