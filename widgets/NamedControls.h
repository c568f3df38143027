#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Controls that carry their control name (their objectName), as the screens build them. A
// button never becomes its dialog's default: Enter belongs to the screen's own fields.
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, const QString& tip, QWidget* parent);
