/*
 * Builds a report in an in-memory document, largely from top to bottom, and hands the whole of it
 * to OdtPackage when it is saved. The methods share that document's caret, so a call normally
 * continues where the last one left it. Tables are addressed by 1-based numbers, and a heading
 * line stores the number of the table it went to so that the next one can add its row there.
 * Formats are set on a selection or at the caret before the text is typed. A successful save sets
 * the flag that the destructor checks.
 */
#include "reports/clsWord.h"

#include "core/FailureClass.h"
#include "core/LanguageLocale.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "reports/OdtPackage.h"
#include "reports/clsRstCell.h"
#include "widgets/InertTextDocument.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextFragment>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace {

constexpr double labelColumnPoints = 75;

clsWord::DocumentOpener& documentOpener()
{
    static clsWord::DocumentOpener opener = [](const QString& file) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    return opener;
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// The paragraphs of an HTML text with the formatting the writer keeps.
QList<word::Paragraph> htmlParagraphs(const QString& html, const word::CharFormat& base)
{
    // A stored text: nothing it names is loaded.
    InertTextDocument source;
    source.setHtml(html);
    QList<word::Paragraph> paragraphs;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        word::Paragraph paragraph;
        const Qt::Alignment alignment = block.blockFormat().alignment();
        if (alignment & Qt::AlignHCenter)
            paragraph.alignment = word::Alignment::Center;
        else if (alignment & Qt::AlignRight)
            paragraph.alignment = word::Alignment::Right;
        else if (alignment & Qt::AlignJustify)
            paragraph.alignment = word::Alignment::Justify;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // Font and size fall back to the caller's format when the fragment names none. The
            // four flags below come from the fragment alone, so a bold base does not make the
            // inserted text bold.
            word::CharFormat run = base;
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty() && !families.first().isEmpty())
                run.font = families.first();
            if (format.fontPointSize() > 0)
                run.size = format.fontPointSize();
            run.bold = format.fontWeight() >= QFont::Bold;
            run.italic = format.fontItalic();
            run.underline = format.fontUnderline();
            run.strike = format.fontStrikeOut();
            paragraph.runs.append({fragment.text(), run});
        }
        // An empty block still adds a paragraph, one without runs, so blank lines survive.
        paragraphs.append(paragraph);
    }
    return paragraphs;
}

} // namespace

clsWord::clsWord() = default;

clsWord::~clsWord()
{
    // A save that failed earlier leaves saved_ false, so a visible writer tries once more here,
    // under the cache name.
    if (!visible_ || saved_)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    // The temporary file only reserves a unique name. It must outlive this object, hence no
    // auto-removal, and it is closed before Salvar writes to the same path.
    QTemporaryFile unique(folder + QStringLiteral("/documento-XXXXXX.odt"));
    if (!unique.open())
        return;
    unique.setAutoRemove(false);
    const QString file = unique.fileName();
    unique.close();
    Salvar(file);
}

void clsWord::setDocumentOpener(DocumentOpener opener)
{
    documentOpener() = std::move(opener);
}

void clsWord::open(const QString& file)
{
    // An empty opener counts as a failure to open. The file stays saved either way; the user is
    // only told where it is.
    if (!documentOpener() || !documentOpener()(file))
        MsgBox(MsgText(Msg::DocumentSavedNoProgram, QDir::toNativeSeparators(file)), vbExclamation, cTituloVersion);
}

// --- Simple members ---------------------------------------------------------------------------

void clsWord::Escriure(const QString& cTexte)
{
    document_.typeText(cTexte);
}

void clsWord::Baixa_Linea(int nLinies)
{
    document_.moveDown(nLinies);
}

void clsWord::Nova_Linea()
{
    document_.typeParagraph();
}

void clsWord::Situarse_Grid(int nTaula)
{
    document_.caretToTableStart(nTaula);
}

void clsWord::Grid_Transparent(int nGrid)
{
    Vores_Grid(nGrid, false);
}

void clsWord::Grid_Ratllat(int nGrid)
{
    Vores_Grid(nGrid, true);
}

void clsWord::Vores_Grid(int nGrid, bool lines)
{
    if (word::Table* table = document_.table(nGrid))
        table->borders.fill(lines);
}

int clsWord::Grid(int nFilas, int nColumnas)
{
    const int number = document_.addTable(nFilas, nColumnas);
    Grid_Transparent(number);
    return number;
}

