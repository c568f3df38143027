/*
 * Lists the lessons of the course selected in cmbCursos, with the number of exercises in each and
 * a bold total at the end. listCourse leads to Llistat_Lecciones, which rebuilds the grid from the
 * database. Printing and the Word export then work from those grid rows, so the total travels with
 * them as an ordinary last row.
 */
#include "reports/LisLecciones.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>

LisLecciones::LisLecciones(QWidget* parent)
    : CourseListingScreen(parent, QStringLiteral("Listado de lecciones"), QStringLiteral("Selección de cursos"))
{
    setObjectName(QStringLiteral("LisLecciones"));
    auto* choice = new QHBoxLayout(Frame1);
    choice->addWidget(Label1);
    choice->addWidget(cmbCursos, 1);
    grLecciones = buildListing(QStringLiteral("Lecciones por curso"), QStringLiteral("grLecciones"));

    setupGrid(grLecciones, QStringLiteral("<Lección. |<Nombre de la lección |>Ejercicios"), {1000, 6975, 1000});
    grLecciones->setRowCount(19);
    setReportLayout(QStringLiteral("rptLisLecciones"),
                    {QStringLiteral("LECCION"), QStringLiteral("NOM_LEC"), QStringLiteral("EJERCICIOS")});
    resize(680, 560);
}

void LisLecciones::Llistat_Lecciones()
{
    const QVariant course = cmbCursos->currentData();
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CODIGO,NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {course});
    clearRows();
    qlonglong total = 0;
    int lessonCount = 0;
    while (!lessons.Eof()) {
        const QVariant code = lessons.Fields(QStringLiteral("CODIGO")).Value();
        Recordset count = oCliente->ObrirRecordset(
            QStringLiteral("SELECT COUNT(*) AS TOTAL FROM EJERCICIOS WHERE CURSO=? AND LECCION=?"), {course, code});
        // COUNT(*) without grouping returns exactly one row, 0 for a lesson without exercises, so
        // no Eof test is needed.
        const qlonglong exercises = count.Fields(QStringLiteral("TOTAL")).toLongLong();
        addRow({code.toString(), lessons.Fields(QStringLiteral("NOMBRE")).toString(), countText(exercises)});
        total += exercises;
        ++lessonCount;
        lessons.MoveNext();
    }
    // Added before finishFill so that it counts as a filled row and gets printed. Lessons with 12
    // and 8 exercises give " 20" here.
    setRowBold(addRow({QString(), QStringLiteral("TOTAL DE EJERCICIOS"), countText(total)}));
    // The minimum of 19 includes the heading: 5 lessons make 7 rows with the total, and 12 blank
    // ones follow.
    finishFill(lessonCount < 19 ? 19 : 0);
    // Narrower beside the scroll bar of a long list.
    setColumnWidthTwips(1, lessonCount < 19 ? 6975 : 6700);
}

ListingDocument LisLecciones::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    document.headingLines = {QStringLiteral("CURSO: ") + cmbCursos->currentText(), QString()};
    document.cTitulos = QStringLiteral("Lección,Nombre de la lección,Ejercicios");
    document.cLens = QStringLiteral("50,300,50");
    document.cMargenes = QStringLiteral("L,L,R");
    // Matches the total row, which is the last record handed to the table.
    document.lUltima_Fila_Negreta = true;
    return document;
}
