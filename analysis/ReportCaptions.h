#pragma once

#include <QList>
#include <QString>

#include <functional>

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