// Adds a row and, when asked, reports the table's column count (0 if there is no such table),
// which headingLine uses to find the last cell.
int clsWord::Afegir_Fila(int nGrid, int* columns)
{
    const int row = document_.appendRow(nGrid);
    if (columns)
        *columns = document_.table(nGrid) ? document_.table(nGrid)->columnCount() : 0;
    return row;
}

void clsWord::Ombrejar_Fila(int nGrid, int nFila)
{
    word::Table* table = document_.table(nGrid);
    if (table && nFila >= 1 && nFila <= table->rows.size())
        table->rows[nFila - 1].shaded = true;
}

// Bold is off afterwards even if it was on before, and the old size comes back as a whole number,
// ties going to the even one: 10.5 returns as 10, 11.5 as 12.
void clsWord::Escriure_Bold(int nTamany, const QString& cTexte)
{
    const double size = static_cast<double>(roundHalfEvenToInt(document_.currentFormat().size));
    document_.setSize(nTamany);
    document_.setBold(true);
    Escriure(cTexte);
    document_.setBold(false);
    document_.setSize(size);
}

// --- Footer and title -------------------------------------------------------------------------

void clsWord::Peu_Pagina()
{
    word::Paragraph footer;
    footer.spaceBefore = 1.5;
    footer.ruleAbove = true;
    word::CharFormat format;
    format.font = QStringLiteral("Arial");
    format.bold = true;
    format.size = 10;
    footer.mark = format;
    footer.runs.append({text(Nom_Centre()).toUpper(), format});
    document_.footer = footer;
}

void clsWord::Titol(const QString& cTitulo)
{
    Peu_Pagina();
    const int number = Grid(1, 1);
    document_.selectTable(number);
    document_.setSpaceBefore(1);
    document_.table(number)->borders[word::Bottom] = true;
    // Drops the table selection, so that font, size and bold apply to the title typed next.
    Situarse_Grid(number);
    document_.setFont(QStringLiteral("Arial"));
    document_.setSize(18);
    document_.setBold(true);
    Escriure(cTitulo);
    document_.setBold(false);
    document_.setSize(10);
    // The title cell is the table's last row, so one line down puts the caret below it. Without
    // this the next text or table would land inside the cell.
    Baixa_Linea(1);
}

// --- Heading lines ----------------------------------------------------------------------------

QString clsWord::label(const char* spanish, QString (CIdioma::*caption)() const) const
{
    // Without a translator, or with language 0, the Spanish literal is used as it stands, so
    // callers pass it in capitals; a translated caption is capitalised here.
    if (!oTraduccio || oTraduccio->Idioma() == 0)
        return QString::fromUtf8(spanish);
    return (oTraduccio->*caption)().toUpper();
}

// Writes one row of label and value and returns the table's number for the next line. If Alumno
// opens table 1, Curso passes 1 and gets row 2 of it, then Leccion and Ejercicio take rows 3 and
// 4. A stored number holds only while no table is inserted above, since numbers follow document
// order.
int clsWord::headingLine(int previousTable, const QString& label, const QString& value)
{
    int number = previousTable;
    int row = 1;
    int columns = 2;
    if (number < 1 || !document_.table(number)) {
        // Without the line before it, a heading line starts a table of its own.
        number = Grid(1, 2);
    } else {
        row = Afegir_Fila(number, &columns);
    }
    word::Table* table = document_.table(number);
    while (table->columnWidths.size() < 1)
        table->columnWidths.append(0);
    table->columnWidths[0] = labelColumnPoints;
    document_.selectCell(number, row, 1);
    document_.setAlignment(word::Alignment::Right);
    Escriure(label);
    // In an existing table the value goes to the last column, however many there are; a new table
    // has two.
    document_.selectCell(number, row, columns);
    Escriure(value);
    Baixa_Linea(1);
    return number;
}

// Passing 0 starts a new table for each student. Curso, Leccion and Ejercicio each continue the
// table stored by the one before, so call them in that order after every Alumno: a Leccion without
// its Curso would use the number left by the last Curso, or open its own table if there was none.
void clsWord::Alumno(int nAlumno)
{
    const QString value = QString::number(nAlumno) + QStringLiteral(" - ")
                          + text(Buscar_Valor(QStringLiteral("ALUMNOS"), QStringLiteral("CODIGO"),
                                              nAlumno, QStringLiteral("NOMBRE")));
    nTaulaAlumno = headingLine(0, label("ALUMNO:", &CIdioma::Alumno), value);
}

void clsWord::Curso(int nCurso)
{
    const QString value = QString::number(nCurso) + QStringLiteral(" - ")
                          + text(Buscar_Valor(QStringLiteral("CURSOS"), QStringLiteral("CURSO"),
                                              nCurso, QStringLiteral("NOMBRE")));
    nTaulaCurso = headingLine(nTaulaAlumno, label("CURSO:", &CIdioma::Curso), value);
}

