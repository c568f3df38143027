/*
 * Builds the student listing, a grid with one block per class narrowed by two filter boxes, and
 * the attendance dialog that shares the same filter frame. Iniciar loads both filters and then
 * calls Llistat_Alumnos, which runs again when the user changes a filter. That method reads the
 * matching classes first, then the students of each, and writes them as rows of grAlumnos. The
 * grid captions, the SELECT list, the report fields and the document titles share one order of
 * eight columns, so a change to one must reach the others. The fill needs oCliente and oIdioma to
 * be set beforehand.
 */
#include "reports/LisAlumnos.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/NameCollation.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "widgets/GridHelpers.h"
#include "widgets/ScreenHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QColor teal(0, 128, 128);
const QColor silver(192, 192, 192);

// The lesson and course names come with the students in one read (the same cells as a lookup
// per student). Table and column names are the program's own; the filters are bound values.
const QString studentsSql = QStringLiteral(
    "SELECT a.Nombre, a.Direccion, a.codpost, a.Poblacion, a.Telefono, c.Nombre AS NOMCURSO, "
    "l.Nombre AS NOMLECCION, a.Ejercicio FROM ALUMNOS a "
    "LEFT JOIN CURSOS c ON c.Curso = a.Curso "
    "LEFT JOIN LECCIONES l ON l.Curso = a.Curso AND l.codigo = a.Leccion "
    "WHERE a.CODIGO > 0 %1 %2 ORDER BY %3, a.Curso");

// Hands the four inner widgets back through the reference parameters; they are children of the
// returned frame, which is itself a child of `parent`. Grid columns from 2 on stay free, and
// LisControlAsistencia puts its date labels there.
QGroupBox* filterFrame(QWidget* parent, QLabel*& label1, QComboBox*& classes, QLabel*& label2, QComboBox*& courses)
{
    auto* frame = new QGroupBox(QStringLiteral("Opciones de filtro"), parent);
    frame->setObjectName(QStringLiteral("Frame1"));
    label1 = new QLabel(QStringLiteral("Alumnos de la clase:"), frame);
    label1->setObjectName(QStringLiteral("Label1"));
    classes = new QComboBox(frame);
    classes->setObjectName(QStringLiteral("cmbClases"));
    label2 = new QLabel(QStringLiteral("Alumnos del curso:"), frame);
    label2->setObjectName(QStringLiteral("Label2"));
    courses = new QComboBox(frame);
    courses->setObjectName(QStringLiteral("cmbCursos"));
    // Passing the frame to the constructor installs the grid as the frame's layout.
    // LisControlAsistencia casts Frame1->layout() back to QGridLayout, so another layout type here
    // would break that cast.
    auto* grid = new QGridLayout(frame);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(classes, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(courses, 1, 1);
    grid->setColumnStretch(1, 1);
    return frame;
}

} // namespace

LisAlumnos::LisAlumnos(QWidget* parent) : ListingScreen(parent, QStringLiteral("Listado de alumnos"))
{
    setObjectName(QStringLiteral("LisAlumnos"));
    Frame1 = filterFrame(this, Label1, cmbClases, Label2, cmbCursos);
    const ListingFrame listing =
        buildListingFrame(Frame1, QStringLiteral("Listado de alumnos"), QStringLiteral("grAlumnos"));
    Frame2 = listing.Frame2;
    grAlumnos = listing.grid;
    cmdImprimir = listing.cmdImprimir;
    cmdSalir = listing.cmdSalir;
    connect(cmbClases, &QComboBox::currentIndexChanged, this, &LisAlumnos::cmbClases_Click);
    connect(cmbCursos, &QComboBox::currentIndexChanged, this, &LisAlumnos::cmbCursos_Click);

    // Eight captions and eight widths, in the order of the fields in studentsSql: Llistat_Alumnos
    // copies field i into cell i without looking at names.
    setupGrid(grAlumnos, QStringLiteral("Nombre|Direccion|C.Postal|Población|Telefono|Curso|Lección|Ejercicio"),
              {3200, 3500, 1000, 2000, 1000, 2500, 3000, 1000});
    // Row 0 is an ordinary grid row that holds the captions. Its items are dereferenced here, so
    // this loop has to come after setupGrid.
    for (int c = 0; c < grAlumnos->columnCount(); ++c) {
        grAlumnos->item(0, c)->setBackground(teal);
        grAlumnos->item(0, c)->setForeground(Qt::white);
    }
    QPalette area = grAlumnos->palette();
    area.setColor(QPalette::Window, silver);
    grAlumnos->viewport()->setPalette(area);
    grAlumnos->setRowCount(30);
    // One report field per grid column, in column order; the third, C_POSTAL, belongs to the
    // column captioned C.Postal.
    setReportLayout(QStringLiteral("rptAlumnos"),
                    {QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION"), QStringLiteral("C_POSTAL"), QStringLiteral("POBLACION"),
                     QStringLiteral("TELEFONO"), QStringLiteral("CURSO"), QStringLiteral("LECCION"), QStringLiteral("EJERCICIO")});
    Centrar_Formulari(this);
    // Comes last because it writes to the frames, labels, buttons and row 0 of the grid, which
    // must all exist by then.
    Traduccio();
}

