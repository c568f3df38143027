/*
 * Watches key presses through an event filter on the whole application and compares Alt plus the
 * key with the mnemonics of the screen's buttons. The press is eaten only when at least one button
 * matches and no matching button is usable.
 */
#include "widgets/DisabledAccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

namespace {

class AccessKeySwallower : public QObject
{
public:
    explicit AccessKeySwallower(QWidget* screen) : QObject(screen), screen_(screen)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !screen_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but Alt together with Shift or Ctrl is another combination
        // and passes.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        auto* target = static_cast<QWidget*>(watched);
        // Only a screen that is itself a window can match here.
        if (target->window() != screen_)
            return false;
        const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
        bool greyed = false;
        for (QAbstractButton* button : screen_->findChildren<QAbstractButton*>()) {
            if (QKeySequence::mnemonic(button->text()) != pressed)
                continue;
            // A usable button with the key takes it through its shortcut: nothing to stop.
            if (button->isEnabled() && button->isVisible())
                return false;
            // The search goes on, because a later button with the same key may be usable. A hidden
            // button counts like a disabled one.
            greyed = true;
        }
        return greyed;
    }

private:
    QPointer<QWidget> screen_;
};

} // namespace

void SwallowDisabledAccessKeys(QWidget* screen)
{
    new AccessKeySwallower(screen);
}
