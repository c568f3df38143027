#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// Deletes the results of every administrative test of every student after a plain Spanish
// confirmation. The screen is Spanish in every language. A purge the database refuses changes
// nothing, says why and leaves the screen open.
class BorrarPAdmin : public QDialog
{
    Q_OBJECT

public:
    explicit BorrarPAdmin(QWidget* parent = nullptr);

    // Shows the screen modally; returns when it has closed.
    void Activar();

    QFrame* Frame1 = nullptr;
    QLabel* lbBorrar = nullptr;
    QPushButton* cmdBorrar = nullptr;
    QPushButton* cmdCancelar = nullptr;

private:
    void cmdBorrar_Click();
};
