#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// Compaction of the database on request: Aceptar compacts at once and closes.
class Optimizacion : public QDialog
{
    Q_OBJECT

public:
    explicit Optimizacion(QWidget* parent = nullptr);

    // Shows the screen modally; returns when it has closed.
    void Activar();
    // Captions of the current language (Spanish stays for language 0).
    void Traduccio();

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

private:
    void cmdAceptar_Click();
};
