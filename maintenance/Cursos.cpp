/*
 * Maintains the rows of CURSOS on top of MaintenanceScreen, which supplies the recordset, the
 * fields and the buttons. Activar binds the courses in code order and opens the dialog; the
 * overridden methods then fill, unlock, check and store the fields. The Validar methods veto an
 * action by setting *proceed to false and otherwise leave it as the caller set it. Two sources of
 * the course code exist side by side: the box, read with numberOf(1), and the current row, read
 * with currentCourse().
 */
#include "maintenance/Cursos.h"

#include "maintenance/Leccion.h"
#include "reports/LisCursos.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/TxtBoxDB.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

const ScreenMessage NoCodeToDelete{
    20, "Para poder borrar un registro \rdebe haber entrado un código de curso", vbCritical};
const ScreenMessage CourseHasLessons{
    21, "Para borrar un curso debe borrar antes las lecciones asociadas", vbCritical};
const ScreenMessage BuiltInCourse{
    22, "Esta opción no está permitida para aquellos \rcursos originales del Pulsoria Pro",
    vbCritical};
const ScreenMessage NoCodeToEdit{
    23, "Para poder editar un registro \rdebe haber entrado un código de curso", vbCritical};
const ScreenMessage NoCourseName{
    24, "No se pueden entrar las lecciones sin entrar el nombre del curso", vbExclamation};

// The index is the course type, so element 0 is only a filler. The texts hold accents and are
// therefore read with fromUtf8.
const char* const typeCaptions[4] = {"", "Aprendizaje", "Alfanumérico", "Velocidad"};

// Courses 1 to 4 ship with the program.
constexpr int LastBuiltInCourse = 4;

} // namespace

Cursos::Cursos(QWidget* parent)
    : MaintenanceScreen(QStringLiteral("Cursos"), QStringLiteral("cmdSalir"), parent)
{
    setWindowTitle(QStringLiteral("Mantenimiento de cursos"));
    Label1->setText(QStringLiteral("CURSOS"));
    addField(1, addLabel(0, QStringLiteral("C&urso:")), 0, 3, true);
    addField(2, addLabel(1, QStringLiteral("N&ombre:")), 1);
    Campos->addWidget(addLabel(2, QString::fromUtf8("Tipo módulo:")), 2, 0);
    auto* types = new QHBoxLayout;
    for (int i = 1; i <= 3; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(typeCaptions[i]), this);
        option->setObjectName(QStringLiteral("opgModulo_%1").arg(i));
        // Radio buttons with the same parent are exclusive by default, and Qt would then keep one
        // checked. selectType must be able to clear all three.
        option->setAutoExclusive(false);
        // Does by hand what exclusivity would do: checking one option clears the other two.
        // Unchecking is ignored here, so a click on the checked option leaves none selected.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                selectType(i);
        });
        opgModulo[i] = option;
        types->addWidget(option);
    }
    types->addStretch();
    Campos->addLayout(types, 2, 1);

    cmdLecciones = namedButton(QStringLiteral("cmdLecciones"), QStringLiteral("&Lecciones"),
                               QStringLiteral("Presentar lecciones del curso"), this);
    addButton(cmdLecciones);
    connect(cmdLecciones, &QPushButton::clicked, this, &Cursos::openLessons);
    connect(cmdImprimir, &QToolButton::clicked, this, [this] { LisCursos(this).Activar(); });
    // Comes last because it writes to the labels, options and button created above.
    Traduccio();
}

void Cursos::Traduccio()
{
    MaintenanceScreen::Traduccio();
    // Without a language object, or for language 0, the Spanish captions from the constructor
    // stay.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmCursos();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->Titulo());
    lblLabels[0]->setText(texts->Curso());
    lblLabels[1]->setText(texts->Nombre());
    lblLabels[2]->setText(texts->TipoModulo());
    opgModulo[1]->setText(texts->Tipo_1());
    opgModulo[2]->setText(texts->Tipo_2());
    opgModulo[3]->setText(texts->Tipo_3());
    cmdLecciones->setText(texts->BotonLecciones());
}

