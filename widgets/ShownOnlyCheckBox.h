#pragma once

#include <QCheckBox>

// A tick box that only shows a fixed state: the mouse passes through it, it takes no focus, and
// the access key its caption underlines reaches nothing, so that the letter goes at once to the
// control that shares it. Its caption is set through this class's `setText`, which drops the key
// the toolkit would take from it.
class ShownOnlyCheckBox : public QCheckBox
{
public:
    ShownOnlyCheckBox(const QString& text, bool ticked, QWidget* parent = nullptr);

    void setText(const QString& text);
};
