#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QRawFont>
#include <QSet>

class QPainter;

// A label whose text changes with every key typed (a run's figures, the finger of the next
// key, the last key): a plain text whose characters the font holds, on one line or several,
// is drawn straight from the font's glyphs, each placed by its advance and each line on a whole
// pixel, without the text layout a plain label makes anew for each text; the glyphs stand
// where a plain label puts them with no kerning between a pair. Anything else (rich text, a
// picture, a mnemonic, a tab, a character the font lacks, a disabled label, a screen scaled to
// a device pixel ratio other than 1) is painted as a plain label paints it. It fills its own
// background (its palette's window colour, the colour of what it lies on unless set
// otherwise), so that a new text repaints it alone and none of the widgets under it, and what
// a new text leaves on the screen is what a whole repaint shows. A text that shows again (the
// finger due, the last key) is copied from a picture of the label's contents drawn the second
// time it showed.
class LiveTextLabel : public QLabel
{
public:
    explicit LiveTextLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool drawsGlyphsOf(const QString& text) const;
    QRect textRect() const;
    bool drawGlyphs(QPainter& painter, const QString& text);
    // The contents as they show with `text`, null where none is kept or made.
    const QPixmap* pictureOf(const QString& text);
    void forgetPictures();

    QRawFont m_glyphs;  // the label's font, made when first needed
    bool m_glyphsMade = false;
    // What the pictures were drawn for; any change drops them.
    struct PictureLook
    {
        QRect contents;
        Qt::Alignment alignment;
        int indent = 0;
        int margin = 0;
        QRgb background = 0;
        QRgb pen = 0;
        bool operator==(const PictureLook&) const = default;
    };
    PictureLook m_pictureLook;
    QHash<QString, QPixmap> m_pictures;
    QSet<QString> m_seenOnce;
};
