#include "widgets/NamedControls.h"

#include <QLabel>
#include <QPushButton>

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* namedButton(const QString& name, const QString& text, const QString& tip, QWidget* parent)
{
    QPushButton* button = namedButton(name, text, parent);
    button->setToolTip(tip);
    return button;
}
