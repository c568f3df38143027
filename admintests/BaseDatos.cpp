/*
 * Supplies the records, cells and checks for a copying test whose run is driven by DataEntryTest.
 * Preparar() loads the record codes, prepareRun() empties the used set, and firstModel() and
 * advance() call Nou_Registre(), which draws a code, shows its record in grGrid1 and clears
 * grGrid2 for the copy. The current row of grGrid2 is the shared position: the cell methods, the
 * comparison and the step to the next field read it, so moving it moves the whole test.
 */
#include "admintests/BaseDatos.h"

#include "admintests/RandomSource.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const DataEntryKind kind{"ALUM_BD", "dd/MM/yy h:mm", "TIE_BD", "&Iniciar", "Pa&rar",
                         true,      true,            true,     true,
                         "Pruebas de Base de datos", "PruebasDatos"};

// Row 0 holds the headings, so field i sits on row i + 1 and the seven fields fill rows 1 to 7.
// Both row counts must stay above fieldCount.
constexpr int fieldCount = 7;
constexpr int modelRows = 9;
constexpr int entryRows = 13;

// Same order as rowCaptions: index i picks both the column read from the record and the caption
// beside it.
const char* const fieldColumns[fieldCount] = {"CODIGO", "Nombre", "Direccion", "C_POSTAL",
                                              "Poblacion", "Telefono", "NIF"};

struct Caption
{
    const char* spanish;
    QString (CBaseDades::*member)() const;
};

const Caption rowCaptions[fieldCount] = {
    {"Registro", &CBaseDades::Registro},   {"Nombre", &CBaseDades::Nombre},
    {"Dirección", &CBaseDades::Direccion}, {"C. Postal", &CBaseDades::CPostal},
    {"Población", &CBaseDades::Poblacion}, {"Teléfono", &CBaseDades::Telefono},
    {"N.I.F.", &CBaseDades::NIF}};

// Falls back to the Spanish text while no language object or screen text is loaded, so the grids
// can be filled without a translation.
QString translated(const QString& spanish, QString (CBaseDades::*member)() const)
{
    if (!oIdioma || !oIdioma->frmBaseDades())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmBaseDades()->*member)());
}

} // namespace

