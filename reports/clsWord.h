#pragma once

#include "reports/WordDocument.h"

#include <QString>

#include <functional>

class CIdioma;
class Recordset;
class clsRstCell;

// The figures of one exercise that the results table shows (what the live results panel holds).
struct ResultFigures
{
    QString temps;          // "hh:mm:ss"
    qint64 pulsacions = 0;
    double ppmBrutas = 0;
    double ppmNetas = 0;
    qint64 fallos = 0;      // the penalised error count
    double coeficient = 0;
};

// The word-processor version of a report: an OpenDocument text written from top to bottom
// (footer with the centre's name, title, heading lines, framed notes, tables from recordsets,
// the results table of an exercise, the contents of a file, plain and bold text), saved under
// the caller's name and, when visible, opened in the desktop's word processor.
//
//   clsWord oWord;
//   oWord.setTraduccio(oIdioma);
//   oWord.Titol("LISTADO DE ALUMNOS");
//   oWord.Alumno(nAlumnoActual);
//   oWord.Grid_Recordset(rstTemp, oCeldas);
//   oWord.Salvar(path);
class clsWord
{
public:
    clsWord();
    // A writer released unsaved while visible (the editor's export) saves under a unique name
    // in the user's cache folder and opens that.
    ~clsWord();
    clsWord(const clsWord&) = delete;
    clsWord& operator=(const clsWord&) = delete;

    void setTraduccio(CIdioma* oNewTrad) { oTraduccio = oNewTrad; }
    void setPag_Horitzontal(bool lHorizontal) { document_.landscape = lHorizontal; }
    void setVisible(bool lnewValue) { visible_ = lnewValue; }
    bool Visible() const { return visible_; }

    void Escriure(const QString& cTexte);
    void Baixa_Linea(int nLinies);
    void Nova_Linea();
    void Situarse_Grid(int nTaula);
    void Grid_Transparent(int nGrid);
    void Grid_Ratllat(int nGrid);
    int Grid(int nFilas, int nColumnas);
    void Titol(const QString& cTitulo);
    void Alumno(int nAlumno);
    void Curso(int nCurso);
    void Leccion(int nCurso, int nLeccion);
    void Ejercicio(int nCurso, int nLeccion, int nEjercicio);
    void Text_Recuadro(const QString& cTexto);
    void Grid_Recordset(Recordset& rstTemp, const clsRstCell& oCeldas);
    void Resultados(const ResultFigures& oResultados);
    // The results panel itself (anything with the panel's getters).
    template <class Panel>
    void Resultados(const Panel& panel)
    {
        Resultados(ResultFigures{panel.Temps(), panel.Pulsacions(), panel.PPM_BRUTAS(),
                                 panel.PPM_NETAS(), panel.Fallos(), panel.Coeficient()});
    }
    // Inserts an HTML file (the text editor's format) with its formatting, any other file as
    // plain text; false, inserting nothing, when the file cannot be read.
    bool Copiar_Fitxer(const QString& cFitxer);
    void Comentario(const QString& cTitulo, const QString& cTexto);
    // Saves the document; false after saying why (the target untouched). Opens the saved file
    // when the writer is visible. With `error` given, a failure is told there instead of in a
    // message box (the caller reports it).
    bool Salvar(const QString& cArxiu, QString* error = nullptr);
    void Escriure_Bold(int nTamany, const QString& cTexte);

    // The document written so far (what Salvar writes).
    const word::Document& document() const { return document_; }
    // Where the document was last saved, empty before.
    QString savedFile() const { return savedFile_; }

    // Opens a saved document in the desktop's word processor; false when nothing can open it.
    // Tests install their own.
    using DocumentOpener = std::function<bool(const QString& file)>;
    static void setDocumentOpener(DocumentOpener opener);

private:
    void Vores_Grid(int nGrid, bool lines);
    int Afegir_Fila(int nGrid, int* columns = nullptr);
    void Ombrejar_Fila(int nGrid, int nFila);
    void Peu_Pagina();
    int headingLine(int previousTable, const QString& label, const QString& value);
    QString label(const char* spanish, QString (CIdioma::*caption)() const) const;
    void open(const QString& file);

    CIdioma* oTraduccio = nullptr;
    int nTaulaAlumno = 0;
    int nTaulaCurso = 0;
    int nTaulaLeccion = 0;
    int nTaulaEjercicio = 0;

    word::Document document_;
    bool visible_ = false;
    bool saved_ = false;
    QString savedFile_;
};
