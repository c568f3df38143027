/*
 * Shortens the text at paint time only: ElideLabel prepares the label and installs a filter that
 * draws the cut text in place of the label's own painting. The text is measured against the
 * current width at every paint, so a resized label needs no further call.
 */
#include "widgets/ElidedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

class ElidingPainter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* label = qobject_cast<QLabel*>(watched);
        // Rich text is left to the label, since cutting its markup as plain text could split a
        // tag.
        if (!label || event->type() != QEvent::Paint || label->textFormat() == Qt::RichText)
            return false;
        const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        const QString text = label->fontMetrics().elidedText(label->text(), Qt::ElideRight, area.width());
        if (text == label->text())
            return false; // it fits: the label paints itself
        QPainter painter(label);
        label->style()->drawItemText(&painter, area, int(label->alignment()) | Qt::TextSingleLine,
                                     label->palette(), label->isEnabled(), text, label->foregroundRole());
        // Returning true stops the event; otherwise the label would paint its full text over the
        // shortened one.
        return true;
    }
};

} // namespace

void ElideLabel(QLabel* label)
{
    if (label->property("pulsoriaElided").toBool())
        return;
    label->setProperty("pulsoriaElided", true);
    label->setWordWrap(false);
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->setMinimumWidth(0);
    label->installEventFilter(new ElidingPainter(label));
}
