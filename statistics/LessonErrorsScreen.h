#pragma once

#include "statistics/LessonFollowUpScreen.h"

// The error screens of one student's lesson, each with its chart twin: LisErrores (by finger),
// errFilas (by keyboard row) and ErrLetras (by letter). The bottom row holds print, chart and
// exit; the chart button opens the twin on the chosen lesson. A new one hands its caption, grid
// name and twin's screen name to the constructor and supplies its grid's columns, Traduccio
// (calling translateScreen), fillGrid and the printout's captions and document.
class LessonErrorsScreen : public LessonFollowUpScreen
{
    Q_OBJECT

public:
    // Set before Activar. Course 0: the current user's course and lesson; lesson 0: the
    // course's first lesson. While the screen runs they hold the chosen course and lesson.
    int Curso = 0;
    int Leccion = 0;
    int Alumno = 0;

    void cmdGrafica_Click();

protected:
    LessonErrorsScreen(QWidget* parent, const QString& caption, const QString& gridName, const QString& chartScreen);

    // Curso, Leccion and Alumno as set.
    Opening opening() const override;

private:
    QString m_chartScreen;
};
