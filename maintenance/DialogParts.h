#pragma once

#include <QString>
#include <QStyle>

class QFrame;
class QLabel;
class QWidget;

// The pieces the small confirmation screens of the Tools menu are made of (new school year,
// compaction, purge): each a named child, so tests and translations find it by name.
namespace DialogParts {

// A wrapping explanation label.
QLabel* Explanation(QWidget* parent, const char* name, const QString& text);
// The framed panel the explanations sit in.
QFrame* Panel(QWidget* parent, const char* name);
// A decorative picture taken from the style's standard icons.
QLabel* Picture(QWidget* parent, const char* name, QStyle::StandardPixmap icon);

} // namespace DialogParts
