/*
 * Sends the editor's text out by two routes: into a word-processor document through clsWord, or to
 * a paged device through Qt's document printing.
 */
#include "exercise/EditorExport.h"

#include "core/ProgramState.h"
#include "reports/clsWord.h"
#include "widgets/InertTextDocument.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

bool Traspasar_Word(clsWord& oWord, int nAlumno, const QString& cFitxer)
{
    oWord.setTraduccio(oIdioma);
    oWord.setVisible(true);
    oWord.Titol(QStringLiteral("EDITOR DE TEXTOS"));
    oWord.Nova_Linea();
    oWord.Alumno(nAlumno);
    oWord.Nova_Linea();
    oWord.Text_Recuadro(QStringLiteral("Texto escrito en el editor de textos"));
    oWord.Escriure(QString(QChar(13)));
    return oWord.Copiar_Fitxer(cFitxer);
}

void Imprimir_Texto(const QTextEdit& area, QPagedPaintDevice& printer, bool selectionOnly)
{
    const QTextCursor cursor = area.textCursor();
    // Asking for the selection while nothing is selected prints the whole text instead of an empty
    // page.
    if (!selectionOnly || !cursor.hasSelection()) {
        area.document()->print(&printer);
        return;
    }
    // Under the area's own rule: the selection becomes a document that loads nothing.
    InertTextDocument part;
    // HTML carries the character and paragraph formats of the selected fragment into the separate
    // document.
    part.setHtml(QTextDocumentFragment(cursor).toHtml());
    part.print(&printer);
}