void clsWord::Leccion(int nCurso, int nLeccion)
{
    Recordset lesson = oCliente->ObrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM LECCIONES WHERE CURSO=? AND CODIGO=?"),
        {nCurso, nLeccion});
    // An unknown lesson leaves the name empty, so the line for lesson 7 reads "7 - ".
    const QString name = lesson.RecordCount() > 0 ? text(lesson.Fields(0).Value()) : QString();
    nTaulaLeccion = headingLine(nTaulaCurso, label("LECCION:", &CIdioma::Leccion),
                                QString::number(nLeccion) + QStringLiteral(" - ") + name);
}

void clsWord::Ejercicio(int nCurso, int nLeccion, int nEjercicio)
{
    Recordset exercise = oCliente->ObrirRecordset(
        QStringLiteral(
            "SELECT COMENTARIO FROM EJERCICIOS WHERE CURSO=? AND LECCION=? AND EJERCICIO=?"),
        {nCurso, nLeccion, nEjercicio});
    const QString comment =
        exercise.RecordCount() > 0 ? text(exercise.Fields(0).Value()) : QString();
    nTaulaEjercicio = headingLine(nTaulaLeccion, label("EJERCICIO:", &CIdioma::Ejercicio),
                                  QString::number(nEjercicio) + QStringLiteral(" - ") + comment);
}

// Joins the table of the last Alumno or Comentario, or opens one if there is none. The number is
// stored as the student's, so a Curso called later adds its row there too.
void clsWord::Comentario(const QString& cTitulo, const QString& cTexto)
{
    nTaulaAlumno = headingLine(nTaulaAlumno, cTitulo, cTexto);
}

// --- Notes and tables -------------------------------------------------------------------------

void clsWord::Text_Recuadro(const QString& cTexto)
{
    const int number = Grid(1, 1);
    Grid_Ratllat(number);
    Ombrejar_Fila(number, 1);
    document_.selectCell(number, 1, 1);
    document_.setBold(true);
    document_.setFont(QStringLiteral("Arial"));
    document_.setSize(8);
    document_.setSpaceBefore(1.5);
    Escriure(cTexto);
    // Typing has collapsed the selection, so this affects only what is typed next; the note stays
    // bold.
    document_.setBold(false);
    document_.selectTable(number);
    Baixa_Linea(1);
}

// Formats the empty cells first and types afterwards, because typed text takes the format already
// set in its cell. The caret ends inside the table, so a caller that writes on must move down a
// line first. The recordset is left at its end.
void clsWord::Grid_Recordset(Recordset& rstTemp, const clsRstCell& oCeldas)
{
    const QStringList titles = oCeldas.cTitulos.split(QLatin1Char(','));
    const QStringList widths = oCeldas.cLens.split(QLatin1Char(','));
    const QStringList alignments = oCeldas.cMargenes.split(QLatin1Char(','));
    const int fields = rstTemp.FieldCount();
    // One row more than the records, for the titles: 10 records make 11 rows, and row 11 is the
    // one the last-row flags mark. With no records that is the title row itself.
    const int rows = rstTemp.RecordCount() + 1;

    const int number = Grid(rows, fields);
    document_.selectTable(number);
    document_.setSpaceBefore(1.5);
    Grid_Ratllat(number);
    document_.setFont(QStringLiteral("Arial"));
    document_.setSize(8);
    document_.selectRow(number, 1);
    document_.setBold(true);
    Ombrejar_Fila(number, 1);
    if (oCeldas.lUltima_Fila_Negreta) {
        document_.selectRow(number, rows);
        document_.setBold(true);
    }
    if (oCeldas.lUltima_Fila_Sombra)
        Ombrejar_Fila(number, rows);

    // Titles beyond the recordset's fields have no column to go to.
    const int columns = std::min(static_cast<int>(titles.size()), fields);
    for (int c = 1; c <= columns; ++c) {
        document_.selectCell(number, 1, c);
        Escriure(titles[c - 1]);
    }
    word::Table* table = document_.table(number);
    // Columns without a title keep width 0, an equal share of the space left, and their alignment,
    // though their values are still written below.
    table->columnWidths = QList<double>(fields, 0);
    for (int c = 1; c <= columns; ++c) {
        if (c - 1 < widths.size())
            table->columnWidths[c - 1] = leadingNumber(widths[c - 1]);
        document_.selectColumn(number, c);
        // The entry must be exactly "R"; " R" after a comma and a space does not match.
        if (c - 1 < alignments.size() && alignments[c - 1] == QLatin1String("R"))
            document_.setAlignment(word::Alignment::Right);
    }

    if (rstTemp.RecordCount() > 0) {
        // The caller may have left the recordset on a later record, and the rows before it would
        // then be missing.
        rstTemp.MoveFirst();
        int row = 1;
        while (!rstTemp.Eof()) {
            ++row;
            for (int j = 0; j < fields; ++j) {
                document_.selectCell(number, row, j + 1);
                Escriure(text(rstTemp.Fields(j).Value()));
            }
            rstTemp.MoveNext();
        }
    }
}

