#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// A screen is small when its usable width is 800 pixels or less: screens then keep the size
// and state they were designed with.
bool Pantalla_Petita();
bool isSmallScreenWidth(int width);

// Gives a screen its normal size (12100 x 8750 twips), a normal window state and a resizable
// border, centred in a rectangle of the main window's size at the screen's top left corner
// (where the maximised main window lies). Does nothing on a small screen.
void Centrar_Formulari(QWidget* form);
// The geometry Centrar_Formulari gives: size in pixels, placed over the main window's size.
QRect centredFormGeometry(const QPoint& screenTopLeft, const QSize& mainWindowSize,
                          const QSize& formSize);
// Where a window's client area goes so that the whole window, its frame (title bar, borders:
// `frame`) included, lies in `area` (a screen less its panels): the wanted size, made smaller
// where the area is, centred on `centre` and then moved inside the area.
QRect fittedClientGeometry(const QRect& area, const QSize& wanted, const QMargins& frame, const QPoint& centre);
// The frame the window system draws around a window: measured once it is shown, else an
// estimate (a title bar and thin borders).
QMargins windowFrameMargins(const QWidget* window);
// Gives a window the wanted client size, as much of it as the available area of its screen
// leaves beside its frame; then keeps it inside once the window system has framed it.
void fitWindowToScreen(QWidget* window, const QSize& wanted);
// The widget a screen's controls go in (give it the screen's layout): it fills the screen and
// scrolls when the screen is smaller than the controls need. When the screen shows, it grows
// to what its controls ask for, as far as the desktop's free area allows, title bar included.
QWidget* scrollingContent(QWidget* screen);
// Tab and Shift+Tab go through the controls in the order given, as the screen shows them, for
// a control made after those it shows beside. Each takes the focus itself: one that hands it to
// a part of it (an entry field, a lookup list) keeps the place it was made in, so a screen makes
// those in the order they show.
void setTabChain(const QList<QWidget*>& controls);
// Pixels of a length in twips (1/1440 inch) at a given resolution.
int twipsToPixels(int twips, double dotsPerInch);

// Enables or disables a data field and shows it by its background: white when enabled,
// pale yellow RGB(255, 255, 185) when disabled.
void Activar_Control(QWidget* control, bool enabled);
