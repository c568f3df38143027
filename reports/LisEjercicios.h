#pragma once

#include "reports/CourseListingScreen.h"

// The exercises of one lesson of one course, with their comments and times.
class LisEjercicios : public CourseListingScreen
{
    Q_OBJECT

public:
    explicit LisEjercicios(QWidget* parent = nullptr);

    // The lesson to start on, within the course to start on (0 or an unknown code: the first).
    void setLeccion(int leccion) { m_leccion = leccion; }

    void Omplir_Lecciones();
    void Llistat_Ejercicios();

    ListingDocument wordDocument() const override;

    QLabel* Label2;
    QComboBox* cmbLeccion;
    QTableWidget* grEjer;

protected:
    void fillReport(Report& report) override;
    void listCourse() override { Omplir_Lecciones(); }

private:
    int m_leccion = 0;
};
