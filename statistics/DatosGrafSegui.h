#pragma once

#include "statistics/FollowUpScreen.h"
#include "statistics/StudentChoicePanel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Lesson follow-up: one course of the current user's results summed lesson by lesson, with the
// course's mean row; its lesson charts and its printout.
class DatosGrafSegui : public FollowUpScreen
{
    Q_OBJECT

public:
    explicit DatosGrafSegui(QWidget* parent = nullptr);

    // Set before Activar. Course 0: the user chooses among all courses; another code fixes the
    // screen on that course. `Alumno` only names the student; the results are the current user's.
    int Curso = 0;
    int Alumno = 0;

    // Fills the course list and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio();

    ListingDocument wordDocument() const override;
    WordHeader wordHeader() const override;

    // The student and the course (captions Label3 and Label8).
    StudentChoicePanel* Frame1;
    QLabel* lbAlumno;
    QComboBox* cmbCursos;
    QGroupBox* Frame2;
    QTableWidget* grLecciones;
    QLabel* Label1;
    QLabel* Image1;
    QPushButton* cmdImprimir;
    QPushButton* cmdGrafica;
    QPushButton* cmdSalir;

    void cmdGrafica_Click();

protected:
    void fillReport(Report& report) override;

private:
    void fillGrid();
    QStringList headingTexts() const;
};