// The constructor has already set the Spanish captions, so language 0 or a missing oIdioma simply
// leaves them. The window title set here also reaches the output, since fillReport and
// wordDocument read it back.
void LisAlumnos::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmLisAlumnos();
    setWindowTitle(texts->Caption());
    Frame2->setTitle(texts->Caption());
    Frame1->setTitle(texts->OpcionesFiltro());
    Label1->setText(texts->AlumnosClase());
    Label2->setText(texts->AlumnosCurso());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdSalir->setText(oIdioma->Salir());
    const QStringList heads{texts->Nombre(),  texts->Direccion(), texts->CPostal(), texts->Poblacion(),
                            texts->Telefono(), texts->Curso(),    texts->Leccion(), texts->Ejercicio()};
    // Escriure_Cela takes the column before the row: heads[2] goes to column 2 of row 0, the
    // caption row.
    for (int c = 0; c < heads.size(); ++c)
        Escriure_Cela(grAlumnos, heads[c], c, 0);
}

// The filters must be filled before the grid. An empty combo box has no current data, which
// toInt() turns into 0 and not into -1, so the fill would look for class 0 or course 0 instead of
// leaving the filter out.
void LisAlumnos::Iniciar()
{
    fillClassFilter(cmbClases);
    fillCourseFilter(cmbCursos);
    Llistat_Alumnos();
}

void LisAlumnos::Activar()
{
    Iniciar();
    exec();
}

// While Iniciar fills this box for the first time, cmbCursos is still empty; the count check keeps
// a change signal from starting a fill with only one filter ready.
void LisAlumnos::cmbClases_Click()
{
    if (cmbCursos->count() > 0)
        Llistat_Alumnos();
}

// Mirror of cmbClases_Click: the listing runs only once the other box has entries.
void LisAlumnos::cmbCursos_Click()
{
    if (cmbClases->count() > 0)
        Llistat_Alumnos();
}

// Writes caption, colon and count into column 1 of a new row and leaves the other seven cells
// empty. The row number that addRow returns tells boldCaption which row to mark.
void LisAlumnos::addTotalRow(const QString& caption, const QString& translated, qlonglong count)
{
    QStringList cells(8);
    cells[1] = oIdioma->Traduccio(caption, translated) + QStringLiteral(": ") + countText(count);
    boldCaption(addRow(cells));
}

void LisAlumnos::boldCaption(int row)
{
    Situar_Cela(grAlumnos, 1, row);
    // item() takes the row first, unlike Situar_Cela above. The item must already exist in column
    // 1, so call this only for a row that addRow has just written.
    QTableWidgetItem* item = grAlumnos->item(row, 1);
    // font() returns a copy, so the changed font has to be set back on the item.
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
}

// Each class gives a heading, its students, a total and a blank row; two grand totals close the
// list. Two classes with 3 and 2 students give 6 + 5 rows plus 2, so 13 rows, and the totals read
// 2 classes and 5 students. Since the classes are read from ALUMNOS, a class without students
// doesn't appear.
void LisAlumnos::Llistat_Alumnos()
{
    // A code of -1 means no filter on that box.
    const int clase = cmbClases->currentData().toInt();
    const int curso = cmbCursos->currentData().toInt();
    // The values are bound by position, so class must be appended before course, as in the SQL.
    // With class 3 and course 7 the condition becomes "AND CLASE=? AND CURSO=?" with the values 3
    // and 7; with both at -1 it is empty and nothing is bound.
    QVariantList filterValues;
    QString classFilter;
    QString courseFilter;
    if (clase != -1) {
        classFilter = QStringLiteral("AND CLASE=?");
        filterValues.append(clase);
    }
    if (curso != -1) {
        courseFilter = QStringLiteral("AND CURSO=?");
        filterValues.append(curso);
    }
    // No alphabetical sort: the classes come in the order of their first student, as the file
    // gives a DISTINCT of them, and so on a server too (whose DISTINCT has no order). The
    // conditions come from the program's own constants; the codes are bound.
    Recordset classes = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CLASE AS AULA FROM ALUMNOS WHERE CODIGO>0 %1 %2 GROUP BY CLASE ORDER BY MIN(CODIGO)")
            .arg(classFilter, courseFilter),
        filterValues);
    clearRows();
    const auto* texts = oIdioma->frmLisAlumnos();
    int classCount = 0;
    qlonglong studentTotal = 0;
    while (!classes.Eof()) {
        const QVariant aula = classes.Fields(QStringLiteral("AULA")).Value();
        // A class without a CLASES row, or students without a class, head their block with
        // an empty name; the students without a class form one block of their own.
        const QString name = aula.isNull() ? QString()
                                           : Buscar_Valor(QStringLiteral("CLASES"), QStringLiteral("CLASE"), aula,
                                                          QStringLiteral("NOMBRE")).toString();
        QStringList heading(8);
        heading[1] = oIdioma->Traduccio(QStringLiteral("CLASE"), texts->Clase()) + QStringLiteral(": ") + name.toUpper();
        boldCaption(addRow(heading));

        QVariantList values;
        QString classCondition;
        // In SQL a comparison with NULL matches no row, so "a.Clase=?" would leave the block of
        // students without a class empty.
        if (aula.isNull()) {
            classCondition = QStringLiteral("AND a.Clase IS NULL");
        } else {
            classCondition = QStringLiteral("AND a.Clase=?");
            values.append(aula);
        }
        // Repeats the course filter of the class query; without it the block would also list the
        // class's students from other courses. The a. prefix is needed because CURSOS and
        // LECCIONES have a Curso column too.
        QString courseCondition;
        if (curso != -1) {
            courseCondition = QStringLiteral("AND a.Curso=?");
            values.append(curso);
        }
        // studentsSql with the program's own conditions; the codes are bound.
        Recordset students = oCliente->ObrirRecordset(
            studentsSql.arg(classCondition, courseCondition, NameCollation::orderBy(QStringLiteral("a.Nombre"))), values);
        qlonglong count = 0;
        // The LEFT JOINs keep a student whose course or lesson has no matching row.
        while (!students.Eof()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i)
                cells.append(students.Fields(i).toString());
            addRow(cells);
            ++count;
            students.MoveNext();
        }
        addTotalRow(QStringLiteral("TOTAL ALUMNOS POR CLASE"), texts->TotalAlumnosPor(), count);
        studentTotal += count;
        // The block of students without a class counts as one class here.
        ++classCount;
        addRow(QStringList(8));
        classes.MoveNext();
    }
    // With no matching class there are no total rows, but finishFill still runs.
    if (classCount > 0) {
        addTotalRow(QStringLiteral("TOTAL CLASES"), texts->TotalClases(), classCount);
        addTotalRow(QStringLiteral("TOTAL ALUMNOS"), texts->TotalAlumnos(), studentTotal);
    }
    finishFill(30);
}

