#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Controls that carry their control name (their objectName), as the screens build them. A
// button is a ReturnKeyButton: Enter presses it while it has the focus, as Space does, and it
// is not its dialog's default unless its screen makes it so (Enter typed in a field belongs to
// that field). Every push button of the program is made here.
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, QWidget* parent);
QPushButton* namedButton(const QString& name, const QString& text, const QString& tip, QWidget* parent);
