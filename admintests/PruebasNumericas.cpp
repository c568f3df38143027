/*
 * Drives a number-copying test on top of DataEntryTest, with the model blocks in grGrid1 and the
 * student's copy in grGrid2. Both grids share one layout, so the current cell of grGrid2 says
 * where the entry goes and which model cell it is checked against. prepareRun validates the
 * exercise count, resets m_done and fills the blocks, and firstModel then puts the entry on the
 * first number. After an entry, advance refreshes the copied total, moves down the block, on to
 * the next block, and finally to a new exercise or the end of the run.
 */
#include "admintests/PruebasNumericas.h"

#include "admintests/OptionBoxes.h"
#include "admintests/RandomSource.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QHBoxLayout>

#include <cmath>

namespace {

const DataEntryKind kind{"ALUM_PNUMER", "dd/MM/yy hh:mm", "TIE_PRUE", "I&niciar", "&Parar",
                         true,          false,            false,      true,
                         " Pruebas Numéricas", "PruevasNumericas"};

constexpr int blocks = 4;
constexpr int numbersPerBlock = 8;
// Row 0 holds the headings and rows 1 to 8 the numbers, so the total sits in row 9 and both grids
// need ten rows. A change to numbersPerBlock has to move this row too.
constexpr int totalRow = 9;
constexpr int lowestNumber = 10000;
// Added to lowestNumber, a draw in [0, 1) gives 10000 to 109999: 0.5 becomes 50000 + 10000 =
// 60000. Draws of 0.9 and above give six digits. Eight of the largest add up to 879992, far inside
// a qint32.
constexpr int numberSpan = 100000;

// Falls back to the Spanish text while there is no language object or it has no texts for this
// screen, so headings can be built before a language is loaded.
QString translated(const QString& spanish, QString (CProvesNumeriques::*member)() const)
{
    if (!oIdioma || !oIdioma->frmProves())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmProves()->*member)());
}

