#pragma once

#include <QLabel>

// The main window's mail icon: a small envelope picture, hidden until messages wait; a double
// click opens the received messages. `open` draws the envelope's flap raised (picture 2).
class MailIcon : public QLabel
{
    Q_OBJECT

public:
    MailIcon(bool open, QWidget* parent = nullptr);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
