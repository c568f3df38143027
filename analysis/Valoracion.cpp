/*
 * Shows one student's results for a lesson in six grids and opens the matching charts. A choice
 * runs downwards: the course handler refills the lesson list, the lesson handler stores the
 * lesson, and Omplir_Valoracio reads the results, has them valued and writes the grids. The
 * setters and the handlers share the current course, lesson and student members, which the load
 * and the chart requests read. The constant layouts below serve three times, for creating the
 * grids, for their widths and for their translated headings. Filling, setting widths and
 * translating each end by fitting the columns again.
 */
#include "analysis/Valoracion.h"

#include "analysis/FollowUpChartOpener.h"
#include "analysis/ModalPresenter.h"
#include "core/Lookups.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

using Text = QString (CValoracion::*)() const;

// One grid of the screen: its header format, column widths in twips, and the texts that
// replace its headers in the other languages (column, text; the others keep their design).
struct GridLayout
{
    // Becomes the object name of the grid, by which visibleRows finds its height.
    const char* name;
    // One part per column between the bars; the number of parts must agree with the widths.
    const char* format;
    // In twips, turned into pixels by twips() when setWidths runs.
    std::vector<int> widths;
    // Columns count from 0. A column left out, such as the "%" at index 2 of the finger grids,
    // keeps the heading from the format.
    std::vector<std::pair<int, Text>> headings;
};

const GridLayout exercisesLayout{
    "grEjercicios",
    "<Ejercicio |<T. Estimado |<T. Real |>Puls. |>Errores |>PPM Brutas |>PPM Netas |>C.Err.%  ",
    {4145, 1050, 1300, 550, 1000, 1200, 1100, 850},
    {{0, &CValoracion::Ejercicio}, {1, &CValoracion::TEstimado}, {2, &CValoracion::TReal},
     {3, &CValoracion::Pulsa}, {4, &CValoracion::Errores}, {5, &CValoracion::PPM_Brutas},
     {6, &CValoracion::PPM_Netas}, {7, &CValoracion::CErr}}};
const GridLayout leftLayout{"grIZQUIERDA", "<Dedo IZQ. |<Errores |>%", {850, 680, 590},
                            {{0, &CValoracion::Dedo_Izq}, {1, &CValoracion::Errores}}};
const GridLayout rightLayout{"grDERECHA", "<Dedo DER.  |<Errores |>%", {850, 650, 600},
                             {{0, &CValoracion::Dedo_Der}, {1, &CValoracion::Errores}}};
const GridLayout lettersLayout{"grLetras", "<Letra   |<Errores |>%       ", {1280, 600, 700},
                               {{0, &CValoracion::Letra}, {1, &CValoracion::Errores}}};
const GridLayout rowsLayout{"grFilas", "<Fila                  |<Errores  |>% ", {1655, 800, 700},
                            {{0, &CValoracion::Fila}, {1, &CValoracion::Errores}}};
const GridLayout summaryLayout{
    "grResumen",
    "<T. Escritura  |<Pulsaciones  |<Errores             |<Coef. Error |<PPM Brutas      |<PPM Netas            ",
    {1920, 1920, 1920, 1920, 1920, 1920},
    {{0, &CValoracion::TEscritura}, {1, &CValoracion::Pulsaciones}, {2, &CValoracion::Errores},
     {3, &CValoracion::CoefError}, {4, &CValoracion::PPM_Brutas}, {5, &CValoracion::PPM_Netas}}};

// Pairs a built-in Spanish name with the getter of its translation; the name holds accents and is
// read as UTF-8.
struct Named
{
    const char* spanish;
    Text text;
};
// From the little finger to the thumb. namesInLanguage passes on a plain list of texts, so the
// position alone tells which finger a name belongs to.
const Named fingerNames[] = {{"Meñique", &CValoracion::Menique}, {"Anular", &CValoracion::Anular},
                             {"Medio", &CValoracion::Medio},     {"Índice", &CValoracion::Indice},
                             {"Pulgar", &CValoracion::Pulgar}};