BaseDatos::BaseDatos(QWidget* parent, MonotonicClock* clock) : DataEntryTest(kind, parent, clock)
{
    setObjectName(QStringLiteral("BaseDatos"));
    grGrid1->setColumnCount(2);
    grGrid1->setRowCount(modelRows);
    fitModelGrid();
    grGrid2->setColumnCount(2);
    grGrid2->setRowCount(entryRows);
    lbCurso->setText(QStringLiteral("PRUEBAS BASE DE DATOS"));
    Label5->setText(QStringLiteral("No quiera correr demasiado, procure copiar los datos a un ritmo "
                                   "cómodo y sin cometer muchos errores."));
    cmdBaseDatos = namedButton(QStringLiteral("cmdBaseDatos"), QStringLiteral("&Seguimiento de Base de datos"), this);
    cmdGrafica = namedButton(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica Base de datos"), this);
    addButton(cmdBaseDatos);
    addButton(cmdGrafica);
    connect(cmdBaseDatos, &QPushButton::clicked, this, [this] { openResults(TestResultMember::BaseDatos, false); });
    connect(cmdGrafica, &QPushButton::clicked, this, [this] { openResults(TestResultMember::BaseDatos, true); });
}

bool BaseDatos::Preparar()
{
    prepareFrame();
    Preparar_Grid(grGrid1);
    setGridWidths(grGrid1, 1012, 7275);
    Preparar_Grid(grGrid2);
    setGridWidths(grGrid2, 1000, 10400);
    m_used.clear();

    if (!loadModelCodes(m_codes, QStringLiteral("SELECT CODIGO FROM BASEDATOS WHERE CODIGO IS NOT NULL AND CODIGO<>0 "
                                                "ORDER BY CODIGO")))
        return false;
    readOptions();
    return true;
}

const TextObject* BaseDatos::texts() const
{
    return oIdioma ? oIdioma->frmBaseDades() : nullptr;
}

QString BaseDatos::capsLockMessage() const
{
    return QStringLiteral("El teclado está activado en mayúsculas \r\rPara empezar a realizar el "
                          "ejercicio debe \rponer el teclado en minúsculas ");
}

QList<QWidget*> BaseDatos::idleOnlyButtons() const
{
    return {cmdBaseDatos, cmdGrafica};
}

// The text goes in first because setBold() works on the cell's item, which has to exist by then.
void BaseDatos::writeBold(QTableWidget* grid, const QString& text, int column, int row)
{
    Escriure_Cela(grid, text, column, row);
    setBold(grid->item(row, column), true);
}

// clearContents() also wipes the captions, so they are written again at each call; column 1 stays
// empty below its heading.
void BaseDatos::Preparar_Grid(QTableWidget* grid)
{
    grid->clearContents();
    writeBold(grid, translated(QStringLiteral("Campo"), &CBaseDades::Campo), 0, 0);
    writeBold(grid, translated(QStringLiteral("Valor"), &CBaseDades::Valor), 1, 0);
    for (int i = 0; i < fieldCount; ++i)
        writeBold(grid, translated(QString::fromUtf8(rowCaptions[i].spanish), rowCaptions[i].member), 0, i + 1);
}

bool BaseDatos::prepareRun()
{
    Preparar_Grid(grGrid1);
    m_used.clear();
    return true;
}

void BaseDatos::firstModel()
{
    grGrid2->setCurrentCell(1, 0);
    if (Nou_Registre())
        Situar_Entrada();
}

bool BaseDatos::Nou_Registre()
{
    // Drawn among the codes present and not yet used in this run, so a gap in the codes is
    // never drawn and the records run out only when all have been typed.
    QList<int> unused;
    for (int code : m_codes)
        if (!m_used.contains(code))
            unused.append(code);
    // stopRunAfter() leaves the run idle. The false return keeps firstModel() from placing the
    // entry box, and commit() sees the idle state after advance().
    if (unused.isEmpty()) {
        stopRunAfter([this] {
            oIdioma->MessageBox(QStringLiteral("No hay más registros de Base de datos para copiar"), 48,
                                windowTitle(), 51);
        });
        return false;
    }
    // With 4 unused codes and r = 0.6, floor(2.4) gives index 2, the third code. The clamp keeps
    // the index inside the list even if r were 1.
    const double r = RandomSource::current().next();
    const auto index = std::clamp(static_cast<qsizetype>(std::floor(r * unused.size())), qsizetype(0),
                                  unused.size() - 1);
    const int code = unused.at(index);

    Preparar_Grid(grGrid2);
    Omplir_Registre(code);
    grGrid1->setCurrentCell(1, 0);
    // Back to the first field, because the entry position is taken from this row when the box is
    // next placed.
    grGrid2->setCurrentCell(1, 0);
    return true;
}

// Fills the value column of the model and marks the code as used, even when the query finds no
// row, so the code is not drawn twice in a run.
void BaseDatos::Omplir_Registre(int code)
{
    Recordset record = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM BASEDATOS WHERE CODIGO=?"), {code});
    for (int i = 0; i < fieldCount; ++i) {
        // A Null field shows empty.
        const QVariant value = record.RecordCount() > 0 ? record.Fields(QString::fromLatin1(fieldColumns[i])).Value()
                                                        : QVariant();
        Escriure_Cela(grGrid1, value.isNull() ? QString() : value.toString(), 1, i + 1);
    }
    record.Close();
    m_used.insert(code);
}

QPoint BaseDatos::modelCell() const
{
    // The point carries the row in x and the column in y, the order in which DataEntryTest unpacks
    // it.
    return {grGrid2->currentRow(), 1};
}

QPoint BaseDatos::entryCell() const
{
    return {grGrid2->currentRow(), 1};
}

bool BaseDatos::Camp_Correcte() const
{
    // Spaces at either end are ignored; case and accents must match the model.
    return txtInput->Text().trimmed() == Llegir_Cela(grGrid1, 1, grGrid2->currentRow()).trimmed();
}

void BaseDatos::advance()
{
    // After row 7, next is 8, which exceeds fieldCount, so a new record is drawn; after row 3 the
    // position just moves to row 4.
    const int next = grGrid2->currentRow() + 1;
    if (next > fieldCount) {
        grGrid2->setCurrentCell(1, 0);
        Nou_Registre();
    } else {
        grGrid2->setCurrentCell(next, 1);
    }
}

void BaseDatos::released()
{
    m_used.clear();
}
