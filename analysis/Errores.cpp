/*
 * Shows the errors of one attempt in four grids (left hand, right hand, keyboard rows, characters)
 * and opens a bar chart of the shares for fingers, rows or characters. The setters store raw
 * counts and run refresh, which turns all stored input into m_analysis and rewrites the grid cells
 * from it. The charts take their numbers from m_analysis, not from cell text, so the analysis must
 * be filled before a chart button is used. Leaving by the exit button empties the analysis again.
 */
#include "analysis/Errores.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ReturnKeyButton.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Text = QString (CErrores::*)() const;

// Pairs a Spanish text with a pointer to the language getter. The tables below can thus be built
// before any language object exists, because the getter is called only when the text is needed.
struct Translatable
{
    const char* spanish;
    Text text;
};

// Three columns, with the runs of spaces lengthening the headings. In "%%3" only "%3" is a place
// marker; the percent sign before it stays as the heading of the share column.
const QString fingersFormat = QStringLiteral("<Dedo%1|<Errores%2|>%%3")
                                  .arg(QString(20, u' '), QString(8, u' '), QString(15, u' '));
const QString rowsFormat = QStringLiteral("<Fila%1|<Errores%2|>%%3")
                               .arg(QString(24, u' '), QString(8, u' '), QString(15, u' '));
const QString lettersFormat = QStringLiteral("<Letra%1|<Errores%2|>%%3")
                                  .arg(QString(24, u' '), QString(8, u' '), QString(15, u' '));

// The order must match the finger rows of ErrorAnalysis::hands, since both the grids and the
// fingers chart pick names by index. "Total" comes last, so the chart can stop after the first
// five.
const Translatable fingerNames[] = {
    {"Meñique", &CErrores::Menique}, {"Anular", &CErrores::Anular}, {"Medio", &CErrores::Medio},
    {"Índice", &CErrores::Indice},   {"Pulgar", &CErrores::Pulgar}, {"Total", &CErrores::Total},
};
// Same order as ErrorAnalysis::rows: index 0 names both grid row 1 and the first bar of the rows
// chart.
const Translatable rowNames[] = {
    {"Superior", &CErrores::Superior},
    {"Dominante", &CErrores::Dominante},
    {"Normal", &CErrores::Normal},
    {"Inferior", &CErrores::Inferior},
};
// The fingers chart's labels in Spanish; other languages take the first three letters of the
// finger names.
const char* const spanishFingerLabels[] = {"Men.", "Anular", "Medio", "Índice", "Pulgar"};

// The letters grid: at least this many rows, header included, and its column widths (twips).
constexpr int minimumLetterRows = 6;
constexpr int letterWidthsTwips[] = {1300, 1000, 825};

// Whole-number division drops the fraction: the letter widths 1300, 1000 and 825 become 86, 66 and
// 55 pixels.
int twipsToPixels(int twips)
{
    return twips / 15;
}

// Falls back to the Spanish text while there is no language object or it has no texts for this
// screen. The test must stay ahead of the call through the member pointer, which dereferences
// both.
QString translated(const QString& spanish, Text text)
{
    if (!oIdioma || !oIdioma->frmErrores())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmErrores()->*text)());
}

QString translated(const Translatable& t)
{
    // The tables hold UTF-8 bytes, so accented names such as "Índice" need this conversion.
    return translated(QString::fromUtf8(t.spanish), t.text);
}

