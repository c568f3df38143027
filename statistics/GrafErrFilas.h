#pragma once

#include "statistics/LessonChartScreen.h"

// The errors-by-row chart: one student's errors of one lesson summed per keyboard row; the
// chart twin of errFilas.
class GrafErrFilas : public LessonChartScreen
{
    Q_OBJECT

public:
    explicit GrafErrFilas(QWidget* parent = nullptr);

    ChartWidget* GrafFilas;

protected:
    void Traduccio() override;
    void drawChart(int curso, int leccion) override;
};
