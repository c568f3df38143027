#pragma once

#include "statistics/FollowUpScreen.h"

class CourseLessonSelector;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// Errors by keyboard row: one student's stored errors of one lesson by row, exercise by
// exercise, with the lesson's totals; its chart and its printout.
class errFilas : public FollowUpScreen
{
    Q_OBJECT

public:
    explicit errFilas(QWidget* parent = nullptr);

    // Set before Activar. Course 0: the current user's course and lesson; lesson 0: the
    // course's first lesson. While the screen runs they hold the chosen course and lesson.
    int Curso = 0;
    int Leccion = 0;
    int Alumno = 0;

    // Fills the lists and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    void Traduccio();

    ListingDocument wordDocument() const override;
    WordHeader wordHeader() const override;

    QGroupBox* Frame1;
    QLabel* Label8;
    QComboBox* cmbCursos;
    QLabel* Label3;
    QLabel* lbAlumno;
    QLabel* Label1;
    QListWidget* lstLecciones;
    QGroupBox* Frame2;
    QTableWidget* grFilas;
    QPushButton* cmdImprimir;
    QPushButton* cmdGrafica;
    QPushButton* cmdSalir;

    void cmdGrafica_Click();

protected:
    void fillReport(Report& report) override;
    bool lastRowShaded() const override { return true; }

private:
    void fillGrid(int curso, int leccion);

    CourseLessonSelector* m_selector;
};
