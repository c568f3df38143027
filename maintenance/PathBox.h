#pragma once

#include <QObject>

class QLineEdit;

// A file-path box of the backup and restore screens: the whole text is selected when the box
// gets the focus, and Enter moves on to the next control as Tab does.
class PathBox : public QObject
{
    Q_OBJECT

public:
    // Installs the behaviour on `box`, which owns it.
    static void install(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PathBox(QLineEdit* box);
    QLineEdit* box_;
};