// Makes a read-only grid without selection or keyboard focus. Qt's own headers are hidden because
// row 0 carries the headings, so `rows` has to count that row too.
QTableWidget* makeGrid(const QString& name, const QString& format, int rows, QWidget* parent)
{
    auto* grid = newGrid(name, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setRowCount(rows);
    applyGridFormat(grid, format);
    return grid;
}

QGroupBox* frame(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Values and labels belong together by index, so callers must hand in lists of equal length.
void fillChart(Grafica& window, const QList<double>& values, const QStringList& labels,
               const QString& title, const QString& seriesName)
{
    window.Chart->setKind(ChartWidget::Kind::Bar);
    window.Chart->setPoints(values, labels);
    window.Chart->setTitle(title);
    window.Chart->setSeriesName(seriesName);
    // The three charts show shares of the errors, not counts.
    window.Chart->setValueSuffix(QStringLiteral(" %"));
}

} // namespace

Errores::Errores(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Errores"));
    setWindowTitle(QStringLiteral("Errores del ejercicio"));
    // With the customize hint the window gets just the decorations named here: a title and a close
    // button, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The controls must exist first, because the three calls after it write into them through the
    // member pointers.
    buildControls();
    Traduccio();
    writeRowNames();
    // Runs once on the default, still empty input, so the grids have been through a full pass
    // before any setter is called.
    refresh();
}

Errores::~Errores() = default;

void Errores::buildControls()
{
    // The labels start as children of the dialog. Those added to the layout of fraDatos are moved
    // under that box, and Qt's parent chain frees them in either case.
    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    lbTitAlumno = label(QStringLiteral("lbTitAlumno"), QStringLiteral("Alumno:"));
    lbTitCurso = label(QStringLiteral("lbTitCurso"), QStringLiteral("Curso:"));
    lbTitLeccion = label(QStringLiteral("lbTitLeccion"), QStringLiteral("Lección:"));
    lbTitEjercicio = label(QStringLiteral("lbTitEjercicio"), QStringLiteral("Ejercicio:"));
    lbAlumno = label(QStringLiteral("lbAlumno"), QString());
    lbCurso = label(QStringLiteral("lbCurso"), QString());
    lbLeccion = label(QStringLiteral("lbLeccion"), QString());
    lbEjercicio = label(QStringLiteral("lbEjercicio"), QString());
    for (QLabel* l : {lbAlumno, lbCurso, lbLeccion, lbEjercicio})
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    fraDatos = new QGroupBox(QStringLiteral("Datos Alumno"), this);
    fraDatos->setObjectName(QStringLiteral("fraDatos"));
    auto* data = new QGridLayout(fraDatos);
    data->addWidget(lbTitAlumno, 0, 0);
    data->addWidget(lbAlumno, 0, 1);
    data->addWidget(lbTitCurso, 1, 0);
    data->addWidget(lbCurso, 1, 1);
    data->addWidget(lbTitLeccion, 2, 0);
    data->addWidget(lbLeccion, 2, 1);
    data->addWidget(lbTitEjercicio, 3, 0);
    data->addWidget(lbEjercicio, 3, 1);
    data->setColumnStretch(1, 1);

    // Seven rows are the headings, five fingers and the total; the rows grid needs five, for the
    // headings and four keyboard rows. The map keys are 1 and 2, while the hands in m_analysis are
    // numbered 0 and 1.
    grDedos[1] = makeGrid(QStringLiteral("grDedos_1"), fingersFormat, 7, this);
    grDedos[2] = makeGrid(QStringLiteral("grDedos_2"), fingersFormat, 7, this);
    grFilas = makeGrid(QStringLiteral("grFilas"), rowsFormat, 5, this);
    grLetras = makeGrid(QStringLiteral("grLetras"), lettersFormat, minimumLetterRows, this);
    fraDedos[1] = frame(QStringLiteral("Errores por dedos (Izquierda)"), grDedos[1], this);
    fraDedos[2] = frame(QStringLiteral("Errores por dedos (Derecha)"), grDedos[2], this);
    fraFilas = frame(QStringLiteral("Errores por filas"), grFilas, this);
    fraLetras = frame(QStringLiteral("Errores por letras"), grLetras, this);
    // Must come before the loop below, which adds up the column widths to fix the width of each
    // grid: 86 + 66 + 55 = 207 pixels for the letters, before frame and scroll bar.
    for (int c = 0; c < 3; ++c)
        grLetras->setColumnWidth(c, twipsToPixels(letterWidthsTwips[c]));
    // The finger and row grids show all their cells; the letters grid scrolls down past its
    // first rows.
    for (QTableWidget* grid : {grDedos[1], grDedos[2], grFilas, grLetras}) {
        int width = 2 * grid->frameWidth();
        for (int c = 0; c < grid->columnCount(); ++c)
            width += grid->columnWidth(c);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The letters grid reserves room for its vertical scroll bar, which would otherwise narrow
        // the visible columns. Its height covers six rows: with rows of 19 pixels and a frame of 1
        // that is 6 * 19 + 2 = 116.
        if (grid == grLetras) {
            width += grid->verticalScrollBar()->sizeHint().width();
            grid->setFixedHeight(minimumLetterRows * grid->rowHeight(0) + 2 * grid->frameWidth());
        } else {
            grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            grid->setFixedHeight(grid->rowCount() * grid->rowHeight(0) + 2 * grid->frameWidth());
        }
        grid->setFixedWidth(width);
    }

    auto* fingersTitle = label(QStringLiteral("lbDedos"), QStringLiteral("DEDOS"));
    auto* leftTitle = label(QStringLiteral("lbManoIzquierda"), QStringLiteral("MANO IZQUIERDA"));
    auto* rightTitle = label(QStringLiteral("lbManoDerecha"), QStringLiteral("MANO DERECHA"));
    for (QLabel* l : {fingersTitle, leftTitle, rightTitle}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
    }

    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir errores"), this);
    cmdDedos = namedButton(QStringLiteral("cmdDedos"), QStringLiteral("Gráfica Errores &dedos"), this);
    cmdFilas = namedButton(QStringLiteral("cmdFilas"), QStringLiteral("Gráfica Errores &filas"), this);
    cmdLetras = namedButton(QStringLiteral("cmdLetras"), QStringLiteral("Gráfica Errores &letras"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);

    auto* hands = new QGridLayout;
    hands->addWidget(fingersTitle, 0, 0, 1, 2);
    hands->addWidget(leftTitle, 1, 0);
    hands->addWidget(rightTitle, 1, 1);
    hands->addWidget(fraDedos[1], 2, 0);
    hands->addWidget(fraDedos[2], 2, 1);
    hands->addWidget(fraFilas, 3, 0);
    // The letters frame spans layout rows 3 and 4. Row 4 takes the stretch, so spare height goes
    // below the keyboard rows frame instead of pulling it apart.
    hands->addWidget(fraLetras, 3, 1, 2, 1);
    hands->setRowStretch(4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdDedos);
    buttons->addWidget(cmdFilas);
    buttons->addWidget(cmdLetras);
    buttons->addStretch();
    buttons->addWidget(cmdSalir);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraDatos);
    layout->addLayout(hands);
    layout->addLayout(buttons);
    // The dialog follows its size hint and can't be resized by the user, so longer translated
    // captions widen it instead of being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdDedos, &QPushButton::clicked, this, &Errores::cmdDedos_Click);
    connect(cmdFilas, &QPushButton::clicked, this, &Errores::cmdFilas_Click);
    connect(cmdLetras, &QPushButton::clicked, this, &Errores::cmdLetras_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &Errores::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &Errores::cmdSalir_Click);
}

// Language 0 keeps the Spanish texts set by buildControls. Of the grids only the first two
// headings are replaced here; the percent heading stays, and the row names are written by
// writeRowNames.
void Errores::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrores())
        return;
    const CErrores* t = oIdioma->frmErrores();
    setWindowTitle(t->Caption());
    fraDatos->setTitle(t->DatosDelAlumno());
    lbTitAlumno->setText(oIdioma->Alumno());
    lbTitCurso->setText(oIdioma->Curso());
    lbTitLeccion->setText(oIdioma->Leccion());
    lbTitEjercicio->setText(oIdioma->Ejercicio());
    fraDedos[1]->setTitle(t->ErroresDedos_1());
    fraDedos[2]->setTitle(t->ErroresDedos_2());
    fraFilas->setTitle(t->ErroresFilas());
    fraLetras->setTitle(t->ErroresLetras());
    const std::pair<QTableWidget*, QString> firstHeadings[] = {
        {grDedos[1], t->Dedo()}, {grDedos[2], t->Dedo()}, {grFilas, t->Fila()}, {grLetras, t->Letra()}};
    for (const auto& [grid, heading] : firstHeadings) {
        // The cell position is given as column, then row, the reverse of Qt's own item(row,
        // column).
        Escriure_Cela(grid, heading, 0, 0);
        Escriure_Cela(grid, t->Errores(), 1, 0);
    }
    cmdImprimir->setText(t->BotonImprimir());
    cmdDedos->setText(t->BotonGrafica1());
    cmdFilas->setText(t->BotonGrafica2());
    cmdLetras->setText(t->BotonGrafica3());
    cmdSalir->setText(oIdioma->Salir());
}

