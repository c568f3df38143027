#pragma once

#include <QPushButton>

// A push button that Return and Enter press as Space does while it has the focus: down with
// the key, clicked when the key comes up, once however long the key is held. Taking the focus
// does not make it its dialog's default, so Enter typed in a field or a typing box stays that
// field's key (a screen may still make one its default on purpose), and the release of an Enter
// whose press went elsewhere (the line end that finished a run, say) clicks nothing.
class ReturnKeyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ReturnKeyButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
