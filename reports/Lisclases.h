#pragma once

#include "reports/ListingScreen.h"

class QGroupBox;
class QPushButton;
class QTableWidget;

// The class listing: every class with its number of students.
class Lisclases : public ListingScreen
{
    Q_OBJECT

public:
    explicit Lisclases(QWidget* parent = nullptr);

    // Fills the grid and shows the screen modally.
    void Activar();
    // The screen shows its Spanish captions in every language.
    void Traduccio() {}
    // Fills the grid from the database (the start routine without the showing).
    void Llistat_Clases();

    ListingDocument wordDocument() const override;

    QGroupBox* Frame2;
    QTableWidget* grClases;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;
};
