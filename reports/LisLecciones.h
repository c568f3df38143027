#pragma once

#include "reports/ListingScreen.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The lessons of one course with their numbers of exercises and a total row.
class LisLecciones : public ListingScreen
{
    Q_OBJECT

public:
    explicit LisLecciones(QWidget* parent = nullptr);

    // The course to start on (0 or an unknown code: the first course).
    void setCurso(int curso) { m_curso = curso; }
    // Fills the course list and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio() {}
    // Rebuilds the grid for the course selected in cmbCursos.
    void Llistat_Lecciones();

    ListingDocument wordDocument() const override;

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbCursos;
    QGroupBox* Frame2;
    QTableWidget* grLecciones;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

protected:
    void fillReport(Report& report) override;

private:
    int m_curso = 0;
};
