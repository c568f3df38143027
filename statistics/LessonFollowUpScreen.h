#pragma once

#include "statistics/FollowUpScreen.h"
#include "statistics/StudentChoicePanel.h"

class CourseLessonSelector;
class QComboBox;
class QListWidget;

// The follow-up screens of one student's lesson: the "Datos Alumno" frame with the choice of
// course and lesson, the grid frame below it and a bottom row of buttons among which print,
// chart and exit. Used by SeguiEjer and, through LessonErrorsScreen, by LisErrores, errFilas and
// ErrLetras. A new screen hands its caption, grid name and bottom row to the constructor and
// supplies its grid's columns, the opening student, course and lesson, Traduccio (calling
// translateScreen), fillGrid and the printout's captions and document.
class LessonFollowUpScreen : public FollowUpScreen
{
    Q_OBJECT

public:
    // Fills the lists and the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing: the captions, then the course list and the opening choice.
    void Iniciar();
    virtual void Traduccio() = 0;

    WordHeader wordHeader() const override;

    // The student, course and lesson (captions Label3, Label8 and Label1).
    StudentChoicePanel* Frame1;
    QLabel* lbAlumno;
    QComboBox* cmbCursos;
    QListWidget* lstLecciones;
    QGroupBox* Frame2;
    QPushButton* cmdImprimir;
    QPushButton* cmdGrafica;
    QPushButton* cmdSalir;

protected:
    // A button of the bottom row; an empty name stands for the row's stretch.
    struct RowButton
    {
        QString name;
        QString caption;
    };
    // The frames (caption and grid's objectName as given) and the bottom row, left to right;
    // the row holds cmdImprimir (which prints), cmdGrafica and cmdSalir (which closes).
    LessonFollowUpScreen(QWidget* parent, const QString& caption, const QString& gridName,
                         const QList<RowButton>& bottomRow);

    QTableWidget* lessonGrid() const { return m_lessonGrid; }
    // A button of the bottom row by objectName.
    QPushButton* rowButton(const QString& name) const;
    // Announces every choice of lesson after the grid is filled for it.
    CourseLessonSelector* selector() const;

    // The opening choice: course 0 is the current user's course and lesson; an unknown course
    // or lesson, the first. `alumno` is the student shown.
    struct Opening
    {
        int curso = 0;
        int leccion = 0;
        int alumno = 0;
    };
    virtual Opening opening() const = 0;
    // Rebuilds the grid for the chosen lesson (lesson 0: the course has no lessons).
    virtual void fillGrid(int curso, int leccion) = 0;

    // The student shown, and the codes of the chosen course and lesson (0 when none).
    int alumno() const { return m_alumno; }
    int curso() const;
    int leccion() const;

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

private:
    QTableWidget* m_lessonGrid = nullptr;
    QList<QPushButton*> m_rowButtons;
    int m_alumno = 0;
};
