#pragma once

#include "reports/ListingScreen.h"

#include <QFont>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The base of the follow-up screens: a listing whose result grid has the shared follow-up look
// (statistics/FollowUpGrid.h) and a frozen heading row, with frames and value labels in the
// follow-up screens' style. The filled-row count, padding, bold row and printout are the
// listing base's.
class FollowUpScreen : public ListingScreen
{
    Q_OBJECT

public:
    FollowUpScreen(QWidget* parent, const QString& caption);

    // The grid's heading texts (row 0), as shown.
    QStringList headings() const;

    // The word-processor document: the page and title of wordDocument(), the current user's
    // line, the course and lesson lines wordHeader() asks for, then the table.
    void Report_To_Word(clsWord& oToWord, Recordset& rstTemp) override;

    // The header lines of the document below the student's: course, then lesson (codes of 0:
    // no line).
    struct WordHeader
    {
        int curso = 0;
        int leccion = 0;
    };
    virtual WordHeader wordHeader() const = 0;
    // The document's last row shaded as well as bold.
    virtual bool lastRowShaded() const { return false; }

    // The look of the follow-up screens, shared with their chart screens.
    // A frame caption: bold MS Sans Serif 8.25 in dark red; the frame's contents keep `contents`.
    static void styleFrame(QGroupBox* frame);
    // A side label in Arial 9 (bold or regular).
    static void styleLabel(QLabel* label, bool bold);
    // A read-only value label: single border, background RGB(255,255,185), Arial 9.
    static void styleValueLabel(QLabel* label);
    // The screens' regular font for the lists in a frame (frames are bold).
    static QFont listFont();
    // MS Sans Serif 8.25, or the Arial-metric font where the system has no MS Sans Serif.
    static QFont sansSerif();

protected:
    // A frame holding a grid (objectNames as given); the grid gets the whole frame.
    QGroupBox* buildGridFrame(const QString& frameName, const QString& caption, QTableWidget** grid,
                              const QString& gridName);

    // The grid from a format string ("<Eje. |>Errores "): headings with their trailing blanks,
    // alignments; each column as wide as its heading unless `widthsTwips` gives a width (0 or a
    // missing entry keeps the heading's width).
    void setupFollowUpGrid(QTableWidget* grid, const QString& format, const QList<int>& widthsTwips,
                           const QFont& font);
    // The bold totals row, made the current row; the view stays on the first column.
    void markTotalsRow(int row);
    // Writes heading texts into row 0, cell by cell; widths and alignments stay.
    void writeHeadings(const QStringList& headings);

    // After rows added past the fill's end: a column whose texts need more room than its
    // designed width gets it.
    void fitColumns();
};

// Loads the layouts of this folder's printouts into the resources (once).
void initStatisticsLayouts();