// Puts the figures into a one-record recordset in memory so that Grid_Recordset can lay them out.
// Titles, widths and alignments match the fields by position, seven of each, so a new column needs
// an entry in every list.
void clsWord::Resultados(const ResultFigures& oResultados)
{
    Recordset results;
    Crear_Recordset(results,
                    {QStringLiteral("RES"), QStringLiteral("TIEMPO"), QStringLiteral("PULSACIONES"),
                     QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS"),
                     QStringLiteral("ERRORES"), QStringLiteral("C_ERR")},
                    {adBSTR, adBSTR, adBSTR, adBSTR, adBSTR, adBSTR, adBSTR},
                    {1, 8, 10, 10, 10, 10, 10});
    clsRstCell cells;
    cells.cTitulos = QStringLiteral("RESULTADOS DEL EJERCICIO,TIEMPO,PULSACIONES,PPM BRUTAS,"
                                    "PPM NETAS,ERRORES,COEF. ERROR(%)");
    cells.cMargenes = QStringLiteral("L,R,R,R,R,R,R");
    cells.cLens = QStringLiteral("92,45,70,60,55,55,55");
    results.AddNew();
    results.Fields(QStringLiteral("RES")) = QString();
    results.Fields(QStringLiteral("TIEMPO")) = oResultados.temps;
    results.Fields(QStringLiteral("PULSACIONES")) = shownNumber(static_cast<double>(oResultados.pulsacions), 2);
    results.Fields(QStringLiteral("PPM_BRUTAS")) = shownNumber(oResultados.ppmBrutas, 2);
    results.Fields(QStringLiteral("PPM_NETAS")) = shownNumber(oResultados.ppmNetas, 2);
    results.Fields(QStringLiteral("ERRORES")) = shownNumber(qint64(oResultados.fallos));
    results.Fields(QStringLiteral("C_ERR")) = shownNumber(oResultados.coeficient, 2);
    results.Update();
    Grid_Recordset(results, cells);
}

// --- Files ------------------------------------------------------------------------------------

bool clsWord::Copiar_Fitxer(const QString& cFitxer)
{
    QFile file(cFitxer);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString contents = QString::fromUtf8(file.readAll());
    QList<word::Paragraph> paragraphs;
    if (Qt::mightBeRichText(contents)) {
        paragraphs = htmlParagraphs(contents, document_.currentFormat());
    } else {
        word::Paragraph paragraph;
        // The pair comes first in the pattern, so "a\r\nb" gives two lines; trying \r first would
        // put an empty line between them.
        const QStringList lines = contents.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        for (const QString& line : lines) {
            word::Paragraph p;
            if (!line.isEmpty())
                p.runs.append({line, document_.currentFormat()});
            paragraphs.append(p);
        }
    }
    document_.insertParagraphs(paragraphs);
    return true;
}

namespace {

// The document's place tells the user why; the writer's own text goes to standard error.
void reportNotSaved(const QString& cArxiu, const QString& why)
{
    LogFailureDetail(QStringLiteral("document %1 not saved").arg(cArxiu), why);
    MsgBox(MsgText(Msg::DocumentNotSaved, QDir::toNativeSeparators(cArxiu)) + QStringLiteral("\r\r")
               + FailureSentence(ClassOf(Failure::at(cArxiu)), cArxiu),
           vbCritical, cTituloVersion);
}

} // namespace

bool clsWord::Salvar(const QString& cArxiu, QString* error)
{
    QString why;
    if (!OdtPackage::write(document_, cArxiu, &why)) {
        if (error)
            *error = why;
        else
            reportNotSaved(cArxiu, why);
        return false;
    }
    // Nothing sets this back to false: text written after a save reaches a file only through
    // another Salvar, not through the destructor.
    saved_ = true;
    savedFile_ = QFileInfo(cArxiu).absoluteFilePath();
    if (visible_)
        open(savedFile_);
    return true;
}
