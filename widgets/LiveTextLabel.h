#pragma once

#include <QLabel>
#include <QRawFont>

class QPainter;

// A label whose text changes with every key typed (a run's figures, the finger of the next
// key, the last key): a one-line plain text whose characters the font holds is drawn straight
// from the font's glyphs, each placed by its advance, without the text layout a plain label
// makes anew for each text; the frame is drawn only where the repaint reaches it. The glyphs
// stand where a plain label puts them with no kerning between a pair. Anything else (rich
// text, a picture, a mnemonic, a tab or line break, a character the font lacks, a disabled
// label) is painted as a plain label paints it. It fills its own background (its palette's
// window colour, the colour of what it lies on unless set otherwise), so that a new text
// repaints it alone and none of the widgets under it.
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

    QRawFont m_glyphs;  // the label's font, made when first needed
    bool m_glyphsMade = false;
};
