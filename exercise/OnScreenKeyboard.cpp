#include "exercise/OnScreenKeyboard.h"

#include "core/LockKeys.h"
#include "exercise/Errors_Puls.h"
#include "exercise/OnScreenKeyboardLayout.h"
#include "keyboard/Cp1252.h"
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/CIdioma.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTransform>

namespace {

constexpr int highlightHeight = 435;
constexpr int highlightLeftOfLabel = 150;
constexpr int highlightAboveLabel = 90;
constexpr int shadowRight = 50;
constexpr int shadowDown = 30;
constexpr int captionEm = 190;    // twips
constexpr int highlightEm = 345;  // 17.25 pt
constexpr int highlightPen = 15;
constexpr int lampPen = 8;
constexpr int lampPollMs = 10;

const QColor unbuiltKeyColour(255, 255, 0);
const QColor capColour(236, 236, 232);
const QColor capBorder(90, 90, 90);
const QColor bodyColour(200, 200, 196);
const QColor lampColour(0, 255, 0);

// The character a key types on the reference keyboard: its caption, the space bar's half
// for the space bar.
QString drawingCharacter(const OnScreenKey& key)
{
    return key.id == 32 ? QStringLiteral("_ESQ") : QString::fromUtf8(key.caption);
}

// The keyboard object of keyboard 0, for a host that builds before any language is set.
const KeyboardLayoutTable& referenceKeyboard()
{
    static const KeyboardLayoutTable keyboard;
    return keyboard;
}

// A caption drawn whole: a text wider than its box (a long translation such as "CAPS" over
// its lamp) is drawn in a smaller font instead of being cut.
void drawFitted(QPainter& p, const QRect& box, int flags, const QString& text)
{
    const QFont font = p.font();
    const int wide = p.fontMetrics().horizontalAdvance(text);
    if (wide > box.width() && font.pixelSize() > 0) {
        QFont smaller = font;
        smaller.setPixelSize(qMax(1, font.pixelSize() * box.width() / wide));
        p.setFont(smaller);
    }
    p.drawText(box, flags, text);
    p.setFont(font);
}

QFont highlightFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    font.setPixelSize(highlightEm);
    return font;
}

QString fingerName(int finger)
{
    switch (finger) {
    case 1: return QStringLiteral(" Dedo Meñique");
    case 2: return QStringLiteral(" Dedo anular");
    case 3: return QStringLiteral(" Dedo Medio");
    case 4: return QStringLiteral(" Dedo Índice");
    case 5: return QStringLiteral(" Dedo Pulgar");
    default: return QString();
    }
}

QString handLine(int hand)
{
    // The hand stands on a line of its own above the finger.
    switch (hand) {
    case 1: return QStringLiteral("Mano izquierda \n");
    case 2: return QStringLiteral("Mano derecha \n");
    default: return QString();
    }
}

} // namespace

OnScreenKeyboard::OnScreenKeyboard(QWidget* parent) : QWidget(parent)
{
    m_colours.fill(QColor(Qt::black));
    for (const OnScreenKey& key : OnScreenKeyboardLayout::keys())
        m_captions.insert(key.id, QString::fromUtf8(key.caption));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Its drawing holds the background too: a key typed repaints the keyboard alone, not the
    // window under it.
    setAttribute(Qt::WA_OpaquePaintEvent);

    Tecles = new QTimer(this);
    Tecles->setObjectName(QStringLiteral("Tecles"));
    connect(Tecles, &QTimer::timeout, this, &OnScreenKeyboard::Tecles_Timer);
}

OnScreenKeyboard::~OnScreenKeyboard() = default;

QSize OnScreenKeyboard::sizeHint() const
{
    // The keyboard's design size at 15 twips a pixel.
    return QSize(OnScreenKeyboardLayout::width / 15, OnScreenKeyboardLayout::height / 15);
}

int OnScreenKeyboard::heightForWidth(int width) const
{
    return width * OnScreenKeyboardLayout::height / OnScreenKeyboardLayout::width;
}