// As with the fingers, the order is what ties each name to its keyboard row.
const Named rowNames[] = {{"Superior", &CValoracion::Superior}, {"Dominante", &CValoracion::Dominante},
                          {"Normal", &CValoracion::Normal},     {"Inferior", &CValoracion::Inferior}};

// Without a language object, or without its texts for this screen, the Spanish name is returned;
// the getter is called only once both are known to exist.
QString translated(const QString& spanish, Text text)
{
    if (!oIdioma || !oIdioma->frmValorac())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmValorac()->*text)());
}

QString translated(const Named& n)
{
    return translated(QString::fromUtf8(n.spanish), n.text);
}

ValuationNames namesInLanguage()
{
    // Built anew at every load, so the names follow the language in force at that moment.
    ValuationNames names;
    for (const Named& n : fingerNames)
        names.fingers << translated(n);
    for (const Named& n : rowNames)
        names.rows << translated(n);
    names.space = translated(QStringLiteral("Espacio"), &CValoracion::Espacio);
    return names;
}

// Takes 15 twips to a pixel, as at 96 dots per inch, and drops the remainder: 4145 gives 276, 550
// gives 36.
int twips(int value)
{
    return value / 15;
}

QTableWidget* makeGrid(const GridLayout& layout, QWidget* parent)
{
    auto* grid = newGrid(QString::fromLatin1(layout.name), parent);
    // The visible headings are ordinary cells in row 0, so the header of the view is hidden. This
    // is why fillGrid starts at row 1 and Traduccio writes to row 0.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // A click takes the focus off the buttons (Enter in the grid presses none); Tab passes by.
    grid->setFocusPolicy(Qt::ClickFocus);
    // Read as Latin-1, so the formats must stay free of accents: a UTF-8 accent would come out as
    // two characters.
    applyGridFormat(grid, QString::fromLatin1(layout.format));
    return grid;
}

// Writing cells leaves the grid on its last cell, which the view would keep in sight.
void showFromTheTop(QTableWidget* grid)
{
    grid->setCurrentItem(nullptr);
    grid->scrollToTop();
}

void fillGrid(QTableWidget* grid, const QList<ValuationRow>& rows)
{
    // Shrinking to one row deletes the old data with its cells but keeps the headings; growing
    // then adds empty rows. Three results give four rows, and an empty list leaves the headings
    // alone.
    grid->setRowCount(1);
    grid->setRowCount(static_cast<int>(rows.size()) + 1);
    // Escriure_Cela takes the column before the row. Result r goes to grid row r + 1, below the
    // headings.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            Escriure_Cela(grid, rows.at(r).at(c).text, c, r + 1);
    showFromTheTop(grid);
}

// Rows a grid shows without scrolling, header included.
int visibleRows(const QTableWidget* grid)
{
    // The names must match those in the layouts. The exercises show the heading and 12 rows, the
    // totals the heading and one; the finger and letter grids take the 6 at the end.
    const QString name = grid->objectName();
    if (name == QLatin1String("grEjercicios"))
        return 13;
    if (name == QLatin1String("grResumen"))
        return 2;
    if (name == QLatin1String("grFilas"))
        return 5;
    return 6;
}

// Column widths of the layout, the least each column gets; the grid is sized to show them all
// and its first rows.
void setWidths(QTableWidget* grid, const GridLayout& layout)
{
    // Starts with the frame on both sides; the eight exercise columns, for example, then add 743
    // pixels.
    int width = 2 * grid->frameWidth();
    QList<int> least;
    for (int c = 0; c < static_cast<int>(layout.widths.size()); ++c) {
        grid->setColumnWidth(c, twips(layout.widths[c]));
        least.append(twips(layout.widths[c]));
        width += twips(layout.widths[c]);
    }
    setLeastColumnWidths(grid, least);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for the vertical scroll bar is reserved even while it is hidden, so that its appearance
    // does not cover the last column; no horizontal bar could bring that column into view.
    width += grid->verticalScrollBar()->sizeHint().width();
    // The height comes from the default row height, so Activar must set font and row height before
    // the widths are applied.
    grid->setFixedSize(width, visibleRows(grid) * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
}

// Makes a list show a fixed choice: disabled, yet with black text in place of the grey of a
// disabled control, on a pale yellow ground.
void fixList(QComboBox* list)
{
    Activar_Control(list, false);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Button, QColor(255, 255, 185));
    list->setPalette(palette);
}

