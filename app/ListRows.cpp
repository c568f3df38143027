/*
 * Wraps the application's style so that text rows of lists and trees leave room for accented
 * capitals. sizeFromContents takes the wrapped style's size and raises its height where accentRise
 * says the font needs more.
 */
#include "app/ListRows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

namespace {

// Pixels the accents of the capitals of Spanish, Catalan and English rise above the font's line.
int accentRise(const QFont& font)
{
    // Measured once per font, since row sizes are asked for very often.
    static QHash<QString, int> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    const QFontMetrics metrics(font);
    // The rectangle's top is negative above the baseline, hence the sign. A top of -14 with an
    // ascent of 12 gives a rise of 2.
    const int top = -metrics.tightBoundingRect(QStringLiteral("ÀÁÈÉÍÏÒÓÚÜÑÇ")).top();
    const int rise = std::max(0, top - metrics.ascent());
    known.insert(key, rise);
    return rise;
}

class ListRowsStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (type != CT_ItemViewItem || !item || qobject_cast<const QTableView*>(widget)
            || !item->features.testFlag(QStyleOptionViewItem::HasDisplay))
            return size;
        // The text is centred in its row: the rise is wanted on both sides.
        const QFontMetrics metrics(item->font);
        // The maximum never shrinks a row that is already tall enough.
        size.setHeight(std::max(size.height(), metrics.height() + 2 * accentRise(item->font)));
        return size;
    }
};

} // namespace

void ListRows::install()
{
    if (!qApp || dynamic_cast<ListRowsStyle*>(QApplication::style()))
        return;
    // The wrapped style is created afresh by name, because setStyle may delete the style in use.
    QApplication::setStyle(new ListRowsStyle(QApplication::style()->name()));
}
