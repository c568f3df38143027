#pragma once

#include <QWidget>

class CIdioma;
class QPushButton;

// Exit button that lets its screen refuse the exit: a press raises `AlSalir` and, unless the
// host turned the flag to false, closes the window that holds it.
class CmdSalir : public QWidget
{
    Q_OBJECT

public:
    explicit CmdSalir(QWidget* parent = nullptr);

    // Takes the exit caption of the language; Spanish keeps "&Salir".
    void setTraduccio(CIdioma* oIdioma);

    QPushButton* const cmdSalir;

signals:
    // `proceed` arrives true; a handler sets it false to keep the screen open. Connect directly.
    void AlSalir(bool* proceed);

private:
    void press();
};
