/*
 * Binds the rows of CLASES to a maintenance form with two fields, the code (1) and the name (2).
 * Activar binds the recordset before it opens the dialog, because the other steps work on
 * records(). Mostrar locks both fields; Nuevo opens both, Editar opens the name alone, and
 * Actualizar copies the values into the row and locks them again. The two Validar methods refuse
 * by setting *proceed to false and otherwise leave the caller's value as it was.
 */
#include "administration/Clases.h"

#include "reports/Lisclases.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/TxtBoxDB.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"

#include <QLabel>
#include <QToolButton>

namespace {

const ScreenMessage NoCodeToDelete{
    58, "Para poder borrar un registro \rdebe haber entrado un código de clase", vbCritical};
const ScreenMessage ClassHasStudents{
    59,
    "Esta clase no se puede borrar\rHay alumnos asignados a ella\r\r"
    "Para poder borrar la clase no puede haber \rningún alumno asociada a esta clase",
    vbCritical};
const ScreenMessage NoCodeToEdit{
    60, "Para poder editar un registro \rdebe haber entrado un código de clase", vbCritical};

} // namespace

Clases::Clases(QWidget* parent)
    : MaintenanceScreen(QStringLiteral("Clases"), QStringLiteral("cmdSalir"), parent)
{
    setWindowTitle(QStringLiteral("Mantenimiento de clases"));
    Label1->setText(QStringLiteral("CLASES"));
    // Field numbers start at 1 and label numbers at 0: field 1 goes with label 0 and field 2 with
    // label 1. Traduccio relies on these label numbers.
    addField(1, addLabel(0, QStringLiteral("C&lase:")), 0, 3, true);
    addField(2, addLabel(1, QStringLiteral("N&ombre:")), 1);
    connect(cmdImprimir, &QToolButton::clicked, this, [this] { Lisclases(this).Activar(); });
    // Has to follow the creation of the labels, since it writes to them. Language 0 keeps the
    // Spanish captions set above.
    Traduccio();
}

void Clases::Traduccio()
{
    MaintenanceScreen::Traduccio();
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmClases();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->Titulo());
    lblLabels[0]->setText(texts->Clase());
    lblLabels[1]->setText(texts->Nombre());
}

void Clases::Activar()
{
    // Table and column names are the program's own.
    bindRecordset(oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CLASES ORDER BY CLASE")));
    exec();
}

void Clases::Mostrar()
{
    // With no rows there is nothing to read, so the buttons go to the new-record state and the
    // fields are left alone.
    if (records().RecordCount() == 0) {
        BotonsBD->setEstat(::BotonsBD::Nuevo);
        return;
    }
    txtFields[1]->setText(rowText(QStringLiteral("Clase"), true));
    txtFields[2]->setText(rowText(QStringLiteral("Nombre")));
    txtFields[1]->setEnabled(false);
    txtFields[2]->setEnabled(false);
    BotonsBD->Reset();
}

void Clases::openFields()
{
    for (int i : {1, 2}) {
        txtFields[i]->setEnabled(true);
        txtFields[i]->setText(QString());
    }
    txtFields[1]->setFocus();
}

void Clases::Nuevo()
{
    openFields();
}

void Clases::ValidarEditar(bool* proceed)
{
    if (numberOf(1) > 0)
        return;
    *proceed = false;
    say(NoCodeToEdit);
    txtFields[1]->setFocus();
}

void Clases::Editar()
{
    // The code field stays disabled, as Mostrar left it: ALUMNOS rows refer to a class by its
    // code, so an edit changes only the name.
    txtFields[2]->setEnabled(true);
    txtFields[2]->setFocus();
    Botonera->setEnabled(false);
}

void Clases::Actualizar()
{
    Recordset rs = records();
    rs.Fields(QStringLiteral("Clase")) = numberOf(1);
    rs.Fields(QStringLiteral("Nombre")) = txtFields[2]->Text();
    txtFields[1]->setEnabled(false);
    txtFields[2]->setEnabled(false);
    Botonera->setEnabled(true);
}

void Clases::ValidarBorrar(bool* proceed)
{
    if (numberOf(1) == 0) {
        *proceed = false;
        say(NoCodeToDelete);
        txtFields[1]->setFocus();
        return;
    }
    // Table and column names are the program's own.
    const int students = count(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ALUMNOS WHERE CLASE=?"),
                               {records().Fields(QStringLiteral("Clase")).Value()});
    // The count is made for the code held in the current row, not for the text in the field. One
    // student is enough to refuse.
    if (students > 0) {
        *proceed = false;
        say(ClassHasStudents);
    }
}

Criteria Clases::criteriaForKey(const QString& code) const
{
    // toInt gives 0 for text that is not a number: "12" looks for CLASE 12, "abc" for CLASE 0.
    return {{QStringLiteral("CLASE"), code.toInt()}};
}
