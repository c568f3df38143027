#pragma once

#include "statistics/StudentChoicePanel.h"

#include <QDialog>

class ChartWidget;
class QCheckBox;
class QLabel;
class QPushButton;

// The course follow-up charts of the current user: the net rate per course and the performance
// of each course against the one before; the chart twin of SeguiCursos.
class GrafCursos : public QDialog
{
    Q_OBJECT

public:
    explicit GrafCursos(QWidget* parent = nullptr);

    // Fills both charts, then shows the screen modally (through the ModalPresenter); without
    // results, message 17 and no screen.
    void Activar();
    // Activar without the showing; false after the no-data message.
    bool Iniciar();

    // The student (caption Label1) and the buttons.
    StudentChoicePanel* Frame1;
    QLabel* lbAlumno;
    QPushButton* cmdDatos;
    QPushButton* cmdImprimir;
    QPushButton* cmdSalir;
    QGroupBox* Frame2;
    QCheckBox* chPresentar;
    // The upper chart, objectName "GrafCursos" (the member cannot share the class's name).
    ChartWidget* grafCursos;
    ChartWidget* GrafRto;

    void chPresentar_Click();
    // Opens SeguiCursos with its chart button disabled.
    void cmdDatos_Click();
    // Both charts on one page, the net rates above.
    void cmdImprimir_Click();

private:
    void Traduccio();
};
