/*
 * Builds two overlapping labels at fixed places inside a widget of fixed size, then passes each
 * new caption or font to both so that the shadow keeps matching the text.
 */
#include "widgets/LbEtiqueta.h"

#include <QLabel>

namespace {

struct LabelPlace
{
    QRect geometry;
    QColor colour;
};

// Pixels at 96 dpi; the shadow sits one pixel right of and below the caption.
const LabelPlace places[3] = {
    {},
    {QRect(7, 4, 413, 18), QColor()},
    {QRect(8, 5, 413, 19), QColor(192, 192, 192)},
};

} // namespace

LbEtiqueta::LbEtiqueta(QWidget* parent) : QWidget(parent), m_font(font())
{
    setFixedSize(425, 29);
    QFont designFont(QStringLiteral("Arial"));
    designFont.setBold(true);
    // The shadow is made first, because Qt stacks later siblings on top and the caption has to
    // cover it.
    for (int i = 2; i >= 1; --i) {
        auto* label = new QLabel(QStringLiteral("lbEtiqueta"), this);
        label->setObjectName(QStringLiteral("lbEtiqueta_%1").arg(i));
        label->setGeometry(places[i].geometry);
        label->setFont(designFont);
        // The caption's entry holds an invalid colour, so label 1 keeps the text colour of its
        // palette.
        if (places[i].colour.isValid()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, places[i].colour);
            label->setPalette(palette);
        }
        lbEtiqueta[i] = label;
    }
}

void LbEtiqueta::setCaption(const QString& caption)
{
    m_caption = caption;
    lbEtiqueta[1]->setText(caption);
    lbEtiqueta[2]->setText(caption);
}

void LbEtiqueta::setFont(const QFont& font)
{
    m_font = font;
    lbEtiqueta[1]->setFont(font);
    lbEtiqueta[2]->setFont(font);
}
