/*
 * Gives option boxes their focus and Enter behaviour through an event filter, and reads the text a
 * box shows as a penalty or a time limit.
 */
#include "admintests/OptionBoxes.h"

#include "core/KeyHandling.h"
#include "core/TimeHelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

void OptionBoxBehaviour::install(QLineEdit* box, const QString& inputMask)
{
    if (!inputMask.isEmpty())
        box->setInputMask(inputMask);
    // The box is the filter's parent, so Qt deletes the filter with the box.
    box->installEventFilter(new OptionBoxBehaviour(box));
}

bool OptionBoxBehaviour::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the caret.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Premer_Tecla(QStringLiteral("\t"));
            // Consumed here, so Enter reaches neither the box nor the dialog's default button.
            return true;
        }
    }
    return false;
}

double penaltyOfBox(const QString& shown)
{
    return leadingNumber(shown);
}

QString timeLimitOfBox(const QString& shown)
{
    return Segons_Hora(Hora_Segons(shown));
}
