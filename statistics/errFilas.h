#pragma once

#include "statistics/LessonErrorsScreen.h"

// Errors by keyboard row: one student's stored errors of one lesson by row, exercise by
// exercise, with the lesson's totals; its chart and its printout.
class errFilas : public LessonErrorsScreen
{
    Q_OBJECT

public:
    explicit errFilas(QWidget* parent = nullptr);

    void Traduccio() override;

    ListingDocument wordDocument() const override;

    QTableWidget* grFilas;

protected:
    void fillReport(Report& report) override;
    bool lastRowShaded() const override { return true; }
    void fillGrid(int curso, int leccion) override;
};