// Names are shifted by one against the grid, as row 0 holds the headings: row 1 takes entry 0. The
// letters grid is left out because fillLetters rewrites its names on each refresh.
void Errores::writeRowNames()
{
    for (int hand : {1, 2}) {
        for (int row = 1; row <= 6; ++row)
            Escriure_Cela(grDedos[hand], translated(fingerNames[row - 1]), 0, row);
        Columna_Negreta(grDedos[hand], 0, true);
    }
    for (int row = 1; row <= 4; ++row)
        Escriure_Cela(grFilas, translated(rowNames[row - 1]), 0, row);
    Columna_Negreta(grFilas, 0, true);
}

// Switches the chart buttons only; printing and leaving stay possible for an attempt without
// errors. showEvent reads the resulting button state.
void Errores::setHiHaErrors(bool errors)
{
    for (QPushButton* b : {cmdDedos, cmdFilas, cmdLetras})
        b->setEnabled(errors);
}

// Like the other setters of counts, it recomputes the whole analysis at once, so they may be
// called in any order. Until the last of them has run, the grids mix new values with those stored
// earlier.
void Errores::setErrMa_Esquerra(const tDef_Ma& hand)
{
    m_hands[0] = hand;
    refresh();
}

void Errores::setErrMa_Dreta(const tDef_Ma& hand)
{
    m_hands[1] = hand;
    refresh();
}

