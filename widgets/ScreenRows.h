#pragma once

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The heading row of the typing screens (the text editor EditText, the control test
// PruebasControl, the data-entry tests' frame DataEntryTest): the screen's name in large bold
// type (`heading`, named `headingName`) on the left, "Alumno:" (Label1) and the student's name
// (lbAlumno) on the right. Makes the labels as children of `screen` into the screen's members
// and returns the row for the screen's layout.
QHBoxLayout* buildScreenHeading(QWidget* screen, const QString& headingName, const QString& headingText,
                                QLabel*& heading, QLabel*& Label1, QLabel*& lbAlumno);

// The title row of the screens whose typed text is saved under a title (EditText,
// PruebasControl): "Co&mentario:" (Label9) and its box txtTitulo, whose keys `screen` filters.
QHBoxLayout* buildTextTitleRow(QWidget* screen, QLabel*& Label9, QLineEdit*& txtTitulo);

// A row of buttons: `left` from the left edge, `right` (the exit button) at the right edge.
QHBoxLayout* buttonRow(const QList<QWidget*>& left, QWidget* right);
