#include "widgets/ScreenHelpers.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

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