void Errores::setErrFila(const tDef_fila& rows)
{
    m_rows = rows;
    refresh();
}

void Errores::setErrLletres(const QList<tError>& letters)
{
    m_letters = letters;
    refresh();
}

// The name of the space row is looked up on each pass, because analyseErrors puts it into the
// letters list as finished text.
void Errores::refresh()
{
    m_analysis = analyseErrors(m_hands, m_rows, m_letters,
                               translated(QStringLiteral("Espacio"), &CErrores::Espacio));
    fillCountGrid(grDedos[1], m_analysis.hands[0]);
    fillCountGrid(grDedos[2], m_analysis.hands[1]);
    fillCountGrid(grFilas, m_analysis.rows);
    fillLetters();
}

// Writes list entry i to grid row i + 1 and leaves the name column alone. It adds no rows and
// clears none beyond the list, so the grid must already be large enough.
void Errores::fillCountGrid(QTableWidget* grid, const QList<AnalysisRow>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        Escriure_Cela(grid, rows.at(i).count.text, 1, i + 1);
        Escriure_Cela(grid, rows.at(i).share.text, 2, i + 1);
    }
}

void Errores::fillLetters()
{
    const int rows = static_cast<int>(m_analysis.letters.size());
    // Cutting down to the heading row discards the old cells, so a shorter list leaves no
    // leftovers. The grid then grows to the data or the minimum: 3 characters give max(4, 6) = 6
    // rows, 8 give 9.
    grLetras->setRowCount(1);
    grLetras->setRowCount(std::max(rows + 1, minimumLetterRows));
    for (int i = 0; i < rows; ++i) {
        const AnalysisRow& row = m_analysis.letters.at(i);
        Escriure_Cela(grLetras, row.name, 0, i + 1);
        Escriure_Cela(grLetras, row.count.text, 1, i + 1);
        Escriure_Cela(grLetras, row.share.text, 2, i + 1);
    }
    for (int c = 0; c < 3; ++c)
        grLetras->setColumnWidth(c, twipsToPixels(letterWidthsTwips[c]));
    // Bold is set again on each fill because the rows below the headings have just been created
    // anew.
    Columna_Negreta(grLetras, 0, true);
    // Writing cells leaves the grid on its last cell, which the view would keep in sight.
    grLetras->setCurrentItem(nullptr);
    grLetras->scrollToTop();
}

