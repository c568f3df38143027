#pragma once

#include "statistics/LessonErrorsScreen.h"

// Errors per letter: one student's errors of one lesson per character in groups of three, with
// each character's share of the lesson's errors and the space bar apart; its chart and its
// printout.
class ErrLetras : public LessonErrorsScreen
{
    Q_OBJECT

public:
    explicit ErrLetras(QWidget* parent = nullptr);

    void Traduccio() override;

    // The lesson's errors, the space bar's included (0 for an empty lesson): the printout's total.
    qint64 total() const { return m_total; }
    // The grid row of the totals row, 0 when there is none; it is never printed.
    int totalsRow() const { return m_totalsRow; }

    ListingDocument wordDocument() const override;

    QTableWidget* grLetras;

protected:
    void fillReport(Report& report) override;
    void fillGrid(int curso, int leccion) override;

private:
    qint64 m_total = 0;
    int m_totalsRow = 0;
};
