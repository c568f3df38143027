#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Advice for printing problems that come from the system's set-up, shown from the Help menu.
// It reads and writes nothing.
class Conflictos : public QDialog
{
    Q_OBJECT

public:
    explicit Conflictos(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* cmdSalir;

    // The captions of the current language (the Spanish design texts stay for Spanish).
    void Traduccio();

    // The two advice texts of a language (0 Spanish, 1 Catalan, 2 English).
    static QString SiEnElMomento(int idioma);
    static QString EnCaso(int idioma);
};
