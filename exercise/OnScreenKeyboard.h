#pragma once

#include "exercise/OnScreenKeyLookup.h"

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <utility>

class CIdioma;
class Errors_Puls;
class QPainter;
class QTimer;
class QTransform;

// The on-screen keyboard: the whole keyboard (function row, main block, navigation block and
// numeric keypad) painted for the current layout, the character keys in their finger's colour,
// a highlight on the key of the next character with the hand and finger named in a label of
// the host, and the Num Lock, Caps Lock and Scroll Lock lamps. It scales with its size. The
// exercise screens hold it as their control `teclat` (member and objectName); the captions come
// from the keyboard layout table (keyboard/KeyboardLayoutTable.h).
//
// The host sets the five colours, Label_ProximDit, then Traduccio (which builds the keys), the
// numeric mode, Lletra_Visible, and Proxima_lletra for every character due.
class OnScreenKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit OnScreenKeyboard(QWidget* parent = nullptr);
    ~OnScreenKeyboard() override;

    // Finger colours (black until set); keys take them at the next Traduccio, the highlight at
    // its next move.
    void setColor_Menique(const QColor& colour) { m_colours[0] = colour; }
    void setColor_Anular(const QColor& colour) { m_colours[1] = colour; }
    void setColor_Medio(const QColor& colour) { m_colours[2] = colour; }
    void setColor_Indice(const QColor& colour) { m_colours[3] = colour; }
    void setColor_Pulgar(const QColor& colour) { m_colours[4] = colour; }

    // The host's label that names the hand and finger of the highlighted key. It is given the
    // size of the longest it will show, so that a new key's text asks the host for no new layout.
    void setLabel_ProximDit(QLabel* label);

    // Builds the keyboard for the language and layout of `idioma`.
    void setTraduccio(CIdioma* idioma);

    // The highlight is in use; False hides it at once, True shows it from the next character.
    bool Lletra_Visible() const { return m_highlightInUse; }
    void setLletra_Visible(bool value);

    // Code (Windows-1252) of the next character; 0 changes nothing.
    int Proxima_lletra() const { return m_nextCode; }
    void setProxima_lletra(int code);

    bool Teclat_Numeric() const { return m_numeric; }
    void setTeclat_Numeric(bool value) { m_numeric = value; }

    bool BLOQ_NUM() const { return m_lamps[0]; }
    bool BLOQ_MAY() const { return m_lamps[1]; }
    bool BLOQ_DESP() const { return m_lamps[2]; }

    // What is drawn, for the host and for tests.
    bool keyVisible(int keyId) const;
    QString keyCaption(int keyId) const;
    // The fill of a key's cap: its finger's colour, yellow for a character key before the
    // keyboard is built, else invalid (the plain cap).
    QColor keyColour(int keyId) const;
    bool highlightShown() const { return m_highlightShown; }
    const KeyHighlight& highlight() const { return m_highlight; }
    QColor highlightColour() const { return m_highlightColour; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The lamp poll (every 10 ms while shown).
    QTimer* Tecles = nullptr;

public slots:
    void Tecles_Timer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeHighlight(int code);
    QColor fingerColour(int finger) const;
    void paintKey(QPainter& p, int keyId, const QRect& cap, const QString& caption,
                  const QColor& fill) const;
    QRect highlightRect(int width) const;
    // What the highlight covers in the drawing, shadow, frame and text included (null when
    // hidden); coveredByHighlight works it out for the highlight's place and text.
    QRect highlightArea() const;
    QRect coveredByHighlight() const;
    // The keyboard without the highlight, in the drawing's units.
    void drawKeyboard(QPainter& p) const;
    // The drawing (twips) as it lies in the widget.
    QTransform drawingToWidget() const;
    // Repaints only the part of the widget over `area` of the drawing.
    void updateDrawing(const QRect& area);
    // The highlight as it stands now, drawn over nothing, and the widget's rectangle it covers.
    const QPixmap& highlightPicture(const QTransform& toWidget, QRect& place);
    void drawHighlight(QPainter& p) const;

    std::array<QColor, 5> m_colours;
    bool m_colourKeys = false;
    bool m_built = false;
    std::unique_ptr<Errors_Puls> m_errors;
    QPointer<QLabel> m_label;
    CIdioma* m_idioma = nullptr;
    int m_nextCode = 0;
    bool m_highlightInUse = false;
    bool m_numeric = false;
    bool m_highlightShown = false;
    KeyHighlight m_highlight;
    QRect m_highlightArea;
    // The keyboard as last drawn for this size (null: to be drawn again).
    QPixmap m_drawing;
    // The highlights drawn for this size, by what they show and where: a key highlighted again
    // copies its picture.
    struct HighlightKey
    {
        QString text;
        int width = 0;
        int shadowWidth = 0;
        QRgb colour = 0;
        QRect area;
        QSize size;
        qreal ratio = 1;
        bool operator==(const HighlightKey&) const = default;
        friend size_t qHash(const HighlightKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width, key.shadowWidth, key.colour, key.area.x(), key.area.y(),
                              key.size.width());
        }
    };
    QHash<HighlightKey, QPixmap> m_highlightPictures;
    // Where each highlight text reaches in a box at the origin, by the box's width and the text.
    mutable QHash<std::pair<int, QString>, QRect> m_highlightTextReach;
    QColor m_highlightColour{255, 255, 185};
    QHash<int, QString> m_captions;
    QHash<int, QColor> m_keyColours;
    bool m_hideMajor = false;
    bool m_hideCTRencada = false;
    std::array<bool, 3> m_lamps{};
};
