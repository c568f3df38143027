#pragma once

#include "statistics/FollowUpScreen.h"

class CourseLessonSelector;
class QComboBox;
class QHBoxLayout;
class QListWidget;

// The follow-up screens of one student's lesson: the "Datos Alumno" frame with the choice of
// course and lesson, the grid frame below it and the print, chart and exit buttons. Used by
// SeguiEjer and, through LessonErrorsScreen, by LisErrores, errFilas and ErrLetras.
// A new screen supplies its grid's name and columns, its bottom row of buttons (creating
// cmdImprimir, cmdGrafica and cmdSalir among them, then calling layOutScreen), Iniciar (which
// ends in startChoice), Traduccio, fillGrid and the printout's captions and document.
class LessonFollowUpScreen : public FollowUpScreen
{
    Q_OBJECT

public:
    // Fills the lists and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    virtual void Iniciar() = 0;
    virtual void Traduccio() = 0;

    WordHeader wordHeader() const override;

    QGroupBox* Frame1;
    QLabel* Label8;
    QComboBox* cmbCursos;
    QLabel* Label3;
    QLabel* lbAlumno;
    QLabel* Label1;
    QListWidget* lstLecciones;
    QGroupBox* Frame2;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdGrafica = nullptr;
    QPushButton* cmdSalir = nullptr;

protected:
    // The frames: the student's, then the grid's (caption and grid's objectName as given).
    LessonFollowUpScreen(QWidget* parent, const QString& caption, const QString& gridName);

    QTableWidget* lessonGrid() const { return m_lessonGrid; }
    // Rebuilds the grid for the chosen lesson (lesson 0: the course has no lessons).
    virtual void fillGrid(int curso, int leccion) = 0;

    // The frames above `buttons`; the print and exit buttons wired.
    void layOutScreen(QHBoxLayout* buttons);
    // Fills the course list, makes the opening choice (course 0: the current user's course
    // and lesson; an unknown course or lesson: the first) and shows `alumno` in lbAlumno.
    void startChoice(int curso, int leccion, int alumno);
    // The captions every language gives alike: the screen's caption as title and grid frame,
    // the student frame's, the choice's labels and the print, chart and exit buttons.
    void translateScreen(const QString& caption, const QString& studentFrame);
    // Rows of cell texts, then the bold totals row; a lesson without rows shows neither.
    void showLessonRows(const QList<QStringList>& rows, const QStringList& totals);
    // Ends a fill at the follow-up grids' minimum height.
    void endLessonFill();

    // The printout's header: the student, course and lesson shown; translated, its labels.
    void fillHeaderCaptions(Report& report);
    void translateHeaderCaptions(Report& report);
    // The chosen lesson's name.
    QString lessonText() const;

    CourseLessonSelector* m_selector;

private:
    // "Datos Alumno": `Label3` and `lbAlumno`, `Label8` and `cmbCursos`, `Label1` and `lstLecciones`.
    void buildStudentFrame();

    QTableWidget* m_lessonGrid = nullptr;
};
