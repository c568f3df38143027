/*
 * Runs a typing exercise in which the student copies sales lines from a model grid into an entry
 * grid. Each line is a randomly drawn article with random units and discounts; six fields are
 * typed and the seventh, the amount, is filled in by the program. m_field and m_line tie the grids
 * together: field f stands in model row f + 1 and in entry column f of row m_line. prepareRun
 * resets both, firstModel draws the first article, and advance moves on field by field, drawing
 * the next article after the sixth.
 */
#include "admintests/Albaran.h"

#include "admintests/RandomSource.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/CapsLockText.h"
#include "exercise/FigureFormats.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"
#include "widgets/ScreenHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

const DataEntryKind kind{"ALUM_ALB", "dd/MM/yy hh:mm", "TIE_ALB", "I&niciar", "&Parar",
                         false,      true,             true,      false,
                         " Albaranes de Venta", "Albarans"};

constexpr int fieldCount = 7;       // the six typed fields and the amount
constexpr int typedFields = 6;
// Row 0 is the heading and rows 1 to 7 hold the fields, so the last row stays empty.
constexpr int modelRows = 9;
constexpr int entryRows = 1000;     // heading and 999 lines; grows past them

struct Caption
{
    const char* spanish;
    QString (CAlbarans::*member)() const;
};

// The position here is the field number. The design titles, the column widths in Preparar and the
// values in Omplir_Article follow the same order and must change with it.
const Caption fieldCaptions[fieldCount] = {
    {"Artículo", &CAlbarans::Articulo}, {"Definición", &CAlbarans::Definicion},
    {"Unidades", &CAlbarans::Unidades}, {"Precio", &CAlbarans::Precio},
    {"Dto 1", &CAlbarans::Dto1},        {"Dto 2", &CAlbarans::Dto2},
    {"Importe", &CAlbarans::Importe}};

// The entry grid's design titles, shown in Spanish until the first run.
const char* const designTitles[fieldCount] = {"Código", "Definición", "Unidades", "Precio",
                                              "Dto 1",  "Dto2",       "Importe"};

// Falls back to the Spanish text while no language or no text object for this screen is loaded.
QString translated(const QString& spanish, QString (CAlbarans::*member)() const)
{
    if (!oIdioma || !oIdioma->frmAlbarans())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmAlbarans()->*member)());
}

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The discounts apply one after the other, not as a sum: price 10, 3 units, 10 and 20 per cent
// give 10 * 3 * 0.9 * 0.8 = 21.6, where 30 per cent off would give 21. The factors are worked out
// in float before widening, so an all-double version could differ in the last digits.
double importeLinia(double precio, float unidades, float dto1, float dto2)
{
    const float factor1 = 1.0f - dto1 / 100.0f;
    const float factor2 = 1.0f - dto2 / 100.0f;
    return precio * static_cast<double>(unidades) * static_cast<double>(factor1) * static_cast<double>(factor2);
}

Albaran::Albaran(QWidget* parent, MonotonicClock* clock) : DataEntryTest(kind, parent, clock)
{
    setObjectName(QStringLiteral("Albaran"));
    grGrid1->setColumnCount(2);
    grGrid1->setRowCount(modelRows);
    fitModelGrid();
    grGrid2->setColumnCount(fieldCount);
    grGrid2->setRowCount(entryRows);
    lbCurso->setText(QStringLiteral("ALBARANES DE VENTA"));
    Label4[7]->setText(QStringLiteral("Penali&zación"));
    Label4[8]->setText(QStringLiteral("&Tiempo"));
    Label5->setText(QStringLiteral("No quiera correr demasiado, procure copiar los ejercicios a un ritmo "
                                   "cómodo y sin cometer muchos errores."));
}

bool Albaran::Preparar()
{
    prepareFrame();
    const double dpi = logicalDpiX();
    setLeastColumnWidths(grGrid1, {twipsToPixels(1010, dpi), twipsToPixels(7150, dpi)});
    // Escriure_Cela and Llegir_Cela take the column before the row, the reverse of QTableWidget's
    // item.
    Escriure_Cela(grGrid1, translated(QStringLiteral("Campo"), &CAlbarans::Campo), 0, 0);
    Escriure_Cela(grGrid1, translated(QStringLiteral("Valor"), &CAlbarans::Valor), 1, 0);
    Preparar_Model();
    const int widths[fieldCount] = {1000, 5400, 1000, 1000, 720, 720, 1540};
    QList<int> least;
    for (int c = 0; c < fieldCount; ++c)
        least.append(twipsToPixels(widths[c], dpi));
    setLeastColumnWidths(grGrid2, least);
    // Language 0 shows the design titles here; prepareRun later replaces them with the field
    // captions, so "Código" becomes "Artículo".
    if (!oIdioma || oIdioma->Idioma() == 0) {
        for (int c = 0; c < fieldCount; ++c)
            Escriure_Cela(grGrid2, QString::fromUtf8(designTitles[c]), c, 0);
    } else {
        Preparar_Copia();
    }
    fitGridColumns(grGrid1);
    fitGridColumns(grGrid2);

    if (!loadModelCodes(m_codes,
                        QStringLiteral("SELECT CODIGO FROM ARTICULOS WHERE CODIGO IS NOT NULL ORDER BY CODIGO")))
        return false;
    readOptions();
    return true;
}

const TextObject* Albaran::texts() const
{
    return oIdioma ? oIdioma->frmAlbarans() : nullptr;
}

QString Albaran::capsLockMessage() const
{
    return capsLockText;
}

