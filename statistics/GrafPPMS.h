#pragma once

#include "statistics/TwoChartLessonScreen.h"

// Net (`GrafNetas`, above) and gross (`GrafBrutas`, below) keystrokes per minute of each
// exercise of one student's lesson, computed afresh from the stored keystrokes, errors and
// times. Spanish captions in every language.
//
// Opening: setAlumno, then Activar(), which shows the current user's course and lesson and
// returns once the screen is closed.
class GrafPPMS : public TwoChartLessonScreen
{
    Q_OBJECT

public:
    explicit GrafPPMS(QWidget* parent = nullptr);

    void setAlumno(int code) { m_alumno = code; }
    int Alumno() const { return m_alumno; }

    void Activar();
    // Activar without the showing.
    void Iniciar();

    ChartWidget* GrafNetas = nullptr;
    ChartWidget* GrafBrutas = nullptr;

public slots:
    void cmdDatos_Click();

protected:
    void drawCharts(int curso, int leccion) override;
    void chPresentar_Click() override;

private:
    int m_alumno = 0;
};
