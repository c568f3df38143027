#pragma once

#include "statistics/LessonErrorsScreen.h"

// Errors per lesson: one student's stored errors of one lesson by finger, exercise by
// exercise, with the lesson's totals; its chart and its printout.
class LisErrores : public LessonErrorsScreen
{
    Q_OBJECT

public:
    explicit LisErrores(QWidget* parent = nullptr);

    void Traduccio() override;

    ListingDocument wordDocument() const override;

    QTableWidget* grEjercicios;

protected:
    void fillReport(Report& report) override;
    void fillGrid(int curso, int leccion) override;
};
