/*
 * Common part of the screens that list something for one course. The derived constructor makes its
 * choice controls and then calls buildListing, which sets the grid's frame and buttons. Iniciar
 * fills the course list, and from then on each change of course calls the derived listCourse.
 */
#include "reports/CourseListingScreen.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "reports/Report.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

CourseListingScreen::CourseListingScreen(QWidget* parent, const QString& caption, const QString& choiceCaption)
    : ListingScreen(parent, caption)
{
    Frame1 = new QGroupBox(choiceCaption, this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("Curso:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    connect(cmbCursos, &QComboBox::currentIndexChanged, this, [this] { listCourse(); });
}

QTableWidget* CourseListingScreen::buildListing(const QString& gridCaption, const QString& gridName)
{
    const ListingFrame listing = buildListingFrame(Frame1, gridCaption, gridName);
    Frame2 = listing.Frame2;
    cmdImprimir = listing.cmdImprimir;
    cmdSalir = listing.cmdSalir;
    return listing.grid;
}

void CourseListingScreen::Iniciar()
{
    Traduccio();
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY CURSO"));
    fillCodeList(cmbCursos, courses, QStringLiteral("CURSO"), QStringLiteral("NOMBRE"), m_curso);
    // Called outright, so the grid is filled even if loading the list did not change the selected
    // index and the combo box sent no signal.
    listCourse();
}

void CourseListingScreen::Activar()
{
    Iniciar();
    exec();
}

void CourseListingScreen::fillReport(Report& report)
{
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso"), cmbCursos->currentText());
}
