#pragma once

#include "statistics/FollowUpScreen.h"
#include "statistics/StudentChoicePanel.h"

class QLabel;
class QPushButton;
class QTableWidget;

// Course follow-up: the current user's totals per course with the performance from one course
// row to the next; its course chart and its printout.
class SeguiCursos : public FollowUpScreen
{
    Q_OBJECT

public:
    explicit SeguiCursos(QWidget* parent = nullptr);

    // Fills the grid once, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio();

    ListingDocument wordDocument() const override;
    WordHeader wordHeader() const override { return {}; }

    // The student (caption Label3) with the note under it.
    StudentChoicePanel* Frame1;
    QLabel* lbAlumno;
    QLabel* Label1;
    QLabel* Image1;
    QGroupBox* Frame2;
    QTableWidget* grCursos;
    QPushButton* cmdGrafica;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

    void cmdGrafica_Click();

protected:
    void fillReport(Report& report) override;
};
