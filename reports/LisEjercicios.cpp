/*
 * Lists the exercises of the lesson picked in cmbLeccion, whose entries depend on the course
 * picked in cmbCursos. listCourse refills the lesson list through Omplir_Lecciones, which ends by
 * running Llistat_Ejercicios; a later change of lesson reaches Llistat_Ejercicios directly through
 * its signal. The filled grid rows are what printing copies, while fillReport and wordDocument add
 * the two choices as captions.
 */
#include "reports/LisEjercicios.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "reports/Report.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QTableWidget>

LisEjercicios::LisEjercicios(QWidget* parent)
    : CourseListingScreen(parent, QStringLiteral("Listado de ejercicios"), QStringLiteral("Selección de curso y lección"))
{
    setObjectName(QStringLiteral("LisEjercicios"));
    Label2 = new QLabel(QStringLiteral("Lección:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmbLeccion = new QComboBox(Frame1);
    cmbLeccion->setObjectName(QStringLiteral("cmbLeccion"));
    auto* choice = new QGridLayout(Frame1);
    choice->addWidget(Label1, 0, 0);
    choice->addWidget(cmbCursos, 0, 1);
    choice->addWidget(Label2, 1, 0);
    choice->addWidget(cmbLeccion, 1, 1);
    choice->setColumnStretch(1, 1);
    grEjer = buildListing(QStringLiteral("Ejercicios por lección"), QStringLiteral("grEjer"));
    connect(cmbLeccion, &QComboBox::currentIndexChanged, this, &LisEjercicios::Llistat_Ejercicios);

    setupGrid(grEjer, QStringLiteral("<Ejercicio |<Nombre del ejercicio |>Tiempo"), {1000, 7375, 1000});
    // The heading plus 20 blank rows; Llistat_Ejercicios passes the same 21 to finishFill as its
    // minimum, so change both together.
    grEjer->setRowCount(21);
    // One field per grid column, in the same order, because printRecordset copies column c into
    // field c.
    setReportLayout(QStringLiteral("rptLisEjer"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("TIEMPO")});
    resize(720, 600);
}

void LisEjercicios::Omplir_Lecciones()
{
    const QVariant course = cmbCursos->currentData();
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CODIGO,NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {course});
    // The given lesson only within the given course; any other course opens on its first lesson.
    const int wanted = course.toInt() == m_curso ? m_leccion : -1;
    // fillCodeList blocks the combo's signals, so the connection to Llistat_Ejercicios does not
    // fire here and the listing has to be run by hand afterwards.
    fillCodeList(cmbLeccion, lessons, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), wanted);
    // A course without lessons empties the grid rather than keeping the last course's rows.
    Llistat_Ejercicios();
}

void LisEjercicios::Llistat_Ejercicios()
{
    clearRows();
    if (cmbLeccion->currentIndex() >= 0) {
        Recordset exercises = oCliente->ObrirRecordset(
            QStringLiteral("SELECT EJERCICIO,COMENTARIO,TIEMPO FROM EJERCICIOS WHERE CURSO=? AND LECCION=? ORDER BY EJERCICIO"),
            {cmbCursos->currentData(), cmbLeccion->currentData()});
        while (!exercises.Eof()) {
            addRow({exercises.Fields(QStringLiteral("EJERCICIO")).toString(),
                    exercises.Fields(QStringLiteral("COMENTARIO")).toString(),
                    exercises.Fields(QStringLiteral("TIEMPO")).toString()});
            exercises.MoveNext();
        }
    }
    // With 5 exercises the grid holds 6 rows and gets 15 blank ones; with no lesson selected it
    // gets 20.
    finishFill(21);
}

void LisEjercicios::fillReport(Report& report)
{
    CourseListingScreen::fillReport(report);
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtLeccion"), cmbLeccion->currentText());
}

ListingDocument LisEjercicios::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    // The empty last entry leaves a blank line between the captions and the table.
    document.headingLines = {QStringLiteral("CURSO: ") + cmbCursos->currentText(),
                             QStringLiteral("LECCIÓN:") + cmbLeccion->currentText(), QString()};
    document.cTitulos = QStringLiteral("Ejercicio,Nombre del ejercicio,Tiempo");
    document.cLens = QStringLiteral("50,300,50");
    document.cMargenes = QStringLiteral("L,L,R");
    return document;
}
