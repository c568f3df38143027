#pragma once

#include "reports/ListingScreen.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The exercises of one lesson of one course, with their comments and times.
class LisEjercicios : public ListingScreen
{
    Q_OBJECT

public:
    explicit LisEjercicios(QWidget* parent = nullptr);

    // The course and lesson to start on (0 or unknown codes: the first ones).
    void setCurso(int curso) { m_curso = curso; }
    void setLeccion(int leccion) { m_leccion = leccion; }
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio() {}

    void Omplir_Lecciones();
    void Llistat_Ejercicios();

    ListingDocument wordDocument() const override;

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbCursos;
    QLabel* Label2;
    QComboBox* cmbLeccion;
    QGroupBox* Frame2;
    QTableWidget* grEjer;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

protected:
    void fillReport(Report& report) override;

private:
    int m_curso = 0;
    int m_leccion = 0;
};
