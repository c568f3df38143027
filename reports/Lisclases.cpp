/*
 * Lists the classes with their numbers of students. Activar fills the grid through Llistat_Clases
 * and then shows the dialog, whose buttons and layout come from buildListingFrame. There are no
 * choices to make, so the rows stay as they were read until Llistat_Clases runs again.
 */
#include "reports/Lisclases.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QTableWidget>

Lisclases::Lisclases(QWidget* parent) : ListingScreen(parent, QStringLiteral("Listado de clases"))
{
    setObjectName(QStringLiteral("Lisclases"));
    // No widget goes above the grid, hence the null first argument. The call also connects the
    // print and close buttons.
    const ListingFrame listing =
        buildListingFrame(nullptr, QStringLiteral("Relación del nº de alumnos por clase"), QStringLiteral("grClases"));
    Frame2 = listing.Frame2;
    grClases = listing.grid;
    cmdImprimir = listing.cmdImprimir;
    cmdSalir = listing.cmdSalir;

    setupGrid(grClases, QStringLiteral("<Clase |<Nombre de la clase |>Alumnos "), {1000, 7000, 1000});
    grClases->setRowCount(22);
    setReportLayout(QStringLiteral("rptClases"), {QStringLiteral("CLASE"), QStringLiteral("NOM_CLAS"), QStringLiteral("ALUMNOS")});
    resize(680, 560);
}

void Lisclases::Llistat_Clases()
{
    Traduccio();
    // The classes in the order the database returns them, as the listing has always shown.
    Recordset classes = oCliente->ObrirRecordset(QStringLiteral("SELECT CLASE,NOMBRE FROM CLASES"));
    clearRows();
    while (!classes.Eof()) {
        const QVariant code = classes.Fields(QStringLiteral("CLASE")).Value();
        // Counted class by class, so a class without students still appears, with 0.
        Recordset count = oCliente->ObrirRecordset(
            QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ALUMNOS WHERE CLASE=?"), {code});
        addRow({code.toString(), classes.Fields(QStringLiteral("NOMBRE")).toString(),
                countText(count.Fields(QStringLiteral("TOTAL")).toLongLong())});
        classes.MoveNext();
    }
    // 4 classes make 5 rows with the heading, and 17 blank ones follow.
    finishFill(22);
}

void Lisclases::Activar()
{
    // The fill must come first, because exec does not return until the dialog is closed.
    Llistat_Clases();
    exec();
}

ListingDocument Lisclases::wordDocument() const
{
    ListingDocument document;
    document.landscape = false;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("Clase,Nombre de la clase,Alumnos");
    document.cLens = QStringLiteral("50,300,50");
    document.cMargenes = QStringLiteral("L,L,R");
    return document;
}