QGroupBox* frame(const char* name, const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    // Pass null when the caller lays out the box itself, as for Frame1 and Frame3: a widget takes
    // one layout, and a second would not be installed.
    if (content) {
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(content);
    }
    return box;
}

} // namespace

Valoracion::Valoracion(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Valoracion"));
    setWindowTitle(QStringLiteral("Valoración de la lección"));
    buildControls();
}

Valoracion::~Valoracion() = default;

void Valoracion::buildControls()
{
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label3 = label("Label3", QStringLiteral("Alumno:"));
    Label8 = label("Label8", QStringLiteral("Curso:"));
    Label1 = label("Label1", QStringLiteral("Lección:"));
    lbAlumno = label("lbAlumno", QString());
    lbAlumno->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    cmbCursos = new QComboBox(this);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    cmbLecciones = new QComboBox(this);
    cmbLecciones->setObjectName(QStringLiteral("cmbLecciones"));
    Image1 = label("Image1", QString());

    Frame1 = frame("Frame1", QStringLiteral("Datos Alumno"), nullptr, this);
    auto* data = new QGridLayout(Frame1);
    data->addWidget(Label3, 0, 0);
    data->addWidget(lbAlumno, 0, 1);
    data->addWidget(Label8, 1, 0);
    data->addWidget(cmbCursos, 1, 1);
    data->addWidget(Label1, 2, 0);
    data->addWidget(cmbLecciones, 2, 1);
    data->setColumnStretch(1, 1);
    // Keeps the sunken student label at its natural height when the frame gets spare room.
    lbAlumno->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    grEjercicios = makeGrid(exercisesLayout, this);
    grIZQUIERDA = makeGrid(leftLayout, this);
    grDERECHA = makeGrid(rightLayout, this);
    grLetras = makeGrid(lettersLayout, this);
    grFilas = makeGrid(rowsLayout, this);
    grResumen = makeGrid(summaryLayout, this);
    Frame2 = frame("Frame2", QStringLiteral("Resumen Ejercicios"), grEjercicios, this);
    Frame3 = frame("Frame3", QStringLiteral("Resumen Dedos"), nullptr, this);
    auto* hands = new QHBoxLayout(Frame3);
    hands->addWidget(grIZQUIERDA);
    hands->addWidget(grDERECHA);
    Frame6 = frame("Frame6", QStringLiteral("Resumen Letras"), grLetras, this);
    Frame4 = frame("Frame4", QStringLiteral("Resumen Filas"), grFilas, this);
    Frame5 = frame("Frame5", QStringLiteral("Resumen de la lección (totales)"), grResumen, this);

    cmdGraficas = namedButton(QStringLiteral("cmdGraficas"), QStringLiteral("Gráfica de &ejercicios"), this);
    cmdDedos = namedButton(QStringLiteral("cmdDedos"), QStringLiteral("Gráfica de errores por &dedos"), this);
    cmdLetras = namedButton(QStringLiteral("cmdLetras"), QStringLiteral("Gráfica de errores por &letras"), this);
    cmdFilas = namedButton(QStringLiteral("cmdFilas"), QStringLiteral("Gráfica de errores por &filas"), this);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir resumen"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    // The chart screens of the progress tracking, with this screen's student, course and
    // lesson; a button waits for its screen.
    const std::pair<QPushButton*, QString> charts[] = {{cmdGraficas, QStringLiteral("EvolucionGraf")},
                                                       {cmdDedos, QStringLiteral("GrafErrores")},
                                                       {cmdFilas, QStringLiteral("GrafErrFilas")},
                                                       {cmdLetras, QStringLiteral("GrafErrLetras")}};
    for (const auto& [button, screen] : charts) {
        button->setEnabled(FollowUpChartOpener::exists(screen));
        // The init capture copies the name into the lambda. The chart table is local to this
        // method and gone by the time of a click, and C++17 does not let a structured binding be
        // captured directly.
        connect(button, &QPushButton::clicked, this, [this, screen = screen] { openChart(screen); });
    }

    auto* top = new QHBoxLayout;
    top->addWidget(Frame1, 1);
    top->addWidget(Image1);
    auto* details = new QHBoxLayout;
    details->addWidget(Frame3);
    details->addWidget(Frame4);
    details->addWidget(Frame6);
    details->addStretch();
    auto* grids = new QVBoxLayout;
    grids->addLayout(top);
    grids->addWidget(Frame2);
    grids->addLayout(details);
    grids->addWidget(Frame5);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdGraficas, cmdDedos, cmdLetras, cmdFilas, cmdImprimir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdSalir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addStretch();
    layout->addLayout(buttons);

    // The activated signal comes only from a choice by the user, not from clear, addItem or
    // setCurrentIndex. The lists can therefore be refilled without starting loads, and
    // selectCourse and selectLesson have to call the handlers themselves.
    connect(cmbCursos, &QComboBox::activated, this, &Valoracion::cmbCursos_Click);
    connect(cmbLecciones, &QComboBox::activated, this, &Valoracion::cmbLecciones_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &Valoracion::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &Valoracion::cmdSalir_Click);
}

