#include "exercise/EditorExport.h"

#include "core/ProgramState.h"
#include "reports/clsWord.h"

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
