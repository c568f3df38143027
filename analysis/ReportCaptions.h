#pragma once

#include <QList>
#include <QString>

#include <functional>

class CIdioma;
class Report;

// One caption of a printed report that another language replaces: the text comes from the
// localisation (or the screen), upper-cased when asked. An empty text empties the caption.
struct CaptionReplacement
{
    QString section;
    QString control;
    std::function<QString()> text;
    bool upperCase = false;
};

// Applies the table when the current language is not Spanish; with Spanish every designed
// caption stays.
void replaceCaptions(Report& report, const QList<CaptionReplacement>& table);

// A text of the language's own, trimmed.
std::function<QString()> trimmedLanguageText(QString (CIdioma::*text)() const);

// The header of a printout of one student's lesson, all upper-cased: the screen's caption in
// `titleControl`, then the student's, course's and lesson's labels (`lbAlumno`, `lbCurso`,
// `lbLeccion`). The error analysis and the lesson valuation print it.
QList<CaptionReplacement> lessonHeaderCaptions(const QString& section, const QString& titleControl,
                                               const QString& screenCaption);
