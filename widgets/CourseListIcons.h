#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The small pictures of the course lists and of the lesson chooser, painted at run time so
// that they scale and need no image files.

// Pictures of the main window's course list by key: "Aprendizaje", "Alfanumerico",
// "Velocidad", "Dictados" (courses 1 to 4), "Adicional" (added courses), "Leccion" (a lesson,
// with "LeccionSel" as its selected look). Unknown keys give a null icon.
QIcon courseListIcon(const QString& key);
// The key of a course node's picture for a course number.
QString courseListIconKey(int curso);

// Pictures of the done-texts list: 1 exercise passed, 2 exercise failed.
QIcon doneTextIcon(int index);

// The lesson chooser's image list, 1 to 7: 1 lesson, 2 exercise (or placeholder), 3 selected
// lesson, 4 selected exercise, 5 to 7 added courses of type 1 to 3.
QPixmap chooserImage(int index);
// A tree icon of a normal and a selected picture of the chooser's image list.
QIcon chooserIcon(int image, int selectedImage);

// The large picture of a kind of course shown beside the chooser's title: 1 to 3 the
// built-in courses, 4 the dictations, 5 the added courses.
QPixmap coursePicture(int kind);