bool Albaran::readRunOptions(double& penalty, QString& limit)
{
    // The boxes carry no mask here: a text that is no penalty or no time refuses the start.
    const QString penaltyText = txtPenaliza->text().trimmed();
    bool number = true;
    penalty = penaltyText.isEmpty() ? 0.0 : penaltyText.toDouble(&number);
    if (!number) {
        MsgBox(MsgText(Msg::PenaltyNotANumber), vbExclamation, windowTitle());
        txtPenaliza->setFocus();
        return false;
    }
    // Only the shape is checked: "00:05:00" passes, "5:00" does not.
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    const QString timeText = txtTiempo->text().trimmed();
    if (!clock.match(timeText).hasMatch()) {
        MsgBox(MsgText(Msg::TimeNotAClock), vbExclamation, windowTitle());
        txtTiempo->setFocus();
        return false;
    }
    // Going to seconds and back gives the limit in the form Segons_Hora writes, not as typed.
    limit = Segons_Hora(Hora_Segons(timeText));
    return true;
}

void Albaran::Preparar_Model()
{
    for (int i = 0; i < fieldCount; ++i) {
        Escriure_Cela(grGrid1, translated(QString::fromUtf8(fieldCaptions[i].spanish), fieldCaptions[i].member), 0,
                      i + 1);
        setBold(grGrid1->item(i + 1, 0), true);
        // Writing the cell's own text back keeps the model value and leaves an item for
        // setBackground; item() is null for a cell that was never filled.
        Escriure_Cela(grGrid1, Llegir_Cela(grGrid1, 1, i + 1), 1, i + 1);
        grGrid1->item(i + 1, 1)->setBackground(QColor(255, 255, 255));
    }
}

void Albaran::Preparar_Copia()
{
    // The titles are ordinary cells of row 0, so they are cleared too and written again below. The
    // row count goes back to its start value in case the last run made the grid grow.
    grGrid2->clearContents();
    grGrid2->setRowCount(entryRows);
    for (int c = 0; c < fieldCount; ++c)
        Escriure_Cela(grGrid2, translated(QString::fromUtf8(fieldCaptions[c].spanish), fieldCaptions[c].member), c, 0);
    fitGridColumns(grGrid2);
}

bool Albaran::prepareRun()
{
    Preparar_Model();
    Preparar_Copia();
    m_field = 0;
    m_line = 1;
    grGrid2->setCurrentCell(1, 0);
    return true;
}

void Albaran::firstModel()
{
    Nova_Linia();
    Situar_Entrada();
}

void Albaran::Nova_Linia()
{
    // Drawn among the codes present, so a gap in the codes never reads a missing row; the same
    // article may come up again.
    const double r = RandomSource::current().next();
    // With 7 codes, r = 0.5 gives floor(3.5) = 3, the fourth code. The clamp keeps r = 1 inside
    // the list; m_codes must hold at least one code.
    const auto index = std::clamp(static_cast<qsizetype>(std::floor(r * m_codes.size())), qsizetype(0),
                                  m_codes.size() - 1);
    Omplir_Article(m_codes.at(index));
    grGrid1->setCurrentCell(1, 1);
}

// An article that is not found still gives a line: empty texts, price 0 and so amount 0.
void Albaran::Omplir_Article(int code)
{
    Recordset article = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM ARTICULOS WHERE CODIGO=?"), {code});
    const bool found = article.RecordCount() > 0;
    const QString reference = found ? text(article.Fields(QStringLiteral("Articulo")).Value()) : QString();
    const QString definition = found ? text(article.Fields(QStringLiteral("Definicion")).Value()) : QString();
    // A Null price is 0.
    const double price = found ? article.Fields(QStringLiteral("Precio")).toDouble() : 0.0;
    article.Close();

    RandomSource& random = RandomSource::current();
    // A draw of 0.5 gives 501 units, or a discount of floor(49.5) = 49. The order of the draws
    // matters to a source that repeats a sequence.
    const auto units = static_cast<float>(std::floor(random.next() * 1000.0) + 1.0);
    const auto dto1 = static_cast<float>(std::floor(random.next() * 99.0));
    const auto dto2 = static_cast<float>(std::floor(random.next() * 99.0));
    const QString values[fieldCount] = {reference,
                                        definition,
                                        formatCount(units),
                                        formatCount(price),
                                        formatCount(dto1),
                                        formatCount(dto2),
                                        formatCount(importeLinia(price, units, dto1, dto2))};
    for (int i = 0; i < fieldCount; ++i)
        Escriure_Cela(grGrid1, values[i], 1, i + 1);
}

QPoint Albaran::modelCell() const
{
    // The point holds the row as x and the column as y, as in entryCell.
    return {m_field + 1, 1};
}

QPoint Albaran::entryCell() const
{
    return {m_line, m_field};
}

bool Albaran::Camp_Correcte() const
{
    // Compares text, not numbers, so a figure must be typed just as the model shows it. Only the
    // model side is trimmed here.
    return txtInput->Text() == Llegir_Cela(grGrid1, 1, m_field + 1).trimmed();
}

void Albaran::advance()
{
    // Fields run from 0 to 5; reaching 6 means the line is complete.
    ++m_field;
    if (m_field < typedFields)
        return;
    // Dto 2 typed: the screen writes the amount and draws the next article on the next line.
    Escriure_Cela(grGrid2, Llegir_Cela(grGrid1, 1, fieldCount), fieldCount - 1, m_line);
    // Must follow the copying of the amount, because it overwrites the model's cells, and m_line
    // must still name the finished line until then.
    Nova_Linia();
    ++m_line;
    // With 1000 rows the last line is 999; reaching 1000 extends the grid to 1001 rows, then by
    // one row per line.
    if (m_line >= grGrid2->rowCount())
        grGrid2->setRowCount(m_line + 1);
    m_field = 0;
}