void OnScreenKeyboard::setTraduccio(CIdioma* idioma)
{
    m_idioma = idioma;
    if (idioma && idioma->Idioma() > 0) {
        m_captions[32] = idioma->Espacio();
        m_captions[590] = idioma->Mayus();
    }
    m_colourKeys = false;
    for (const QColor& c : m_colours)
        if (c != m_colours[0])
            m_colourKeys = true;

    const KeyboardLayoutTable& keyboard =
        idioma && idioma->Teclat() ? *idioma->Teclat() : referenceKeyboard();
    // Finger places follow the keyboard in force now; nothing keeps the language's keyboard
    // object, which a change of language replaces.
    m_errors = std::make_unique<Errors_Puls>();
    m_errors->setTeclat(keyboard);

    m_keyColours.clear();
    for (const OnScreenKey& key : OnScreenKeyboardLayout::keys()) {
        if (!key.characterKey)
            continue;
        const QString drawn = drawingCharacter(key);
        if (key.id != 32)
            m_captions[key.id] = keyboard.Dibuix_Tecla(key.id, drawn);
        if (m_colourKeys) {
            int hand = 0, row = 0, finger = 0;
            m_errors->Obtenir_Pos_Lletra(drawn, hand, row, finger);
            m_keyColours.insert(key.id, fingerColour(finger));
        }
    }
    m_hideMajor = !keyboard.Visible_Major();
    m_hideCTRencada = !keyboard.Visible_CTRencada();
    m_built = true;
    m_drawing = QPixmap();
    update();
}

void OnScreenKeyboard::setLabel_ProximDit(QLabel* label)
{
    m_label = label;
    if (!label)
        return;
    QSize room = label->minimumSize();
    const QString shown = label->text();
    for (int hand = 0; hand <= 2; ++hand)
        for (int finger = 0; finger <= 5; ++finger) {
            label->setText(handLine(hand) + fingerName(finger));
            room = room.expandedTo(label->sizeHint());
        }
    label->setText(shown);
    label->setFixedSize(room);
}

QColor OnScreenKeyboard::fingerColour(int finger) const
{
    return finger >= 1 && finger <= 5 ? m_colours[finger - 1] : QColor(Qt::black);
}

void OnScreenKeyboard::setLletra_Visible(bool value)
{
    m_highlightInUse = value;
    if (!value && m_highlightShown) {
        updateDrawing(highlightArea());
        m_highlightShown = false;
    }
}

void OnScreenKeyboard::setProxima_lletra(int code)
{
    if (code == 0)
        return;
    m_nextCode = code;
    if (m_highlightInUse)
        placeHighlight(code);
}

void OnScreenKeyboard::placeHighlight(int code)
{
    const QString spaceText = m_idioma ? m_idioma->Traduccio(QStringLiteral("Espacio"),
                                                             m_idioma->Espacio())
                                       : QStringLiteral("Espacio");
    const KeyboardLayoutTable* keyboard = m_idioma ? m_idioma->Teclat() : nullptr;
    const KeyHighlight before = m_highlight;
    const bool shownBefore = m_highlightShown;
    const QColor colourBefore = m_highlightColour;
    const QRect areaBefore = highlightArea();
    m_highlight = locateKey(code, m_numeric, keyboard, spaceText);

    // A character whose key id has no key of its own in the drawing (the "+" or "º" of the
    // Spanish keyboard) goes to the character key that shows it.
    if (!OnScreenKeyboardLayout::key(m_highlight.keyId)) {
        for (const OnScreenKey& key : OnScreenKeyboardLayout::keys())
            if (key.characterKey && keyVisible(key.id)
                && m_captions.value(key.id).compare(m_highlight.text, Qt::CaseInsensitive) == 0) {
                m_highlight.keyId = key.id;
                break;
            }
    }
    m_highlightShown = OnScreenKeyboardLayout::key(m_highlight.keyId) != nullptr
                       && keyVisible(m_highlight.keyId);

    int hand = 0, finger = 0;
    if (m_numeric || code == 10 || code == 13) {
        finger = 1;
    } else if (code == 32) {
        finger = 5;
    } else if (m_errors) {
        int row = 0;
        const QChar c = cp1252Char(code);
        m_errors->Obtenir_Pos_Lletra(c.isNull() ? QString() : QString(c), hand, row, finger);
    }
    if (finger >= 1 && finger <= 5)
        m_highlightColour = fingerColour(finger);
    if (m_label)
        m_label->setText(handLine(hand) + fingerName(finger));
    // Only the highlight's old and new places are drawn again.
    if (m_highlight != before || m_highlightShown != shownBefore || m_highlightColour != colourBefore) {
        if (m_highlight != before)
            m_highlightArea = coveredByHighlight();
        updateDrawing(areaBefore);
        updateDrawing(highlightArea());
    }
}

bool OnScreenKeyboard::keyVisible(int keyId) const
{
    if (keyId == 609 && m_hideMajor)
        return false;
    if (keyId == 607 && m_hideCTRencada)
        return false;
    return OnScreenKeyboardLayout::key(keyId) != nullptr;
}

QString OnScreenKeyboard::keyCaption(int keyId) const
{
    return m_captions.value(keyId);
}