// A QTableWidget has no item in a cell that was never set or that clearContents emptied, so one is
// made on demand and handed to the grid, which owns it from then on. Callers can therefore use the
// result without a null check.
QTableWidgetItem* cellItem(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

PruebasNumericas::PruebasNumericas(QWidget* parent, MonotonicClock* clock) : DataEntryTest(kind, parent, clock)
{
    setObjectName(QStringLiteral("PruebasNumericas"));
    for (QTableWidget* grid : {grGrid1, grGrid2}) {
        grid->setColumnCount(blocks);
        grid->setRowCount(totalRow + 1);
    }
    // Comes after the row and column counts are set, so the grid already has its ten rows and four
    // columns.
    fitModelGrid();
    lbCurso->setText(QStringLiteral("PRUEBAS NUMÉRICAS"));
    Label4[7]->setText(QStringLiteral("Penali&zación"));
    Label4[8]->setText(QStringLiteral("&Tiempo"));
    Label5->setText(QStringLiteral("No quiera correr demasiado, procure copiar los números a un ritmo "
                                   "cómodo y sin cometer muchos errores."));
    cmdIniciar->setToolTip(QStringLiteral("Iniciar ejercicio"));

    Label4[0] = new QLabel(QStringLiteral("Ejer."), m_options);
    Label4[0]->setObjectName(QStringLiteral("Label4_0"));
    txtejercicios = new QLineEdit(m_options);
    txtejercicios->setObjectName(QStringLiteral("txtejercicios"));
    txtejercicios->setFixedWidth(40);
    Label4[0]->setBuddy(txtejercicios);
    // The cast is unchecked: the options panel must keep a QGridLayout, with row 4 free for the
    // exercise box.
    auto* options = static_cast<QGridLayout*>(m_options->layout());
    options->addWidget(Label4[0], 4, 0);
    options->addWidget(txtejercicios, 4, 1);
    // Below the time box, and Tab takes it there.
    setTabChain({txtTiempo, txtejercicios});

    cmdPruebas = namedButton(QStringLiteral("cmdPruebas"), QStringLiteral("&Seguimiento de Pruebas Numéricas"), this);
    cmdGrafica = namedButton(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica Pruebas Numéricas"), this);
    addButton(cmdPruebas);
    addButton(cmdGrafica);
    // Both buttons ask for the same set of results; only the flag differs, false for the first and
    // true for the chart button.
    connect(cmdPruebas, &QPushButton::clicked, this, [this] { openResults(TestResultMember::PruebasNumericas, false); });
    connect(cmdGrafica, &QPushButton::clicked, this, [this] { openResults(TestResultMember::PruebasNumericas, true); });
}

bool PruebasNumericas::Preparar()
{
    prepareFrame();
    const double dpi = logicalDpiX();
    // Widths are in twips, 1440 to the inch: at 96 dpi, 2062 twips come to about 137 pixels. The
    // array needs one entry per block.
    const int modelWidths[blocks] = {2062, 2062, 2062, 2105};
    for (int c = 0; c < blocks; ++c) {
        grGrid1->setColumnWidth(c, twipsToPixels(modelWidths[c], dpi));
        grGrid2->setColumnWidth(c, twipsToPixels(2860, dpi));
    }
    // Clearing also removes row 0, which is why the headings are written again below at each call.
    grGrid1->clearContents();
    grGrid2->clearContents();
    const QString block = translated(QStringLiteral("Bloque"), &CProvesNumeriques::Bloque);
    const QString copy = translated(QStringLiteral("Copia bloque"), &CProvesNumeriques::CopiaBloque);
    for (int c = 0; c < blocks; ++c) {
        QTableWidgetItem* model = cellItem(grGrid1, 0, c);
        model->setText(block + QLatin1Char(' ') + QString::number(c + 1));
        setBold(model, true);
        QTableWidgetItem* entry = cellItem(grGrid2, 0, c);
        entry->setText(copy + QLatin1Char(' ') + QString::number(c + 1));
        setBold(entry, true);
    }
    readOptions();
    // An input mask filters whatever setText is given, so it is emptied first and the default goes
    // in as written.
    txtejercicios->setInputMask(QString());
    txtejercicios->setText(QStringLiteral("01"));
    OptionBoxBehaviour::install(txtejercicios, QStringLiteral("99"));
    return true;
}

const TextObject* PruebasNumericas::texts() const
{
    return oIdioma ? oIdioma->frmProves() : nullptr;
}

QList<QWidget*> PruebasNumericas::idleOnlyButtons() const
{
    return {cmdPruebas, cmdGrafica, txtejercicios};
}

int PruebasNumericas::exercisesAsked() const
{
    // The cast drops any fraction. The box is read afresh at each call, and advance compares this
    // value with m_done at the end of every exercise.
    return static_cast<int>(leadingNumber(txtejercicios->displayText()));
}

bool PruebasNumericas::prepareRun()
{
    // Refusing here returns before m_done and the blocks are touched, so the grids keep what they
    // showed; the focus goes to the box that needs a value.
    if (exercisesAsked() <= 0) {
        oIdioma->MessageBox(QStringLiteral("No se ha entrado el número de ejercicios a realizar"), 48,
                            windowTitle(), 52);
        txtejercicios->setFocus();
        return false;
    }
    m_done = 0;
    Generar_Blocs();
    Preparar_Copia(grGrid2, translated(QStringLiteral("Copia Bloque"), &CProvesNumeriques::CopiaBloque));
    return true;
}

void PruebasNumericas::firstModel()
{
    // Row 0 is the heading, so copying starts at row 1. The cell is chosen before the entry is
    // placed because entryCell reports the grid's current cell.
    grGrid2->setCurrentCell(1, 0);
    Situar_Entrada();
}

void PruebasNumericas::runStopped()
{
    Finestra_Resultats->setPresentar_Resultats(true);
}

void PruebasNumericas::Generar_Blocs()
{
    RandomSource& random = RandomSource::current();
    for (int b = 0; b < blocks; ++b) {
        qint32 total = 0;
        for (int r = 1; r <= numbersPerBlock; ++r) {
            const auto n = static_cast<qint32>(std::floor(random.next() * numberSpan)) + lowestNumber;
            QTableWidgetItem* item = cellItem(grGrid1, r, b);
            item->setText(QString::number(n));
            item->setBackground(QColor(255, 255, 255));
            total += n;
        }
        // The total is summed from the numbers just drawn, so the model's row 9 agrees with the
        // eight rows above it.
        cellItem(grGrid1, totalRow, b)->setText(QString::number(total));
    }
}

void PruebasNumericas::Preparar_Copia(QTableWidget* grid, const QString& title)
{
    // Headings go with the contents and are rewritten. The total cells are created empty and bold,
    // and Sumar_Bloc fills them as the copy proceeds.
    grid->clearContents();
    for (int c = 0; c < blocks; ++c) {
        QTableWidgetItem* heading = cellItem(grid, 0, c);
        heading->setText(title + QStringLiteral(" %1 ").arg(c + 1));
        setBold(heading, true);
        setBold(cellItem(grid, totalRow, c), true);
    }
    grid->setCurrentCell(1, 0);
}

QPoint PruebasNumericas::modelCell() const
{
    // The point carries the row as x and the column as y. The position comes from grGrid2 because
    // the model number lies at the same place in grGrid1.
    return {grGrid2->currentRow(), grGrid2->currentColumn()};
}

QPoint PruebasNumericas::entryCell() const
{
    return {grGrid2->currentRow(), grGrid2->currentColumn()};
}

bool PruebasNumericas::Camp_Correcte() const
{
    // The comparison is between texts, not values: for a model of 12345, an entry of 012345 is
    // wrong. Llegir_Cela takes the column before the row.
    return txtInput->Text() == Llegir_Cela(grGrid1, grGrid2->currentColumn(), grGrid2->currentRow());
}

// Adds the whole column again instead of keeping a running sum, so a partly copied block shows the
// sum of what is there so far. Missing or empty cells are skipped, and text that is no integer
// counts as 0.
void PruebasNumericas::Sumar_Bloc()
{
    const int column = grGrid2->currentColumn();
    qint32 total = 0;
    for (int r = 1; r <= numbersPerBlock; ++r) {
        const QTableWidgetItem* item = grGrid2->item(r, column);
        if (item && !item->text().isEmpty())
            total += item->text().toInt();
    }
    QTableWidgetItem* sum = cellItem(grGrid2, totalRow, column);
    sum->setText(QString::number(total));
    setBold(sum, true);
}

void PruebasNumericas::advance()
{
    // Must precede any move, because Sumar_Bloc works on the column of the current cell.
    Sumar_Bloc();
    const int row = grGrid2->currentRow();
    const int column = grGrid2->currentColumn();
    if (row < numbersPerBlock) {
        grGrid2->setCurrentCell(row + 1, column);
        return;
    }
    if (column < blocks - 1) {
        grGrid2->setCurrentCell(1, column + 1);
        return;
    }
    // Reached only from row 8 of the last block. With 2 exercises asked, the first pass gives 1
    // and new blocks are drawn; the second gives 2 and the run stops.
    ++m_done;
    if (exercisesAsked() <= m_done) {
        stopRunAfter([this] {
            oIdioma->MessageBox(QStringLiteral("Prueba finalizada\rCompruebe los resultados"), 64, windowTitle(), 53);
        });
        return;
    }
    // New numbers go into the model and the copy is emptied; Preparar_Copia also returns the
    // current cell to row 1 of the first block.
    Generar_Blocs();
    Preparar_Copia(grGrid2, translated(QStringLiteral("Copia Bloque"), &CProvesNumeriques::CopiaBloque));
}
