#pragma once

#include <QString>

// How clsWord::Grid_Recordset lays out a table built from a recordset: comma-separated column
// titles, widths in points and alignments ("R" right-aligns), one entry per field in field
// order, and whether the last row (a totals row) is bold and shaded.
class clsRstCell
{
public:
    QString cTitulos;
    QString cLens;
    QString cMargenes;
    bool lUltima_Fila_Negreta = false;
    bool lUltima_Fila_Sombra = false;
};
