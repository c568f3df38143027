#pragma once

#include <QString>
#include <QStringList>

// The screen that opened the load-text dialog (CargarTexto), as the dialog fills it when the
// user loads a saved text. The editor implements it for its title field and typing area; the
// control test for its title field and line grid.
class TextLoadTarget
{
public:
    virtual ~TextLoadTarget();

    // The chosen text's comment, upper-cased: the caller's title field (`txtTitulo`).
    virtual void LoadTitle(const QString& cTitulo) = 0;

    // Type 1 (editor): the whole stored text, as it was saved (HTML; a row of the previous
    // version may hold RTF, which the editor shows as plain text). Called after LoadTitle.
    virtual void LoadText(const QString& cTexte);

    // Type 2 (control test): the text's lines, first line first, after LoadTitle. The target
    // clears its line grid (`grTexto`), writes ControlTextHeadings() into row 0 and each line
    // into column 0 of rows 1, 2, 3 …, leaving the other columns empty; the grid grows to hold
    // every line.
    virtual void LoadLines(const QStringList& lines);

    // The headings of the control test's line grid, in Spanish in every language.
    static QStringList ControlTextHeadings();
};
