/*
 * Paints its pictures with QPainter: the helpers book, sheet and mark each return a pixmap, and
 * the public functions turn a key or an index into a helper, a colour and a size. Course colours
 * come from the one table in kindColour, so a kind looks alike wherever it is shown. Pictures are
 * not cached; each call paints a new one.
 */
#include "widgets/CourseListIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

constexpr int iconSize = 16;

// One colour per kind of course, shared by the course list, the chooser and its pictures.
QColor kindColour(int kind)
{
    static const std::array<QColor, 5> colours{QColor(40, 110, 200), QColor(60, 150, 70),
                                               QColor(210, 120, 30), QColor(150, 70, 170),
                                               QColor(110, 110, 110)};
    // Kinds 1 to 5 read entries 0 to 4; any other number falls back to entry 4, the grey of the
    // added courses, so at() cannot throw.
    return colours.at(kind >= 1 && kind <= 5 ? kind - 1 : 4);
}

QPixmap blank(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined contents, so it is cleared before a helper paints only
    // part of it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A book with a coloured cover: a course.
QPixmap book(const QColor& cover, int size = iconSize)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are laid out on a square of 16 units and scaled: size 64 gives u = 4, so the
    // cover becomes 44 by 52 pixels with an outline 4 pixels wide.
    const qreal u = size / 16.0;
    p.setPen(QPen(cover.darker(150), u));
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(2 * u, 1.5 * u, 11 * u, 13 * u), 1.5 * u, 1.5 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white strip runs from unit 12 to 14 while the cover ends at 13, so it juts out on the
    // right like the edge of the pages.
    p.drawRect(QRectF(12 * u, 3 * u, 2 * u, 10.5 * u));
    p.setBrush(cover.lighter(160));
    p.drawRect(QRectF(5 * u, 4 * u, 6 * u, 2 * u));
    return pixmap;
}

// A sheet of paper, open (selected) or plain: a lesson or an exercise.
QPixmap sheet(const QColor& ink, bool selected, bool lined)
{
    QPixmap pixmap = blank(iconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(selected ? QColor(255, 245, 190) : Qt::white);
    // Coordinates on half pixels centre the one-pixel pen on whole pixels, which keeps the
    // antialiased outline sharp.
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(QPen(ink, 1));
    // Lines start at y = 4.5 and lie 2.5 apart: two end at 7 and four at 12, above the sheet's
    // lower edge at 14.5.
    const int lines = lined ? 4 : 2;
    for (int i = 0; i < lines; ++i)
        p.drawLine(QPointF(5.5, 4.5 + 2.5 * i), QPointF(10.5, 4.5 + 2.5 * i));
    return pixmap;
}

QPixmap mark(bool passed)
{
    QPixmap pixmap = blank(iconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(passed ? QColor(30, 140, 50) : QColor(220, 30, 30), 2.5, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    if (passed) {
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return pixmap;
}

QIcon withSelected(const QPixmap& normal, const QPixmap& selected)
{
    QIcon icon(normal);
    icon.addPixmap(selected, QIcon::Selected);
    return icon;
}

} // namespace

QString courseListIconKey(int curso)
{
    static const std::array<const char*, 4> keys{"Aprendizaje", "Alfanumerico", "Velocidad",
                                                 "Dictados"};
    return curso >= 1 && curso <= 4 ? QString::fromLatin1(keys.at(curso - 1))
                                    : QStringLiteral("Adicional");
}

QIcon courseListIcon(const QString& key)
{
    // Kind 5 has no key of its own in courseListIconKey and yields "Adicional", so this loop
    // covers the four built-in courses and the added ones, each with the colour of its number.
    for (int kind = 1; kind <= 5; ++kind)
        if (key == courseListIconKey(kind))
            return QIcon(book(kindColour(kind)));
    if (key == QLatin1String("Leccion"))
        return QIcon(sheet(QColor(120, 120, 120), false, false));
    if (key == QLatin1String("LeccionSel"))
        return QIcon(sheet(QColor(40, 40, 40), true, false));
    return {};
}

QIcon doneTextIcon(int index)
{
    // mark() knows only two looks, so without this test any other index would show as a failed
    // exercise.
    if (index != 1 && index != 2)
        return {};
    return QIcon(mark(index == 1));
}

QPixmap chooserImage(int index)
{
    switch (index) {
    case 1:
        return book(kindColour(1));
    case 2:
        return sheet(QColor(120, 120, 120), false, true);
    case 3:
        return book(kindColour(1).lighter(130));
    case 4:
        return sheet(QColor(40, 40, 40), true, true);
    case 5:
    case 6:
    case 7:
        // Images 5, 6 and 7 become kinds 1, 2 and 3, so an added course takes the colour of the
        // built-in course of its type.
        return book(kindColour(index - 4));
    default:
        return {};
    }
}

QIcon chooserIcon(int image, int selectedImage)
{
    return withSelected(chooserImage(image), chooserImage(selectedImage));
}

QPixmap coursePicture(int kind)
{
    return book(kindColour(kind), 64);
}
