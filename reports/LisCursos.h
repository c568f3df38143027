#pragma once

#include "reports/ListingScreen.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

// The course listing: every course with its number of students, or with the students' names.
class LisCursos : public ListingScreen
{
    Q_OBJECT

public:
    explicit LisCursos(QWidget* parent = nullptr);

    // Fills the plain listing and shows the screen modally.
    void Activar();
    void Traduccio() {}
    void Llistat_Cursos();
    void Llistat_Cursos_Alumnos();

    void chAlumnos_Click();
    // Opens the lesson listing of the course in the current cell (column 0 of a course row).
    void cmdLeccion_Click();

    ListingDocument wordDocument() const override;

    QGroupBox* Frame1;
    QTableWidget* grCursos;
    QCheckBox* chAlumnos;
    QPushButton* cmdLeccion;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;
};
