/*
 * Ranks students by the net or gross speed of the result stored for their current exercise, either
 * in one list or grouped by course. Iniciar has to fill the two filter combos first; from then on
 * a change of filter, order or grouping runs Llistat_Ranking, which reads the controls afresh and
 * picks Ranking_Alumnos or Ranking_Cursos. Both get their rows from rankedStudents, so filters and
 * order behave alike in the two forms. The grid they leave behind is the source for printing.
 */
#include "reports/LisRankingPPM.h"

#include "core/LanguageLocale.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "reports/Report.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The two orders of the ranking: a fixed clause each, never text from elsewhere.
QString orderClause(bool gross)
{
    return gross ? QStringLiteral("b.ppm_brutas DESC") : QStringLiteral("b.ppm_netas DESC");
}

// Each student (the teacher's row excluded) with the result of his current course, lesson and
// exercise; a student without one is left out. Names are the program's own; values are bound.
const QString rankingSql = QStringLiteral(
    "SELECT a.NOMBRE,a.CURSO,a.LECCION,a.EJERCICIO,b.fecha,b.ppm_brutas,b.ppm_netas,b.ppm,b.errores,b.coef "
    "FROM ALUMNOS a INNER JOIN EJER_ALUM b ON a.codigo=b.alumno "
    "AND a.curso=b.curso AND a.leccion=b.leccion AND a.ejercicio=b.ejercicio "
    "WHERE a.CODIGO>0 %1 %2 ORDER BY %3");

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

} // namespace

