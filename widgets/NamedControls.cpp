/*
 * Makes labels and push buttons with their objectName already set, owned by the parent when one is
 * given. The form with a tooltip goes through the plain one, so both make the same button.
 */
#include "widgets/NamedControls.h"

#include "widgets/ReturnKeyButton.h"

#include <QLabel>

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new ReturnKeyButton(text, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* namedButton(const QString& name, const QString& text, const QString& tip, QWidget* parent)
{
    QPushButton* button = namedButton(name, text, parent);
    button->setToolTip(tip);
    return button;
}
