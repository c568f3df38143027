/*
 * Creates labelled parts for dialogs, each with an object name and owned by the parent passed in,
 * so callers don't delete them.
 */
#include "maintenance/DialogParts.h"

#include <QFrame>
#include <QLabel>

namespace DialogParts {

QLabel* Explanation(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QFrame* Panel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QLabel* Picture(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The icon comes from the parent's style, so unlike in the other two functions the parent must
    // not be null.
    label->setPixmap(parent->style()->standardIcon(icon).pixmap(48, 48));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

} // namespace DialogParts
