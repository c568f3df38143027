/*
 * Fixes the tick at construction and strips the shortcut from each caption.
 */
#include "widgets/ShownOnlyCheckBox.h"

#include <QKeySequence>

ShownOnlyCheckBox::ShownOnlyCheckBox(const QString& text, bool ticked, QWidget* parent) : QCheckBox(parent)
{
    setChecked(ticked);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setText(text);
}

void ShownOnlyCheckBox::setText(const QString& text)
{
    QCheckBox::setText(text);
    // Must come after the base call, which derives a shortcut from an ampersand.
    setShortcut(QKeySequence());
}
