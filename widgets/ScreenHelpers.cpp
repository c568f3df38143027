/*
 * Sizes and places windows, and sets up scrolling, Tab order and field colours. Centrar_Formulari
 * gives a form its normal size, centred by the main window's size, and leaves it alone on a small
 * screen. fitWindowToScreen keeps a window and its frame inside the desktop, placing it at once
 * and checking again when the real frame is known. scrollingContent wraps a screen's controls in a
 * scroll area and installs a filter that grows the screen through fitWindowToScreen each time it
 * shows.
 */
#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int normalWidthTwips = 12100;
constexpr int normalHeightTwips = 8750;
constexpr int smallScreenWidth = 800;

const QColor enabledBackground(255, 255, 255);
const QColor disabledBackground(255, 255, 185);

// Found by objectName among the top-level widgets; null while no such window exists, so callers
// need a fallback.
QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("Principal"))
            return widget;
    return nullptr;
}

} // namespace

bool isSmallScreenWidth(int width)
{
    return width <= smallScreenWidth;
}

bool Pantalla_Petita()
{
    // Having no screen counts as small, which lets Centrar_Formulari return before it needs one. A
    // width of 800 is still small, 801 is not.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || isSmallScreenWidth(screen->availableGeometry().width());
}

int twipsToPixels(int twips, double dotsPerInch)
{
    // There are 1440 twips to an inch: at 96 dots per inch the normal 12100 by 8750 twips come to
    // 806.67 by 583.33, rounded to 807 by 583 pixels.
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

QRect centredFormGeometry(const QPoint& screenTopLeft, const QSize& mainWindowSize,
                          const QSize& formSize)
{
    // Halves are cut to whole pixels before subtracting: a main window 1024 wide and a form 807
    // wide give 512 - 403 = 109. A form larger than the main window gets a negative offset.
    const QPoint offset(mainWindowSize.width() / 2 - formSize.width() / 2,
                        mainWindowSize.height() / 2 - formSize.height() / 2);
    return QRect(screenTopLeft + offset, formSize);
}

void Centrar_Formulari(QWidget* form)
{
    if (Pantalla_Petita())
        return;
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen->logicalDotsPerInch();
    const QSize size(twipsToPixels(normalWidthTwips, dpi), twipsToPixels(normalHeightTwips, dpi));
    form->setWindowState(Qt::WindowNoState);
    // Resizable: lift a fixed size the screen may have been given.
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Only the main window's size is used, not its position: the form is placed from the corner of
    // its screen's available area.
    const QWidget* principal = mainWindow();
    const QSize area = principal ? principal->size() : screen->availableGeometry().size();
    form->setGeometry(centredFormGeometry(screen->availableGeometry().topLeft(), area, size));
}

QRect fittedClientGeometry(const QRect& area, const QSize& wanted, const QMargins& frame, const QPoint& centre)
{
    // Bounding the size to the room left by the frame also keeps each lower limit below from
    // passing its upper one, which std::clamp requires. In an area 1000 wide with 4 pixel borders,
    // a wanted 1200 becomes 992 and the left edge can only be 4.
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    QRect client(QPoint(), wanted.boundedTo(room));
    client.moveCenter(centre);
    // The frame's corners inside the area.
    client.moveLeft(std::clamp(client.left(), area.left() + frame.left(), area.right() - frame.right() - client.width() + 1));
    // QRect's bottom is its top plus height minus 1, hence the + 1 here and in the line for the
    // left edge.
    client.moveTop(std::clamp(client.top(), area.top() + frame.top(), area.bottom() - frame.bottom() - client.height() + 1));
    return client;
}

QMargins windowFrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // A frame equal to the client area means that no frame is known yet, so the estimate below is
    // used.
    if (window->isVisible() && frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    // Not framed yet: a title bar as high as the style draws one, and thin borders.
    const int titleBar = std::max(30, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return QMargins(4, titleBar, 4, 4);
}

namespace {

void placeInScreen(QWidget* window, const QSize& wanted)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect current = window->geometry();
    // The window stays around its present centre if that lies on the desktop; otherwise it goes to
    // the middle.
    const QPoint centre = area.contains(current.center()) ? current.center() : area.center();
    window->setGeometry(fittedClientGeometry(area, wanted, windowFrameMargins(window), centre));
}

} // namespace

void fitWindowToScreen(QWidget* window, const QSize& wanted)
{
    placeInScreen(window, wanted);
    // The window system frames the window when it is first shown: then its real frame counts,
    // and the window keeps the size it has by then.
    QPointer<QWidget> shown(window);
    // The window is the timer's context, so the check is dropped if the window is destroyed first.
    QTimer::singleShot(300, window, [shown] {
        if (!shown || !shown->isVisible() || !shown->screen())
            return;
        // A window that already fits with its frame is left where it is, so one the user has moved
        // within the desktop does not jump.
        if (!shown->screen()->availableGeometry().contains(shown->frameGeometry()))
            placeInScreen(shown, shown->size());
    });
}

namespace {

// Grows a screen to what its scrolling content asks for when it shows.
class GrowWhenShown : public QObject
{
public:
    GrowWhenShown(QWidget* screen, QWidget* content) : QObject(screen), m_content(content) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_content) {
            auto* screen = static_cast<QWidget*>(watched);
            grow(screen);
            // Once shown its controls settle (a chart's labels turn upright): grow to them again.
            QPointer<QWidget> shown(screen);
            // Runs once control is back in the event loop. The filter is both the context and a
            // child of the screen, so the call cannot outlive either.
            QTimer::singleShot(0, this, [this, shown] {
                if (shown)
                    grow(shown);
            });
        }
        return false;
    }

private:
    void grow(QWidget* screen)
    {
        if (!m_content)
            return;
        // Brings pending layout changes up to date before the size hints are read.
        if (QLayout* layout = m_content->layout())
            layout->activate();
        QSize content = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
        // Taller than the desktop: the scroll bar takes room beside the controls.
        if (screen->screen() && content.height() > screen->screen()->availableGeometry().height() - 60)
            content.rwidth() += screen->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
        // Grows only, never shrinks: a screen of 800 by 600 with content of 900 by 500 asks for
        // 900 by 600.
        if (content.width() > screen->width() || content.height() > screen->height())
            fitWindowToScreen(screen, screen->size().expandedTo(content));
    }

    QPointer<QWidget> m_content;
};

} // namespace

// The caller lays out its controls in the returned widget. The screen must not have a layout yet,
// since its outer one is set here.
QWidget* scrollingContent(QWidget* screen)
{
    auto* content = new QWidget(screen);
    content->setObjectName(QStringLiteral("contenido"));
    auto* scroll = new QScrollArea(screen);
    scroll->setObjectName(QStringLiteral("desplazamiento"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the size of the scroll area and scrolls only when it cannot be made
    // small enough.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    screen->installEventFilter(new GrowWhenShown(screen, content));
    return content;
}

void setTabChain(const QList<QWidget*>& controls)
{
    // Links neighbours from first to last, so {a, b, c} gives a to b, then b to c. A list of fewer
    // than two changes nothing.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

void Activar_Control(QWidget* control, bool enabled)
{
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    const QColor& background = enabled ? enabledBackground : disabledBackground;
    // Every colour group: a disabled widget paints with the Disabled group.
    palette.setColor(QPalette::Base, background);
    // Base colours entry fields and Window the widgets that paint a plain background, so both are
    // set for the one call to suit either.
    palette.setColor(QPalette::Window, background);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}
