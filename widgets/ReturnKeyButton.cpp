#include "widgets/ReturnKeyButton.h"

#include <QKeyEvent>

namespace {

// Return, or Enter of the keypad, with no modifier held.
bool isEnter(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
           && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The same press or release, as the Space key the button already answers.
QKeyEvent asSpace(const QKeyEvent& event)
{
    return QKeyEvent(event.type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                     event.isAutoRepeat(), event.count());
}

} // namespace

ReturnKeyButton::ReturnKeyButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
}

bool ReturnKeyButton::showsFocus() const
{
    // The styles draw a focus only once the window's focus has moved by the keyboard.
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void ReturnKeyButton::showFocus(QWidget* button)
{
    button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    button->setFocus(Qt::OtherFocusReason);
    button->update();
}

void ReturnKeyButton::keyPressEvent(QKeyEvent* event)
{
    if (!isEnter(*event)) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (!showsFocus()) {
        event->ignore();
        return;
    }
    QKeyEvent space = asSpace(*event);
    QPushButton::keyPressEvent(&space);
    event->setAccepted(space.isAccepted());
}

void ReturnKeyButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!isEnter(*event)) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    QKeyEvent space = asSpace(*event);
    QPushButton::keyReleaseEvent(&space);
    event->setAccepted(space.isAccepted());
}
