#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The heading row of the typing screens (the text editor EditText, the control test
// PruebasControl, the data-entry tests' frame DataEntryTest): the screen's name in large bold
// type on the left, "Alumno:" (Label1) and the student's name (lbAlumno) on the right. The
// labels are children of `screen`, the row is for the screen's own layout.
struct ScreenHeading
{
    QLabel* heading = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbAlumno = nullptr;
    QHBoxLayout* row = nullptr;
};
ScreenHeading buildScreenHeading(const QString& headingName, const QString& headingText, QWidget* screen);

// The title row of the screens whose typed text is saved under a title (EditText,
// PruebasControl): "Co&mentario:" (Label9) and its box txtTitulo, whose keys `screen` filters.
struct TextTitleRow
{
    QLabel* Label9 = nullptr;
    QLineEdit* txtTitulo = nullptr;
    QHBoxLayout* row = nullptr;
};
TextTitleRow buildTextTitleRow(QWidget* screen);
