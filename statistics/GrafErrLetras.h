#pragma once

#include "statistics/LessonChartScreen.h"

class QCheckBox;

// The errors-per-letter chart: one student's errors of one lesson per character, the space
// bar's last; the chart twin of ErrLetras.
class GrafErrLetras : public LessonChartScreen
{
    Q_OBJECT

public:
    explicit GrafErrLetras(QWidget* parent = nullptr);

    ChartWidget* GrafLetras;
    QCheckBox* chPresentarDatos;

    void chPresentarDatos_Click();

protected:
    void Traduccio() override;
    void drawChart(int curso, int leccion) override;
};