// A selection made in code runs the list's handler as the user's choice does.
void Valoracion::selectCourse(int index)
{
    cmbCursos->setCurrentIndex(index);
    cmbCursos_Click();
}

void Valoracion::selectLesson(int index)
{
    cmbLecciones->setCurrentIndex(index);
    cmbLecciones_Click();
}

void Valoracion::setCurso(int code)
{
    m_curso = code;
    cmbCursos->clear();
    // A free choice lists all courses. The first one becomes the current course until the
    // selection below replaces it; with no course in the table, the code passed in stays.
    if (code < 1) {
        Recordset rs = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS ORDER BY CURSO"));
        if (!rs.Eof())
            m_curso = rs.Fields(QStringLiteral("CURSO")).toInt();
        while (!rs.Eof()) {
            // The name is only for display; the code travels as item data, from which the handler
            // takes the course.
            cmbCursos->addItem(rs.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
                               rs.Fields(QStringLiteral("CURSO")).toInt());
            rs.MoveNext();
        }
        rs.Close();
        Activar_Control(cmbCursos, true);
        // A negative index becomes 0, the first course. The selection runs the course handler,
        // which fills the lessons and loads a valuation too.
        if (cmbCursos->count() > 0)
            selectCourse(std::max(Index_Curso_Alumno(cmbCursos), 0));
        return;
    }
    // Set before selectCourse, so that the handler returns at once: the code stays as given and
    // the lesson list is left to setLeccion.
    lCursFixat = true;
    Recordset rs = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS WHERE CURSO=?"), {code});
    // A code with no row in CURSOS still gets an entry, with an empty text, so that index 0
    // exists.
    cmbCursos->addItem(rs.Eof() ? QString() : rs.Fields(QStringLiteral("NOMBRE")).toString().toUpper(), code);
    rs.Close();
    selectCourse(0);
    fixList(cmbCursos);
}

