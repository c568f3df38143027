#include "app/AltChords.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Alt, with or without Shift: Ctrl+Alt is AltGr as remote sessions send it, and X11's AltGr
// (the level shift) carries no Alt at all.
bool isAltChord(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::AltModifier;
}

class AltChordFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!isAltChord(key->modifiers()) || text.isEmpty() || !text.front().isPrint())
            return false;
        // An open menu takes Alt+letter as the letter of one of its items.
        return static_cast<QWidget*>(watched)->window()->windowType() != Qt::Popup;
    }
};

} // namespace

void AltChords::install()
{
    static QPointer<AltChordFilter> installed;
    if (installed || !qApp)
        return;
    installed = new AltChordFilter(qApp);
    qApp->installEventFilter(installed);
}
