#pragma once

#include "statistics/FollowUpScreen.h"

class CourseLessonSelector;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// Errors per letter: one student's errors of one lesson per character in groups of three, with
// each character's share of the lesson's errors and the space bar apart; its chart and its
// printout.
class ErrLetras : public FollowUpScreen
{
    Q_OBJECT

public:
    explicit ErrLetras(QWidget* parent = nullptr);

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

    // The lesson's errors, the space bar's included (0 for an empty lesson): the printout's total.
    qint64 total() const { return m_total; }
    // The grid row of the totals row, 0 when there is none; it is never printed.
    int totalsRow() const { return m_totalsRow; }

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
    QTableWidget* grLetras;
    QPushButton* cmdImprimir;
    QPushButton* cmdGrafica;
    QPushButton* cmdSalir;

    void cmdGrafica_Click();

protected:
    void fillReport(Report& report) override;

private:
    void fillGrid(int curso, int leccion);

    qint64 m_total = 0;
    int m_totalsRow = 0;

    CourseLessonSelector* m_selector;
};