void Valoracion::setLeccion(int code)
{
    m_leccion = code;
    cmbLecciones->clear();
    if (code < 1) {
        Recordset rs = oCliente->ObrirRecordset(
            QStringLiteral("SELECT CODIGO,NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {m_curso});
        // Taken from the course that setCurso stored; a course without lessons gives 0.
        m_leccion = rs.Eof() ? 0 : rs.Fields(QStringLiteral("CODIGO")).toInt();
        while (!rs.Eof()) {
            cmbLecciones->addItem(rs.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
                                  rs.Fields(QStringLiteral("CODIGO")).toInt());
            rs.MoveNext();
        }
        rs.Close();
        Activar_Control(cmbLecciones, true);
        // An empty list is not selected at all; otherwise a negative index falls back to the first
        // lesson, whose handler loads the valuation.
        if (cmbLecciones->count() > 0)
            selectLesson(std::max(Index_Leccion_Alumno(cmbLecciones), 0));
        return;
    }
    Recordset rs = oCliente->ObrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM LECCIONES WHERE CURSO=? AND CODIGO=?"), {m_curso, code});
    cmbLecciones->addItem(rs.Eof() ? QString() : rs.Fields(QStringLiteral("NOMBRE")).toString().toUpper(), code);
    rs.Close();
    // Unlike a fixed course, a fixed lesson has no flag that stops its handler, so this stores the
    // code again from the item data and loads the valuation.
    selectLesson(0);
    fixList(cmbLecciones);
}

void Valoracion::setAlumno(int code)
{
    // Does not reload the grids. Activar fills them again, which is how a student set after course
    // and lesson comes into the figures.
    m_alumno = code;
    lbAlumno->setText(QStringLiteral(" ") + QString::number(code) + QStringLiteral(" - ") + Nom_Alumno(code));
}

void Valoracion::cmbCursos_Click()
{
    // Nothing to do for a fixed course, nor for an empty list, whose current index is -1.
    if (lCursFixat || cmbCursos->currentIndex() < 0)
        return;
    // Override cursors stack up, each needing its own restore, so the early return stands before
    // this line.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_curso = cmbCursos->currentData().toInt();
    cmbLecciones->clear();
    Recordset rs = oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {m_curso});
    while (!rs.Eof()) {
        cmbLecciones->addItem(rs.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
                              rs.Fields(QStringLiteral("CODIGO")).toInt());
        rs.MoveNext();
    }
    rs.Close();
    if (cmbLecciones->count() > 0) {
        // Passes the load on to the lesson handler, so the grids are filled once, for the first
        // lesson of the new course.
        selectLesson(0);
    } else {
        // A course without lessons shows the valuation of no result.
        m_leccion = 0;
        Omplir_Valoracio();
    }
    QApplication::restoreOverrideCursor();
}

void Valoracion::cmbLecciones_Click()
{
    // An empty list has index -1 and no item data; the current lesson then stays as it is.
    if (cmbLecciones->currentIndex() < 0)
        return;
    m_leccion = cmbLecciones->currentData().toInt();
    Omplir_Valoracio();
}

void Valoracion::Activar()
{
    Centrar_Formulari(this);
    QFont arial(QStringLiteral("Arial"), 8);
    // Must come before Amplades_Columnes, which works out the fixed height of each grid from this
    // row height.
    for (QTableWidget* grid : {grResumen, grEjercicios, grLetras, grIZQUIERDA, grDERECHA, grFilas}) {
        grid->setFont(arial);
        grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(arial).height() + 4);
    }
    // The flag has done its work in the setters; from here on the handler answers the user's
    // choices. A course fixed by the opener cannot be changed, since fixList disabled its list.
    lCursFixat = false;
    Omplir_Valoracio();
    Amplades_Columnes();
    // Runs after the fill and the widths: it overwrites the headings in row 0, which later fills
    // keep, and fits the columns to the new texts.
    Traduccio();
    showModal(*this);
}

void Valoracion::Omplir_Valoracio()
{
    // The result is kept as well as shown, since valuation() hands out the numbers behind the
    // cells. Each load replaces it whole.
    m_valuation = valueLesson(readLessonResults(*oCliente, m_alumno, m_curso, m_leccion), namesInLanguage());
    fillGrid(grEjercicios, m_valuation.exercises);
    fillGrid(grIZQUIERDA, m_valuation.left);
    fillGrid(grDERECHA, m_valuation.right);
    fillGrid(grLetras, m_valuation.letters);
    // Comes after the fill, because fillGrid deletes the rows below the headings together with the
    // format of their cells.
    Columna_Negreta(grLetras, 0, true);
    showFromTheTop(grLetras);
    fillGrid(grFilas, m_valuation.rows);
    fillGrid(grResumen, m_valuation.summary);
    // Last, when all six grids hold their new texts.
    fitGrids();
}