void Cursos::Activar()
{
    // Table and column names are the program's own.
    bindRecordset(oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY CURSO")));
    exec();
}

void Cursos::setOptionsEnabled(bool enabled)
{
    for (int i = 1; i <= 3; ++i)
        opgModulo[i]->setEnabled(enabled);
}

// Selects the option of a type and clears the others; any other type clears them all.
void Cursos::selectType(int type)
{
    for (int i = 1; i <= 3; ++i) {
        // Without the blocker, setChecked would emit toggled and call selectType again from inside
        // this loop. Type 2 gives off, on, off; type 4 gives off three times.
        const QSignalBlocker quiet(opgModulo[i]);
        opgModulo[i]->setChecked(i == type);
    }
}

int Cursos::selectedType() const
{
    for (int i = 1; i <= 3; ++i)
        if (opgModulo[i]->isChecked())
            return i;
    return 0;
}

// Reads the stored row, not the box, so while a new course is typed in it can differ from
// numberOf(1). It gives 0 when there is no current row.
int Cursos::currentCourse() const
{
    return hasCurrentRow() ? records().Fields(QStringLiteral("Curso")).toInt() : 0;
}

void Cursos::Mostrar()
{
    // With no row to show, the fields keep their present content and state.
    if (!hasCurrentRow())
        return;
    txtFields[1]->setText(rowText(QStringLiteral("Curso"), true));
    // The fields are locked while browsing; Nuevo unlocks both, Editar only the name, so the code
    // of an existing course stays fixed.
    txtFields[1]->setEnabled(false);
    txtFields[2]->setText(rowText(QStringLiteral("Nombre")));
    txtFields[2]->setEnabled(false);
    setOptionsEnabled(false);
    selectType(records().Fields(QStringLiteral("tipo")).toInt());
    BotonsBD->Reset();
}

void Cursos::Nuevo()
{
    for (int i : {1, 2}) {
        txtFields[i]->setEnabled(true);
        txtFields[i]->setText(QString());
    }
    setOptionsEnabled(true);
    // A new course starts as type 1, so it has a valid type even if the teacher touches no option.
    selectType(1);
    txtFields[1]->setFocus();
}

void Cursos::ValidarEditar(bool* proceed)
{
    if (numberOf(1) != 0)
        return;
    *proceed = false;
    say(NoCodeToEdit);
    txtFields[1]->setFocus();
}

void Cursos::Editar()
{
    // Stays disabled during the edit; Actualizar enables it again.
    Botonera->setEnabled(false);
    txtFields[2]->setEnabled(true);
    // Courses 1 to 4 can be renamed but keep their type: for course 3 the options stay locked, for
    // course 5 they open.
    txtFields[2]->setFocus();
    // A new course is never a built-in one, whichever row the recordset stands on.
    if (currentCourse() > LastBuiltInCourse || BotonsBD->Registre_Nou)
        setOptionsEnabled(true);
}

// A course of type 4 shows no option and cannot be saved here.
void Cursos::ValidarActualizar(bool* proceed)
{
    if (selectedType() == 0)
        *proceed = false;
}

// Copies the fields into the row and locks them again. It makes no call to store the row itself,
// and relies on ValidarActualizar having refused type 0.
void Cursos::Actualizar()
{
    const int type = selectedType();
    setOptionsEnabled(false);
    Recordset rs = records();
    rs.Fields(QStringLiteral("Curso")) = numberOf(1);
    const QString name = txtFields[2]->Text();
    // An empty name is written as one space, so the column never receives an empty string from
    // here.
    rs.Fields(QStringLiteral("Nombre")) = name.isEmpty() ? QStringLiteral(" ") : name;
    rs.Fields(QStringLiteral("tipo")) = type;
    txtFields[1]->setEnabled(false);
    txtFields[2]->setEnabled(false);
    Botonera->setEnabled(true);
}

// The checks run from cheap to costly, and the first that fails gives the message. Course 3 is
// refused as built in even without lessons; course 7 with two lessons is refused for the lessons;
// course 7 without lessons passes.
void Cursos::ValidarBorrar(bool* proceed)
{
    if (numberOf(1) == 0) {
        *proceed = false;
        say(NoCodeToDelete);
        txtFields[1]->setFocus();
        return;
    }
    const int course = currentCourse();
    // No current row gives 0, which is refused here as well.
    if (course <= LastBuiltInCourse) {
        *proceed = false;
        say(BuiltInCourse);
        return;
    }
    // Table and column names are the program's own.
    if (count(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM LECCIONES WHERE CURSO=?"), {course}) > 0) {
        *proceed = false;
        say(CourseHasLessons);
    }
}

void Cursos::Cancelado()
{
    MaintenanceScreen::Cancelado();
    setOptionsEnabled(false);
}

Criteria Cursos::criteriaForKey(const QString& code) const
{
    // toInt turns text that is not a number into 0, so such a key searches for course 0.
    return {{QStringLiteral("CURSO"), code.toInt()}};
}

// A name with no code opens the lessons with no course preset.
void Cursos::openLessons()
{
    if (txtFields[2]->IsEmpty()) {
        say(NoCourseName);
        return;
    }
    Leccion lessons(this);
    // Takes the code from the box, so it follows what the teacher sees even when the row differs.
    lessons.Curso = numberOf(1);
    lessons.Activar();
}
