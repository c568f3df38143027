#pragma once

#include <QString>

class QPagedPaintDevice;
class QTextEdit;
class clsWord;

// The editor's word-processor document: the heading, the user line, the framed caption, an
// empty line, then the text of `cFitxer` (the typing area saved as HTML) with its formatting.
// Returns false when the file could not be read (the heading is written all the same).
bool Traspasar_Word(clsWord& oWord, int nAlumno, const QString& cFitxer);

// Prints the typing area's selection (with `selectionOnly` and a selection) or its whole text,
// with its formatting. Nothing a text names (an image, a style sheet) is loaded on the way.
void Imprimir_Texto(const QTextEdit& area, QPagedPaintDevice& printer, bool selectionOnly);
