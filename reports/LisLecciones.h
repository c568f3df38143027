#pragma once

#include "reports/CourseListingScreen.h"

// The lessons of one course with their numbers of exercises and a total row.
class LisLecciones : public CourseListingScreen
{
    Q_OBJECT

public:
    explicit LisLecciones(QWidget* parent = nullptr);

    // Rebuilds the grid for the course selected in cmbCursos.
    void Llistat_Lecciones();

    ListingDocument wordDocument() const override;

    QTableWidget* grLecciones;

protected:
    void listCourse() override { Llistat_Lecciones(); }
};
