#pragma once

#include "reports/ListingScreen.h"

class QGroupBox;
class QLabel;
class QPushButton;

// The listings of one course's contents: LisLecciones (its lessons) and LisEjercicios (the
// exercises of one of its lessons). Frame1 holds the course list (`Label1`, `cmbCursos`) and
// whatever else the screen chooses with; Frame2 the grid, with print and exit below. A new one
// supplies the caption of Frame1 to the constructor, then its own choice controls and Frame1's
// layout, then buildListing; its grid's columns, listCourse and the printout's captions and
// document.
class CourseListingScreen : public ListingScreen
{
    Q_OBJECT

public:
    // The course to start on (0 or an unknown code: the first course).
    void setCurso(int curso) { m_curso = curso; }
    // Fills the course list and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio() {}

    QGroupBox* Frame1;
    QLabel* Label1;
    QComboBox* cmbCursos;
    QGroupBox* Frame2 = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;

protected:
    CourseListingScreen(QWidget* parent, const QString& caption, const QString& choiceCaption);

    // Frame2 with the grid (its objectName as given), the print and exit buttons and the
    // screen's layout; returns the grid.
    QTableWidget* buildListing(const QString& gridCaption, const QString& gridName);
    // Rebuilds what the screen lists for the course selected in cmbCursos.
    virtual void listCourse() = 0;
    // The course's name in the printout's header.
    void fillReport(Report& report) override;

    int m_curso = 0;
};