// The chosen class and course are passed on in every language, so they come before the early
// return; the labels are replaced only when the language isn't 0.
void LisAlumnos::fillReport(Report& report)
{
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtClase"), cmbClases->currentText());
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso"), cmbCursos->currentText());
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmLisAlumnos();
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    // The colon is added after trimming, so " Class " becomes "CLASS:".
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("lbClase"), texts->Clase().trimmed().toUpper() + QLatin1Char(':'));
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta2"), texts->Nombre());
    report.setControlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta3"), texts->Direccion());
    report.setControlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta6"), texts->Poblacion());
    report.setControlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta7"), texts->Telefono());
}

// The three lists run in parallel, with eight comma-separated entries each, in grid column order;
// a new column needs an entry in all three. The widths add up to 700. The column titles are fixed
// Spanish text, while the title follows the window caption.
ListingDocument LisAlumnos::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("NOMBRE DEL ALUMNO,DIRECCIÓN,C.POSTAL,POBLACIÓN,TELÉFONO,CURSO,LECCIÓN,EJR.");
    document.cLens = QStringLiteral("135,150,50,70,55,80,135,25");
    document.cMargenes = QStringLiteral("L,L,L,L,L,L,L,R");
    return document;
}

// Derives from QDialog and not from ListingScreen, so it sets its own title and modality and
// passes itself to buildListingFrame.
LisControlAsistencia::LisControlAsistencia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LisControlAsistencia"));
    setWindowTitle(QStringLiteral("Listado de control de asistencia"));
    setModal(true);
    Frame1 = filterFrame(this, Label1, cmbClases, Label2, cmbCursos);
    Label3 = new QLabel(QStringLiteral("Fecha inicial:"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("Fecha final:"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    // The cast holds because filterFrame installs a QGridLayout; columns 0 and 1 are already taken
    // there.
    auto* grid = static_cast<QGridLayout*>(Frame1->layout());
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(Label4, 1, 2);
    // Nothing fills or prints this listing: its print button is left unwired.
    const ListingFrame listing =
        buildListingFrame(*this, Frame1, QStringLiteral("Control de asistencia"), QStringLiteral("grAlumnos"));
    Frame2 = listing.Frame2;
    grAlumnos = listing.grid;
    cmdImprimir = listing.cmdImprimir;
    cmdSalir = listing.cmdSalir;
    // Both header views are hidden, and the single row 0 carries the captions.
    grAlumnos->setRowCount(1);
    grAlumnos->setColumnCount(2);
    grAlumnos->horizontalHeader()->hide();
    grAlumnos->verticalHeader()->hide();
    grAlumnos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grAlumnos->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Nombre")));
    grAlumnos->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Dias")));
    // A twip is 1/1440 inch, so at 96 dpi 1000 twips are about 67 pixels.
    grAlumnos->setColumnWidth(0, twipsToPixels(10150, logicalDpiX()));
    grAlumnos->setColumnWidth(1, twipsToPixels(1000, logicalDpiX()));
    Centrar_Formulari(this);
}

void LisControlAsistencia::Iniciar()
{
    ListingScreen::fillClassFilter(cmbClases);
    ListingScreen::fillCourseFilter(cmbCursos);
}

void LisControlAsistencia::Activar()
{
    Iniciar();
    exec();
}
