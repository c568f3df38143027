/*
 * Paints a small envelope, closed or with its flap raised, into a label that starts hidden and
 * turns a double click into the doubleClicked signal.
 */
#include "app/MailIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap envelope(bool open)
{
    QPixmap picture(40, 30);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0, 0), 1.5));
    painter.setBrush(QColor(0xFF, 0xFF, 0xB9));
    // Both bodies end at y 28 (10 + 18 or 4 + 24); the open one starts lower to leave room for the
    // flap's tip at y 1.
    const QRectF body(2, open ? 10 : 4, 36, open ? 18 : 24);
    painter.drawRect(body);
    if (open)
        painter.drawPolygon(QPolygonF({body.topLeft(), QPointF(20, 1), body.topRight()}));
    painter.drawPolyline(QPolygonF({body.topLeft(), QPointF(20, body.center().y() + 2), body.topRight()}));
    return picture;
}

} // namespace

MailIcon::MailIcon(bool open, QWidget* parent) : QLabel(parent)
{
    setPixmap(envelope(open));
    setToolTip(QStringLiteral("Obtener mensajes ..."));
    setVisible(false);
}

void MailIcon::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
