#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || isSmallScreenWidth(screen->availableGeometry().width());
}

int twipsToPixels(int twips, double dotsPerInch)
{
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

QRect centredFormGeometry(const QPoint& screenTopLeft, const QSize& mainWindowSize,
                          const QSize& formSize)
{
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
    const QWidget* principal = mainWindow();
    const QSize area = principal ? principal->size() : screen->availableGeometry().size();
    form->setGeometry(centredFormGeometry(screen->availableGeometry().topLeft(), area, size));
}

QRect fittedClientGeometry(const QRect& area, const QSize& wanted, const QMargins& frame, const QPoint& centre)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    QRect client(QPoint(), wanted.boundedTo(room));
    client.moveCenter(centre);
    // The frame's corners inside the area.
    client.moveLeft(std::clamp(client.left(), area.left() + frame.left(), area.right() - frame.right() - client.width() + 1));
    client.moveTop(std::clamp(client.top(), area.top() + frame.top(), area.bottom() - frame.bottom() - client.height() + 1));
    return client;
}

QMargins windowFrameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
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
    const QPoint centre = area.contains(current.center()) ? current.center() : area.center();
    window->setGeometry(fittedClientGeometry(area, wanted, windowFrameMargins(window), centre));
}

} // namespace

void fitWindowToScreen(QWidget* window, const QSize& wanted)
{
    placeInScreen(window, wanted);
    // The window system frames the window when it is first shown: then its real frame counts.
    QPointer<QWidget> shown(window);
    QTimer::singleShot(300, window, [shown, wanted] {
        if (!shown || !shown->isVisible() || !shown->screen())
            return;
        if (!shown->screen()->availableGeometry().contains(shown->frameGeometry()))
            placeInScreen(shown, wanted);
    });
}

void Activar_Control(QWidget* control, bool enabled)
{
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    const QColor& background = enabled ? enabledBackground : disabledBackground;
    // Every colour group: a disabled widget paints with the Disabled group.
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}