LisRankingPPM::LisRankingPPM(QWidget* parent) : ListingScreen(parent, QStringLiteral("Ranking de PPM"))
{
    setObjectName(QStringLiteral("LisRankingPPM"));
    Frame1 = new QGroupBox(QStringLiteral("Opciones de filtro"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbClases = new QComboBox(Frame1);
    cmbClases->setObjectName(QStringLiteral("cmbClases"));
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    const QStringList orders{QStringLiteral("PPM Netas"), QStringLiteral("PPM Brutas")};
    // The position in this list carries meaning: 0 is net and 1 is gross, and opgOrdenado_Click,
    // Llistat_Ranking and fillReport rely on it.
    for (int i = 0; i < orders.size(); ++i) {
        auto* option = new QRadioButton(orders[i], Frame1);
        option->setObjectName(QStringLiteral("opgOrdenado_%1").arg(i));
        opgOrdenado.append(option);
        // clicked reacts to the user and not to setChecked, so checking a button from code does
        // not start a listing. It also fires once per click, where toggled would fire for the
        // button switched off as well.
        connect(option, &QRadioButton::clicked, this, [this, i] { opgOrdenado_Click(i); });
    }
    opgOrdenado[0]->setChecked(true);
    Label5 = label(Frame1, QStringLiteral("Para realizar este listado el sistema se basará en el último ejercicio que haya "
                                          "practicado el alumno."));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    auto* filters = new QGridLayout(Frame1);
    filters->addWidget(label(Frame1, QStringLiteral("Alumnos de la clase:")), 0, 0);
    filters->addWidget(cmbClases, 0, 1);
    filters->addWidget(label(Frame1, QStringLiteral("Ordenado por:")), 0, 2);
    filters->addWidget(opgOrdenado[0], 0, 3);
    filters->addWidget(label(Frame1, QStringLiteral("Alumnos del curso:")), 1, 0);
    filters->addWidget(cmbCursos, 1, 1);
    filters->addWidget(opgOrdenado[1], 1, 3);
    filters->addWidget(Label5, 2, 0, 1, 4);
    filters->setColumnStretch(1, 1);
    frListado = new QGroupBox(QStringLiteral("Ranking de PPM Netas"), this);
    frListado->setObjectName(QStringLiteral("frListado"));
    grAlumnos = newGrid(QStringLiteral("grAlumnos"), frListado);
    (new QVBoxLayout(frListado))->addWidget(grAlumnos);
    // Below the grid, and made after it so that Tab reaches it there.
    chAgruparCursos = new QCheckBox(QStringLiteral("Agrupado por cursos"), this);
    chAgruparCursos->setObjectName(QStringLiteral("chAgruparCursos"));
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chAgruparCursos);
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(frListado, 1);
    layout->addLayout(buttons);
    // These three connections rebuild the whole grid. Filling the combos does not trigger them,
    // because the fill helpers block signals.
    connect(cmbClases, &QComboBox::currentIndexChanged, this, &LisRankingPPM::Llistat_Ranking);
    connect(cmbCursos, &QComboBox::currentIndexChanged, this, &LisRankingPPM::Llistat_Ranking);
    connect(chAgruparCursos, &QCheckBox::toggled, this, &LisRankingPPM::Llistat_Ranking);
    // This screen lays out its own buttons instead of using buildListingFrame, so it must connect
    // printing and closing itself.
    connect(cmdImprimir, &QPushButton::clicked, this, &LisRankingPPM::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    setupGrid(grAlumnos, QStringLiteral("Nombre del alumno|>PPM Brutas|>PPM Netas|>Errores|>Coef (%)"),
              {7150, 1000, 1000, 1000, 1000});
    grAlumnos->setRowCount(30);
    // Field order follows the grid columns, since records are copied by position: PPM_BRUTAS takes
    // column 1 and PPM_NETAS column 2.
    setReportLayout(QStringLiteral("rptRankingPPM"), {QStringLiteral("NOMBRE"), QStringLiteral("PPM_BRUTAS"),
                                                      QStringLiteral("PPM_NETAS"), QStringLiteral("ERRORES"),
                                                      QStringLiteral("COEF_ERR")});
    Centrar_Formulari(this);
}

void LisRankingPPM::Iniciar()
{
    // Both helpers leave their "all" entry selected, so the first listing is unfiltered. They emit
    // no change signals, hence the explicit call after them.
    fillClassFilter(cmbClases);
    fillCourseFilter(cmbCursos);
    Llistat_Ranking();
}

void LisRankingPPM::Activar()
{
    Iniciar();
    exec();
}

void LisRankingPPM::opgOrdenado_Click(int index)
{
    frListado->setTitle(index == 0 ? QStringLiteral("Ranking de PPM Netas") : QStringLiteral("Ranking de PPM Brutas"));
    // A real click has already checked the button; a call from code has not, and Llistat_Ranking
    // reads the checked state to choose the order. This must therefore come before the listing.
    opgOrdenado[index]->setChecked(true);
    Llistat_Ranking();
}

void LisRankingPPM::Llistat_Ranking()
{
    // The combos are empty until Iniciar has run, and afterwards hold at least their "all" entry.
    // Ticking the grouping box before that point thus does nothing.
    if (cmbClases->count() == 0 || cmbCursos->count() == 0)
        return;
    const int clase = cmbClases->currentData().toInt();
    const int curso = cmbCursos->currentData().toInt();
    const Order order = opgOrdenado[1]->isChecked() ? Order::Gross : Order::Net;
    if (chAgruparCursos->isChecked())
        Ranking_Cursos(clase, curso, order);
    else
        Ranking_Alumnos(clase, curso, order);
}

// Builds the query from optional filters, keeping the bound values in the order of their question
// marks: class first, then course. For clase 3 and curso -1 the condition becomes "a.CODIGO>0 AND
// a.CLASE=?" with the single value 3. Swapping the two blocks, or the %1 and %2 in rankingSql,
// would bind the codes to the wrong columns.
Recordset LisRankingPPM::rankedStudents(int clase, int curso, Order order)
{
    QVariantList values;
    QString classFilter;
    QString courseFilter;
    // A code below 1 (the "all" entries) filters nothing.
    if (clase >= 1) {
        classFilter = QStringLiteral("AND a.CLASE=?");
        values.append(clase);
    }
    if (curso >= 1) {
        courseFilter = QStringLiteral("AND a.CURSO=?");
        values.append(curso);
    }
    // rankingSql with the program's own filter texts and order clause; the codes are bound.
    return oCliente->ObrirRecordset(rankingSql.arg(classFilter, courseFilter, orderClause(order == Order::Gross)), values);
}

// Adds the current record as one grid row and leaves moving on to the caller. The cells must stay
// in the column order given to setupGrid.
void LisRankingPPM::addStudentRow(Recordset& row, const QString& indent)
{
    addRow({indent + row.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
            shownNumber(row.Fields(QStringLiteral("ppm_brutas")).toDouble(), 2),
            shownNumber(row.Fields(QStringLiteral("ppm_netas")).toDouble(), 2),
            shownNumber(row.Fields(QStringLiteral("errores")).toDouble(), 0),
            shownNumber(row.Fields(QStringLiteral("coef")).toDouble(), 2)});
}

void LisRankingPPM::Ranking_Alumnos(int clase, int curso, Order order)
{
    clearRows();
    Recordset students = rankedStudents(clase, curso, order);
    while (!students.Eof()) {
        addStudentRow(students, QString());
        students.MoveNext();
    }
    finishFill(30);
}

// Runs one query for the courses and then rankedStudents once per course, so the ranking starts
// anew in each group. A group takes its students plus two rows: 3 students make 5 rows.
void LisRankingPPM::Ranking_Cursos(int clase, int curso, Order order)
{
    clearRows();
    QVariantList values;
    QString courseFilter;
    if (curso >= 1) {
        courseFilter = QStringLiteral("AND a.CURSO=?");
        values.append(curso);
    }
    // The program's own filter text; the code is bound.
    Recordset courses = oCliente->ObrirRecordset(
        QStringLiteral("SELECT a.CURSO,a.NOMBRE FROM CURSOS a WHERE a.CURSO>0 %1 ORDER BY a.CURSO").arg(courseFilter), values);
    while (!courses.Eof()) {
        Recordset students = rankedStudents(clase, courses.Fields(QStringLiteral("CURSO")).toInt(), order);
        // A course with no ranked student under the class filter gets neither heading nor count
        // row.
        if (!students.Eof()) {
            // Only the first cell is given; addRow leaves the others empty. Heading and count rows
            // are ordinary filled rows, so they are printed too.
            setRowBold(addRow({QStringLiteral("CURSO: ") + courses.Fields(QStringLiteral("NOMBRE")).toString()}));
            int count = 0;
            while (!students.Eof()) {
                addStudentRow(students, QStringLiteral("     "));
                ++count;
                students.MoveNext();
            }
            setRowBold(addRow({QStringLiteral("ALUMNOS POR CURSO: ") + QString::number(count)}));
        }
        courses.MoveNext();
    }
    finishFill(30);
}

void LisRankingPPM::fillReport(Report& report)
{
    // These captions repeat the choices that produced the rows, including the "all" texts when
    // nothing is filtered. The base version is empty, so it need not be called.
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtClase"), cmbClases->currentText());
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso"), cmbCursos->currentText());
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtOrden"),
                             opgOrdenado[0]->isChecked() ? QStringLiteral("PPM Netas") : QStringLiteral("PPM Brutas"));
}

ListingDocument LisRankingPPM::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.headingLines = {QStringLiteral("CLASE: ") + cmbClases->currentText(),
                             QStringLiteral("CURSO: ") + cmbCursos->currentText(), QString()};
    // The three lists are read by position, one entry per column, and must keep the same length
    // and order as the grid. No heading may contain a comma, as it is the separator.
    document.cTitulos = QStringLiteral("NOMBRE DEL ALUMNO,PPM BRUTAS,PPM NETAS,ERRORES,COEF. ERR(%)");
    document.cLens = QStringLiteral("300,100,100,100,100");
    document.cMargenes = QStringLiteral("L,R,R,R,R");
    return document;
}