QColor OnScreenKeyboard::keyColour(int keyId) const
{
    const OnScreenKey* key = OnScreenKeyboardLayout::key(keyId);
    if (!key || !key->characterKey)
        return QColor();
    if (!m_built)
        return unbuiltKeyColour;
    return m_keyColours.value(keyId);
}

QRect OnScreenKeyboard::highlightRect(int width) const
{
    const OnScreenKey* key = OnScreenKeyboardLayout::key(m_highlight.keyId);
    if (!key)
        return QRect();
    return QRect(key->labelLeft - highlightLeftOfLabel, key->labelTop - highlightAboveLabel,
                 width, highlightHeight);
}

QRect OnScreenKeyboard::highlightArea() const
{
    return m_highlightShown ? m_highlightArea : QRect();
}

QRect OnScreenKeyboard::coveredByHighlight() const
{
    const QRect box = highlightRect(m_highlight.width);
    const QRect shadow = box.translated(shadowRight, shadowDown)
                             .adjusted(0, 0, m_highlight.shadowWidth - m_highlight.width, 0);
    // The frame's pen lies half outside the box, and a long text may run past a narrow box.
    const int pen = highlightPen / 2 + 1;
    // Where the text reaches, measured once for each text and size of box.
    const std::pair<int, QString> textKey{box.width(), m_highlight.text};
    auto reach = m_highlightTextReach.constFind(textKey);
    if (reach == m_highlightTextReach.constEnd()) {
        const QRect atOrigin(QPoint(0, 0), box.size());
        reach = m_highlightTextReach.insert(
            textKey, QFontMetrics(highlightFont()).boundingRect(atOrigin, Qt::AlignCenter, m_highlight.text));
    }
    return box.adjusted(-pen, -pen, pen, pen) | shadow | reach->translated(box.topLeft());
}

QTransform OnScreenKeyboard::drawingToWidget() const
{
    const double scale = qMin(double(width()) / OnScreenKeyboardLayout::width,
                              double(height()) / OnScreenKeyboardLayout::height);
    QTransform transform;
    if (scale <= 0.0)
        return transform.scale(0, 0); // nothing to draw into: no inverse
    transform.translate((width() - OnScreenKeyboardLayout::width * scale) / 2.0,
                        (height() - OnScreenKeyboardLayout::height * scale) / 2.0);
    transform.scale(scale, scale);
    return transform;
}

void OnScreenKeyboard::updateDrawing(const QRect& area)
{
    // A pixel more on each side for the antialiased edges.
    if (!area.isNull())
        update(drawingToWidget().mapRect(QRectF(area)).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void OnScreenKeyboard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        m_drawing = QPixmap();
    QWidget::changeEvent(event);
}

void OnScreenKeyboard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Tecles_Timer();
    if (!Tecles->isActive())
        Tecles->start(lampPollMs);
}

void OnScreenKeyboard::Tecles_Timer()
{
    const LockKeys& locks = LockKeys::instance();
    const std::array<bool, 3> lamps{locks.numLock(), locks.capsLock(), locks.scrollLock()};
    for (std::size_t i = 0; i < lamps.size(); ++i)
        if (lamps[i] != m_lamps[i]) {
            const int pen = lampPen / 2 + 1;
            updateDrawing(OnScreenKeyboardLayout::lamps()[i].bar.adjusted(-pen, -pen, pen, pen));
            m_drawing = QPixmap();
        }
    m_lamps = lamps;
}

void OnScreenKeyboard::paintKey(QPainter& p, int keyId, const QRect& cap, const QString& caption,
                      const QColor& fill) const
{
    QPainterPath shape;
    if (keyId == 13) {
        // The Return key: as wide as the keys above it in the upper row, narrower in the home
        // row beside the C-cedilla key.
        const OnScreenKey* cedilla = OnScreenKeyboardLayout::key(607);
        const QRectF r = QRectF(cap).adjusted(5, 5, -5, -5);
        const double lowerLeft = cedilla->cap.right() + 10;
        const double step = r.top() + 420 - 10;
        shape.moveTo(r.left(), r.top());
        shape.lineTo(r.right(), r.top());
        shape.lineTo(r.right(), r.bottom());
        shape.lineTo(lowerLeft, r.bottom());
        shape.lineTo(lowerLeft, step);
        shape.lineTo(r.left(), step);
        shape.closeSubpath();
    } else {
        shape.addRoundedRect(QRectF(cap).adjusted(5, 5, -5, -5), 40, 40);
    }
    p.setPen(QPen(capBorder, 12));
    p.setBrush(fill.isValid() ? fill : capColour);
    p.drawPath(shape);
    if (!caption.isEmpty()) {
        p.setPen(Qt::black);
        drawFitted(p, cap, Qt::AlignCenter, caption);
    }
}

