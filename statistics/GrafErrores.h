#pragma once

#include "statistics/TwoChartLessonScreen.h"

// Errors of one student's lesson on two charts: per exercise (`GrafErrors`, above) and per
// finger summed over the lesson (`GrafDits`, below).
//
// Opening: setAlumno, optionally Curso and Leccion (both 0: the current user's course and
// lesson), then Activar(), which returns once the screen is closed. When the current user has
// no stored result at all, Activar shows a message and no screen.
class GrafErrores : public TwoChartLessonScreen
{
    Q_OBJECT

public:
    explicit GrafErrores(QWidget* parent = nullptr);

    void setAlumno(int code) { m_alumno = code; }
    int Alumno() const { return m_alumno; }
    int Curso = 0;
    int Leccion = 0;

    void Activar();
    // Activar without the showing; false when there is nothing to show.
    bool Iniciar();

    ChartWidget* GrafErrors = nullptr;
    ChartWidget* GrafDits = nullptr;

public slots:
    void cmdDatos_Click();

protected:
    void drawCharts(int curso, int leccion) override;
    void chPresentar_Click() override;
    void done(int result) override;

private:
    void Traduccio();

    int m_alumno = 0;
};
