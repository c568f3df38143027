#pragma once

#include "statistics/StudentChoicePanel.h"

#include <QDialog>

class ChartWidget;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// The chart twin of a lesson's error grid: the student, the choice of course and lesson, the
// chart of the chosen lesson, and the buttons to the grid, to print the chart and to leave. Each
// opening is a fresh screen, so a course and lesson left unset start at the student's own.
class LessonChartScreen : public QDialog
{
    Q_OBJECT

public:
    // Set before Activar. Course and lesson 0: the current user's course and lesson. The lists
    // never write them.
    int Curso = 0;
    int Leccion = 0;
    int Alumno = 0;

    // Fills the lists and draws the chart, then shows the screen modally (through the
    // ModalPresenter); without any stored letter error of the current user, message 17 and no
    // screen.
    void Activar();
    // Activar without the showing; false after the no-data message.
    bool Iniciar();

    // The course and lesson shown (0 when none is chosen).
    int cursoMostrado() const;
    int leccionMostrada() const;

    // The student (caption Label1), the course and lesson and the buttons.
    StudentChoicePanel* Frame1;
    QLabel* lbAlumno;
    QLabel* Label8;
    QComboBox* cmbCursos;
    QListWidget* lstLecciones;
    QPushButton* cmdDatos;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;
    QGroupBox* Frame2;

    // Opens the grid on the course and lesson shown, its chart button disabled.
    void cmdDatos_Click();
    // The chart on one landscape page.
    void cmdImprimir_Click();

protected:
    // `gridScreen`: the class name of the twin grid; `chartName`: the chart's objectName.
    LessonChartScreen(QWidget* parent, const QString& objectName, const QString& caption, const QString& gridScreen,
                      const QString& chartName);

    // The screen's chart, filling Frame2.
    ChartWidget* chart() const { return m_chart; }
    // A control under the chart.
    void addUnderChart(QWidget* control);

    // The common captions of the current language (the screen's own text object gives the
    // caption and the frame's).
    void translateCommon(const QString& caption, const QString& frame);
    // `title`, then " '", the chosen lesson's entry and "'".
    QString lessonTitle(const QString& title) const;

    virtual void Traduccio() = 0;
    virtual void drawChart(int curso, int leccion) = 0;

private:
    QVBoxLayout* m_frame2Layout;
    ChartWidget* m_chart;
    QString m_gridScreen;
};
