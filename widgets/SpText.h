#pragma once

#include <QWidget>

class QToolButton;
class TxtBoxDB;

// A number field with up and down arrows beside it: each arrow adds or takes one from the
// number the field starts with. There are no bounds.
class SpText : public QWidget
{
    Q_OBJECT

public:
    explicit SpText(QWidget* parent = nullptr);

    TxtBoxDB* const txtBox;
    // The up-down control; its two arrows are `upButton` and `downButton`.
    QWidget* const Spinner;
    QToolButton* const upButton;
    QToolButton* const downButton;

private:
    void step(int delta);
};
