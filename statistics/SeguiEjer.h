#pragma once

#include "statistics/LessonFollowUpScreen.h"

// Exercise follow-up: the current user's stored results of one lesson, exercise by exercise,
// with the lesson's totals recomputed from the stored keystrokes, errors and times; from it the
// error screens of the lesson, its evolution chart and the printout.
class SeguiEjer : public LessonFollowUpScreen
{
    Q_OBJECT

public:
    explicit SeguiEjer(QWidget* parent = nullptr);

    void Traduccio() override;

    ListingDocument wordDocument() const override;

    QTableWidget* grEjercicios;
    QPushButton* cmdDedos;
    QPushButton* cmdFilas;
    QPushButton* cmdLetras;

protected:
    // The current user on their own course and lesson.
    Opening opening() const override;
    void fillReport(Report& report) override;
    void fillGrid(int curso, int leccion) override;

private:
    // Opens a screen of the lesson with these values, in this order.
    void openScreen(const QString& screen, const QList<QPair<QString, QVariant>>& values,
                    const QStringList& ticked = {});
};
