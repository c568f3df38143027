#pragma once

#include "statistics/StudentChoicePanel.h"

#include <QDialog>
#include <QList>

class ChartWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Lesson charts: one course of the current user's work, the net speed and the errors of each
// lesson (bars), or by exercise with one line per lesson. `Alumno` decides whether the screen
// opens (it needs results), names the student and goes on to the screens opened from here.
class GrafLecciones : public QDialog
{
    Q_OBJECT

public:
    explicit GrafLecciones(QWidget* parent = nullptr);

    // Set before Activar. `Curso` 0 preselects the current user's course; `Leccion` is kept
    // for the callers and not used.
    int Alumno = 0;
    int Curso = 0;
    int Leccion = 0;

    // Message 17 and no screen when `Alumno` has no results; else fills and shows it modally.
    void Activar();
    // Activar without the showing; false when the message was shown.
    bool Iniciar();

    // The student and the course (captions Label1 and Label8) and the buttons.
    StudentChoicePanel* Frame1;
    QLabel* lbAlumno;
    QComboBox* cmbCursos;
    QList<QLabel*> Label2;
    QCheckBox* chPresentar;
    QCheckBox* chCompara;
    ChartWidget* GrafPPM;
    ChartWidget* GrafERROR;
    QPushButton* cmdDatos;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;

public slots:
    void cmbCursos_Click();
    void chCompara_Click();
    void chPresentar_Click();
    void cmdDatos_Click();
    void cmdImprimir_Click();
    void GrafPPM_DblClick();
    void GrafERROR_DblClick();

private:
    void Grafica_Por_Leccion();
    void Grafica_Por_Ejercicio();
    void Refrescar_Graficas();
    void Traduccio();
    void openFollowUp(const QString& screen, bool withCourse);
    QString quotedCourse() const;
};