void Valoracion::fitGrids()
{
    for (QTableWidget* grid : {grEjercicios, grIZQUIERDA, grDERECHA, grLetras, grFilas, grResumen})
        fitGridColumns(grid);
}

void Valoracion::Amplades_Columnes()
{
    // Pairs each grid with the layout it was made from; a new grid needs an entry here and in the
    // same table of Traduccio.
    const std::pair<QTableWidget*, const GridLayout*> grids[] = {
        {grEjercicios, &exercisesLayout}, {grIZQUIERDA, &leftLayout}, {grDERECHA, &rightLayout},
        {grLetras, &lettersLayout},       {grFilas, &rowsLayout},     {grResumen, &summaryLayout}};
    for (const auto& [grid, layout] : grids)
        setWidths(grid, *layout);
    for (QTableWidget* grid : {grIZQUIERDA, grDERECHA, grFilas}) {
        Columna_Negreta(grid, 0, true);
        showFromTheTop(grid);
    }
    // setWidths has put the columns back to their layout widths, so those with longer texts must
    // be widened again.
    fitGrids();
}

void Valoracion::Traduccio()
{
    // Language 0 keeps the texts the controls were built with, as does a language object without
    // texts for this screen.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmValorac())
        return;
    const CValoracion* t = oIdioma->frmValorac();
    setWindowTitle(t->Caption());
    Frame1->setTitle(t->DatosAlumno());
    Frame2->setTitle(t->ResumenEjercicios());
    Frame3->setTitle(t->ResumenDedos());
    Frame6->setTitle(t->ResumenLetras());
    Frame4->setTitle(t->ResumenFilas());
    Frame5->setTitle(t->ResumenLeccion());
    // The words for course, student and exit come from the language object itself, the other texts
    // from this screen's own set.
    Label8->setText(oIdioma->Curso());
    Label3->setText(oIdioma->Alumno());
    Label1->setText(t->Leccion());
    cmdImprimir->setText(t->Resumen());
    cmdGraficas->setText(t->GraficaEjer());
    cmdDedos->setText(t->GraficaDedos());
    cmdLetras->setText(t->GraficaLetras());
    cmdFilas->setText(t->GraficaFilas());
    cmdSalir->setText(oIdioma->Salir());
    const std::pair<QTableWidget*, const GridLayout*> grids[] = {
        {grEjercicios, &exercisesLayout}, {grIZQUIERDA, &leftLayout}, {grDERECHA, &rightLayout},
        {grLetras, &lettersLayout},       {grFilas, &rowsLayout},     {grResumen, &summaryLayout}};
    // Writes each listed heading into row 0 of its column: the pair {1, Errores} of the left-hand
    // layout changes column 1, while its "%" in column 2 stays.
    for (const auto& [grid, layout] : grids)
        for (const auto& [column, text] : layout->headings)
            Escriure_Cela(grid, (t->*text)(), column, 0);
    fitGrids();
}

QList<const QTableWidget*> Valoracion::spreadsheetGrids() const
{
    // Hands out the live grids, so the reader gets the current lesson with the headings as
    // translated; the dialog keeps ownership.
    return {grEjercicios, grIZQUIERDA, grDERECHA, grFilas, grLetras, grResumen};
}

void Valoracion::openChart(const QString& screen)
{
    // Filled at the moment of the click, so the chart follows the course and lesson last chosen in
    // the lists.
    FollowUpChartRequest request;
    request.screen = screen;
    request.alumno = m_alumno;
    request.curso = m_curso;
    request.leccion = m_leccion;
    request.parent = this;
    FollowUpChartOpener::open(request);
}

void Valoracion::cmdSalir_Click()
{
    // Closes the dialog with the accepted result, which ends the modal display begun in Activar.
    accept();
}

void Valoracion::cmdDedos_Click()
{
    // The same screen name as the cmdDedos entry in buildControls; change both together.
    openChart(QStringLiteral("GrafErrores"));
}
