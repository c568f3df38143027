/*
 * Lists the courses in a grid, either one row each with the number of students or, when the box is
 * ticked, each course followed by its students' names. Activar fills the plain list before showing
 * the dialog, and toggling the box rebuilds the grid in the other form. The current cell links the
 * parts: the fills place it, and the lessons button reads the course code from it. Column 0
 * therefore holds a code only on course rows.
 */
#include "reports/LisCursos.h"

#include "core/ProgramState.h"
#include "db/NameCollation.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/MessagePresenter.h"
#include "reports/LisLecciones.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

LisCursos::LisCursos(QWidget* parent) : ListingScreen(parent, QStringLiteral("Listado de cursos"))
{
    setObjectName(QStringLiteral("LisCursos"));
    Frame1 = new QGroupBox(QStringLiteral("Relación del nº de alumnos por curso"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    grCursos = newGrid(QStringLiteral("grCursos"), Frame1);
    (new QVBoxLayout(Frame1))->addWidget(grCursos);
    chAlumnos = new QCheckBox(QStringLiteral("Presentar alumnos por curso"), this);
    chAlumnos->setObjectName(QStringLiteral("chAlumnos"));
    cmdLeccion = namedButton(QStringLiteral("cmdLeccion"), QStringLiteral("&Ver lecciones del curso"), this);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chAlumnos);
    buttons->addStretch(1);
    buttons->addWidget(cmdLeccion);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    // The box starts unticked, which matches the plain list that Activar loads first.
    connect(chAlumnos, &QCheckBox::toggled, this, &LisCursos::chAlumnos_Click);
    connect(cmdLeccion, &QPushButton::clicked, this, &LisCursos::cmdLeccion_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &LisCursos::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    setupGrid(grCursos, QStringLiteral("<Curso |<Nombre del curso |>Alumnos "), {1000, 7000, 1000});
    // The same 22 rows that both fills pass to finishFill.
    grCursos->setRowCount(22);
    setReportLayout(QStringLiteral("rptLisCursos"), {QStringLiteral("CURSO"), QStringLiteral("NOM_CURS"), QStringLiteral("ALUMNOS")});
    resize(680, 560);
}

// Captions and rows are in place before exec(), which returns only when the dialog closes.
void LisCursos::Activar()
{
    Traduccio();
    Llistat_Cursos();
    exec();
}

// Counts with a separate query per course, so a course without students still gets its row, with a
// count of 0.
void LisCursos::Llistat_Cursos()
{
    // The courses in the order the database returns them, as the listing has always shown.
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS"));
    clearRows();
    while (!courses.Eof()) {
        const QVariant code = courses.Fields(QStringLiteral("CURSO")).Value();
        // COUNT(*) without GROUP BY returns exactly one row, so the total is read without testing
        // Eof().
        Recordset count = oCliente->ObrirRecordset(
            QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ALUMNOS WHERE CURSO=?"), {code});
        addRow({code.toString(), courses.Fields(QStringLiteral("NOMBRE")).toString(),
                countText(count.Fields(QStringLiteral("TOTAL")).toLongLong())});
        courses.MoveNext();
    }
    finishFill(22);
}

// A course with 2 students takes 4 rows: a bold heading, two names and a bold total. One without
// students takes only the heading.
void LisCursos::Llistat_Cursos_Alumnos()
{
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS"));
    clearRows();
    while (!courses.Eof()) {
        const QVariant code = courses.Fields(QStringLiteral("CURSO")).Value();
        setRowBold(addRow({code.toString(), courses.Fields(QStringLiteral("NOMBRE")).toString().toUpper(), QString()}));
        Recordset students = oCliente->ObrirRecordset(
            QStringLiteral("SELECT NOMBRE FROM ALUMNOS WHERE CURSO=? ORDER BY ") + NameCollation::orderBy(QStringLiteral("NOMBRE")),
            {code});
        int count = 0;
        while (!students.Eof()) {
            // Column 0 stays empty on student and total rows, which is how cmdLeccion_Click tells
            // them from course rows.
            addRow({QString(), students.Fields(QStringLiteral("NOMBRE")).toString(), QString()});
            ++count;
            students.MoveNext();
        }
        if (count > 0)
            setRowBold(addRow({QString(), QStringLiteral("TOTAL DE ALUMNOS"), countText(count)}));
        courses.MoveNext();
    }
    // The current cell stays where the last bold row left it.
    const int row = grCursos->currentRow();
    const int column = grCursos->currentColumn();
    finishFill(22);
    if (row > 0)
        grCursos->setCurrentCell(row, column);
}

// toggled arrives after the state has changed, so isChecked() already gives the new choice. Both
// fills clear the grid first.
void LisCursos::chAlumnos_Click()
{
    if (chAlumnos->isChecked())
        Llistat_Cursos_Alumnos();
    else
        Llistat_Cursos();
}

void LisCursos::cmdLeccion_Click()
{
    // With no current cell the column is -1, so that case gets this message too.
    if (grCursos->currentColumn() != 0) {
        MsgBox(QStringLiteral("Para poder ver las lecciones del curso \rdebe situarse en la primera columna"), vbCritical,
               windowTitle());
        return;
    }
    const int row = grCursos->currentRow();
    const QString cell = row >= 0 ? Llegir_Cela(grCursos, 0, row).trimmed() : QString();
    // Rejects row 0, which holds the captions, and rows whose first cell is empty, such as student
    // and total rows.
    if (row <= 0 || cell.isEmpty()) {
        MsgBox(QStringLiteral("No se ha seleccionado ningún curso"), vbCritical, windowTitle());
        return;
    }
    // The course must be set before Activar. The dialog lives on the stack and is destroyed on
    // return, before its parent. toInt() gives 0 for a code that isn't a whole number.
    LisLecciones lessons(this);
    lessons.setCurso(cell.toInt());
    lessons.Activar();
}

// Three parallel lists, one entry per grid column, with widths adding up to 400.
ListingDocument LisCursos::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("Curso,Nombre del curso,Alumnos");
    document.cLens = QStringLiteral("50,300,50");
    document.cMargenes = QStringLiteral("L,L,R");
    return document;
}