void Errores::Mostrar()
{
    showModal(*this);
}

void Errores::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The state is read when the window appears, so setHiHaErrors has to be called before Mostrar
    // to count here.
    if (cmdDedos->isEnabled())
        ReturnKeyButton::showFocus(cmdDedos);
}

// Lays ten bars out as the hands lie on the keyboard: left little finger to thumb, then right
// thumb to little finger. Row 4 of the right hand becomes bar 6 and row 0 becomes bar 10; the
// total in row 5 is left out. The labels are mirrored in the same way, so the two loops over each
// list must keep the same order.
void Errores::cmdDedos_Click()
{
    QList<double> values;
    for (int row = 0; row < 5; ++row)
        values.append(m_analysis.hands[0].at(row).share.value);
    for (int row = 4; row >= 0; --row)
        values.append(m_analysis.hands[1].at(row).share.value);
    QStringList names;
    const bool spanish = !oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrores();
    for (int finger = 0; finger < 5; ++finger)
        names.append(spanish ? QString::fromUtf8(spanishFingerLabels[finger])
                             : (oIdioma->frmErrores()->*fingerNames[finger].text)().left(3));
    QStringList labels = names;
    for (int finger = 4; finger >= 0; --finger)
        labels.append(names.at(finger));

    // A local object with a parent: its destructor takes it off the dialog's child list, so it
    // isn't deleted a second time with the dialog.
    Grafica window(this);
    // The window's existing title serves as the Spanish text here; the other two charts pass their
    // own.
    window.setWindowTitle(translated(window.windowTitle(), &CErrores::GrafDedos));
    fillChart(window, values, labels,
              translated(QStringLiteral("ERRORES POR DEDOS"), &CErrores::ErroresPorDedos),
              QStringLiteral("Errores dedos"));
    window.Mostrar();
}

// The analysis holds no total among the keyboard rows, so all four entries become bars.
void Errores::cmdFilas_Click()
{
    QList<double> values;
    QStringList labels;
    for (int row = 0; row < 4; ++row) {
        values.append(m_analysis.rows.at(row).share.value);
        labels.append(translated(rowNames[row]));
    }
    Grafica window(this);
    window.setWindowTitle(translated(QStringLiteral("Gráfica de errores por filas"), &CErrores::GrafFIlas));
    fillChart(window, values, labels,
              translated(QStringLiteral("ERRORES POR FILAS"), &CErrores::ErroresPorFilas),
              QStringLiteral("Errores Filas"));
    window.Mostrar();
}

// Bars follow the order of the letters list, with the space row, if there is one, at the end. The
// number of bars therefore varies with the attempt.
void Errores::cmdLetras_Click()
{
    QList<double> values;
    QStringList labels;
    for (const AnalysisRow& row : m_analysis.letters) {
        values.append(row.share.value);
        labels.append(row.name);
    }
    Grafica window(this);
    // The chart window's own caption speaks of fingers; the letters frame's caption fits.
    window.setWindowTitle(translated(QStringLiteral("Gráfica de errores por letras"), &CErrores::ErroresLetras));
    fillChart(window, values, labels,
              translated(QStringLiteral("ERRORES POR LETRAS"), &CErrores::ErroresPorLetras),
              QStringLiteral("Errores Letras"));
    window.Mostrar();
}

// Drops the letters and the computed analysis but keeps the hand and row counts. The chart slots
// index into the analysis lists, so a setter must refill them before the dialog is used again.
// Closing by the title bar goes through QDialog's reject and leaves the data in place.
void Errores::cmdSalir_Click()
{
    m_letters.clear();
    m_analysis = ErrorAnalysis{};
    accept();
}
