#pragma once

#include "statistics/StudentChoicePanel.h"

#include <QColor>
#include <QDialog>
#include <QList>

class ChartWidget;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

// Exercise evolution: one student's results of one lesson, exercise by exercise, in three line
// charts (gross speed, net speed, errors). The two speed charts can be stacked to compare them;
// a double click enlarges a chart in the chart window. Writes nothing.
//
// Opening: setCurso, setLeccion, Alumno (codes of 0: the student's current position), then
// Activar(), which returns once the screen is closed.
class EvolucionGraf : public QDialog
{
    Q_OBJECT

public:
    explicit EvolucionGraf(QWidget* parent = nullptr);

    int Alumno = 0;

    // Fills the course list when it is empty, then selects the course (0: the current user's
    // course and lesson); keeps the code given.
    void setCurso(int code);
    int Curso() const { return m_curso; }
    // Keeps the code and selects that lesson.
    void setLeccion(int code);
    int Leccion() const { return m_leccion; }
    // True: the compare layout; False does nothing.
    void setComparar_PPM(bool compare);

    void Activar();
    // Activar without the showing.
    void Iniciar();

    // The enlarged chart: the values of the points in order, the window caption, the value and
    // exercise axis titles, the heading and the line colour.
    void Crear_Zoom(const QList<int>& values, const QString& caption, const QString& leftTitle,
                    const QString& bottomTitle, const QString& topTitle, const QColor& color);

    // The student (caption Label5) and the course and lesson.
    StudentChoicePanel* Frame4;
    QLabel* lbAlumno;
    QLabel* Label1;
    QComboBox* cmbCursos;
    QLabel* Label3;
    QComboBox* cmbLecciones;
    QGroupBox* frBrutas;
    ChartWidget* GrafBrutas;
    QGroupBox* frNetas;
    ChartWidget* GrafNetas;
    QGroupBox* frErrores;
    ChartWidget* GrafErrores;
    QCheckBox* chComparar;
    QCheckBox* chPresentarDatos;
    QLabel* Label2;
    QPushButton* cmdCursos;
    QPushButton* cmdLecciones;
    QPushButton* cmdSalir;

public slots:
    void cmbCursos_Click();
    void cmbLecciones_Click();
    void chComparar_Click();
    void chPresentarDatos_Click();
    void cmdCursos_Click();
    void cmdLecciones_Click();

private:
    void selectCourse(int index);
    void selectLesson(int index);
    void loadCharts();
    void applyLayout(bool compare);
    void zoom(int chart);
    void Traduccio();
    QString pointWord() const;

    int m_curso = 0;
    int m_leccion = 0;
    bool m_started = false;
    QGridLayout* m_charts = nullptr;
};
