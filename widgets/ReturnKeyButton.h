#pragma once

#include <QPushButton>

// A push button that Return and Enter press as Space does while it shows the focus: down with
// the key, clicked when the key comes up, once however long the key is held. A focus the button
// does not draw (the one a window hands its first button when it opens, or a button keeps while
// the user clicks a grid that takes none) is no aim: Enter then passes to the window. Taking the
// focus does not make it its dialog's default, so Enter typed in a field or a typing box stays
// that field's key (a screen may still make one its default on purpose), and the release of an
// Enter whose press went elsewhere (the line end that finished a run, say) clicks nothing.
class ReturnKeyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ReturnKeyButton(const QString& text, QWidget* parent = nullptr);

    // The focus is drawn: the button has it and its window has been moved through by the
    // keyboard (Tab, an access key), or the screen handed it on purpose through `showFocus`.
    bool showsFocus() const;
    // Gives `button` the focus and draws it, for a screen that leaves the next step to Enter.
    static void showFocus(QWidget* button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
