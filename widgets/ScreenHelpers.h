#pragma once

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
// Pixels of a length in twips (1/1440 inch) at a given resolution.
int twipsToPixels(int twips, double dotsPerInch);

// Enables or disables a data field and shows it by its background: white when enabled,
// pale yellow RGB(255, 255, 185) when disabled.
void Activar_Control(QWidget* control, bool enabled);