void OnScreenKeyboard::drawKeyboard(QPainter& p) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(bodyColour);
    p.drawRoundedRect(QRect(0, 0, OnScreenKeyboardLayout::width, OnScreenKeyboardLayout::height),
                      80, 80);

    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(captionEm);
    p.setFont(captionFont);
    for (const OnScreenKey& key : OnScreenKeyboardLayout::keys()) {
        if (key.cap.isNull() || !keyVisible(key.id))
            continue;
        paintKey(p, key.id, key.cap, m_captions.value(key.id), keyColour(key.id));
    }
    for (const OnScreenKeyboardLayout::ArrowKey& arrow : OnScreenKeyboardLayout::arrowKeys())
        paintKey(p, 0, arrow.cap, QString::fromUtf8(arrow.glyph), QColor());

    for (std::size_t i = 0; i < OnScreenKeyboardLayout::lamps().size(); ++i) {
        const OnScreenKeyboardLayout::Lamp& lamp = OnScreenKeyboardLayout::lamps()[i];
        p.setPen(Qt::black);
        drawFitted(p, lamp.captionRect, Qt::AlignLeft | Qt::AlignVCenter,
                   i == 1 ? m_captions.value(590, QString::fromUtf8(lamp.caption))
                          : QString::fromUtf8(lamp.caption));
        p.setPen(QPen(capBorder, lampPen));
        p.setBrush(m_lamps[i] ? lampColour : bodyColour.darker(115));
        p.drawRect(lamp.bar);
    }
}

void OnScreenKeyboard::paintEvent(QPaintEvent* event)
{
    const QTransform toWidget = drawingToWidget();
    if (!toWidget.isInvertible())
        return;
    // The keyboard itself is drawn once for its size, captions and lamps; a key typed then only
    // copies it back where the highlight was and draws the highlight where it is.
    const qreal ratio = devicePixelRatioF();
    if (m_drawing.isNull() || m_drawing.size() != (QSizeF(size()) * ratio).toSize()) {
        m_drawing = QPixmap((QSizeF(size()) * ratio).toSize());
        m_drawing.setDevicePixelRatio(ratio);
        QPainter p(&m_drawing);
        p.fillRect(rect(), palette().brush(backgroundRole()));
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toWidget);
        drawKeyboard(p);
    }

    QPainter p(this);
    for (const QRect& r : event->region())
        p.drawPixmap(r, m_drawing, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));

    const QRect area = highlightArea();
    if (area.isNull() || !event->region().intersects(toWidget.mapRect(QRectF(area)).toAlignedRect()))
        return;
    QRect place;
    const QPixmap& picture = highlightPicture(toWidget, place);
    p.drawPixmap(place.topLeft(), picture);
}

const QPixmap& OnScreenKeyboard::highlightPicture(const QTransform& toWidget, QRect& place)
{
    // Where it lies in the widget, a pixel more on each side for the antialiased edges.
    place = toWidget.mapRect(QRectF(highlightArea())).toAlignedRect().adjusted(-1, -1, 1, 1);
    const qreal ratio = devicePixelRatioF();
    const QRect area = highlightArea();
    const HighlightKey key{m_highlight.text, m_highlight.width, m_highlight.shadowWidth, m_highlightColour.rgba(),
                           area, size(), ratio};
    const auto kept = m_highlightPictures.constFind(key);
    if (kept != m_highlightPictures.constEnd())
        return *kept;
    // Every key, with and without its shift, in a few colours: never many.
    if (m_highlightPictures.size() >= 512)
        m_highlightPictures.clear();
    QPixmap picture((QSizeF(place.size()) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(toWidget * QTransform::fromTranslate(-place.x(), -place.y()));
    drawHighlight(p);
    p.end();
    return *m_highlightPictures.insert(key, picture);
}

void OnScreenKeyboard::drawHighlight(QPainter& p) const
{
    const QRectF box = highlightRect(m_highlight.width);
    // Filled rectangles, the frame as a black one under the coloured one: stroking a wide pen
    // would cost more than the rest of the keyboard's repaint.
    const qreal pen = highlightPen / 2.0;
    p.fillRect(box.translated(shadowRight, shadowDown).adjusted(0, 0, m_highlight.shadowWidth - m_highlight.width, 0),
               QColor(64, 64, 64));
    p.fillRect(box.adjusted(-pen, -pen, pen, pen), Qt::black);
    p.fillRect(box.adjusted(pen, pen, -pen, -pen), m_highlightColour);
    p.setFont(highlightFont());
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, m_highlight.text);
}
