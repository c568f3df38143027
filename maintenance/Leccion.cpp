/*
 * Adapts the general maintenance screen to lessons, whose key is a pair: the course, from
 * cmbCursos, and the code, from txtFields[1]. The name in txtFields[2] is the only part that can
 * change once a lesson exists. The Validar methods stop an action by setting *proceed to false,
 * and the other overrides move data between the row and the controls and lock or unlock them.
 * Curso has to be set before Activar, which opens the courses and the lessons and then shows the
 * screen.
 */
#include "maintenance/Leccion.h"

#include "maintenance/EJERCICI.h"
#include "maintenance/LetterIndexLimit.h"
#include "reports/LisLecciones.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmbComboBD.h"
#include "widgets/TxtBoxDB.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

const ScreenMessage EmptyCodeOrName{
    25, "El campo código o nombre de la lección no puede estar vacío", vbExclamation};
const ScreenMessage NoCodeToDelete{
    26, "Para poder borrar un registro \rdebe haber entrado un código de lección", vbCritical};
const ScreenMessage LessonHasExercises{
    27, "Para borrar una lección debe borrar antes los ejercicios asociados", vbCritical};
const ScreenMessage BuiltInLesson{
    28, "Esta opción no está permitida para aquellas \rlecciones originales del Pulsoria Pro",
    vbCritical};
const ScreenMessage NoCodeToEdit{
    29, "Para poder editar un registro \rdebe haber entrado un código de lección", vbCritical};
const ScreenMessage EmptyLesson{
    30, "No se puede presentar los ejercicios de una lección vacía", vbExclamation};

// The highest course whose lessons ValidarBorrar refuses to delete: a lesson of course 4 is
// refused, one of course 5 goes on to the exercise check.
constexpr int LastBuiltInCourse = 4;

} // namespace

Leccion::Leccion(QWidget* parent)
    : MaintenanceScreen(QStringLiteral("Leccion"), QStringLiteral("cmdSalir1"), parent)
{
    setWindowTitle(QStringLiteral("Mantenimiento de lecciones"));
    Label1->setText(QStringLiteral("LECCIONES"));
    cmbCursos = new CmbComboBD(this);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    // The label numbers do not follow the screen order: 1 is the course, 0 the code and 2 the
    // name. Traduccio sets its texts by the same numbers.
    QLabel* courseLabel = addLabel(1, QStringLiteral("C&urso:"));
    courseLabel->setBuddy(cmbCursos);
    Campos->addWidget(courseLabel, 0, 0);
    Campos->addWidget(cmbCursos, 0, 1);
    addField(1, addLabel(0, QString::fromUtf8("Có&digo:")), 1, 4, true);
    addField(2, addLabel(2, QString::fromUtf8("&Lección:")), 2);
    cmbCursos->setEnabled(true);

    cmdEjercicios = namedButton(QStringLiteral("cmdEjercicios"), QStringLiteral("Eje&rcicios"),
                                QString::fromUtf8("Presentar ejercicios de la lección"), this);
    addButton(cmdEjercicios);
    connect(cmdEjercicios, &QPushButton::clicked, this, &Leccion::openExercises);
    connect(txtFields[1], &TxtBoxDB::GotFocus, this, &Leccion::codeFieldEntered);
    connect(cmdImprimir, &QToolButton::clicked, this, &Leccion::printLessons);
    // Comes last because it writes to the labels and to cmdEjercicios, which must exist by then.
    Traduccio();
}

void Leccion::Traduccio()
{
    MaintenanceScreen::Traduccio();
    // Language 0 keeps the Spanish texts given in the constructor, and so does a missing oIdioma.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmLecciones();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->Titulo());
    lblLabels[1]->setText(texts->Curso());
    lblLabels[0]->setText(texts->Codigo());
    lblLabels[2]->setText(texts->Leccion());
    cmdEjercicios->setText(texts->BotonEjercicios());
}

void Leccion::Activar()
{
    // Table and column names are the program's own.
    m_cursos = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS ORDER BY CURSO"));
    // The list shows NOMBRE but is keyed by CURSO, so Clau() gives the course number that the rest
    // of the screen works with.
    cmbCursos->setField(QStringLiteral("NOMBRE"));
    cmbCursos->setKey_1(QStringLiteral("CURSO"));
    cmbCursos->setRecordset(m_cursos);
    bindRecordset(oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM LECCIONES ORDER BY CURSO,CODIGO")));
    if (Curso != 0)
        startOnCourse();
    exec();
}

// The preset course's first lesson, everything locked; a course without lessons shows empty
// fields.
void Leccion::startOnCourse()
{
    // Selected before the lessons are searched, so a course without lessons still shows in the
    // list.
    cmbCursos->Find({{QStringLiteral("CURSO"), Curso}});
    Recordset rs = records();
    // The count is tested first, so no search is made in an empty table. Rows are ordered by CURSO
    // and CODIGO, which makes the course's first match its lowest code.
    if (rs.RecordCount() > 0 && rs.FindFirst({{QStringLiteral("CURSO"), Curso}})) {
        txtFields[1]->setText(rowText(QStringLiteral("CODIGO"), true));
        txtFields[2]->setText(rowText(QStringLiteral("NOMBRE")));
    } else {
        txtFields[1]->setText(QString());
        txtFields[2]->setText(QString());
    }
    cmbCursos->setEnabled(false);
    txtFields[1]->setEnabled(false);
    txtFields[2]->setEnabled(false);
}

void Leccion::Mostrar()
{
    // With no row to show, the controls keep what they hold.
    if (!hasCurrentRow())
        return;
    // The course is selected from the row's own key. All three controls are then locked, so a
    // displayed lesson can be changed only after Editar or Nuevo unlocks something.
    cmbCursos->Find({{QStringLiteral("CURSO"), records().Fields(QStringLiteral("CURSO")).Value()}});
    cmbCursos->setEnabled(false);
    txtFields[1]->setText(rowText(QStringLiteral("CODIGO"), true));
    txtFields[1]->setEnabled(false);
    txtFields[2]->setText(rowText(QStringLiteral("NOMBRE")));
    txtFields[2]->setEnabled(false);
    BotonsBD->Reset();
}

void Leccion::Nuevo()
{
    cmbCursos->setEnabled(true);
    // Course 0 is the value codeFieldEntered reads as no course chosen, so the code cannot be
    // entered until the user picks one.
    cmbCursos->Find({{QStringLiteral("CURSO"), 0}});
    for (int i : {1, 2}) {
        txtFields[i]->setEnabled(true);
        txtFields[i]->setText(QString());
    }
    cmbCursos->setFocus();
}

void Leccion::ValidarEditar(bool* proceed)
{
    // A code of 0 counts as none. The Validar methods write only false, so the value the caller
    // put in *proceed stands when nothing is wrong.
    if (numberOf(1) != 0)
        return;
    *proceed = false;
    say(NoCodeToEdit);
    cmbCursos->setFocus();
}

void Leccion::Editar()
{
    // Only the name opens: course and code are the key and stay locked. Botonera stays disabled
    // until Actualizar enables it again.
    txtFields[2]->setEnabled(true);
    txtFields[2]->setFocus();
    Botonera->setEnabled(false);
}

void Leccion::ValidarActualizar(bool* proceed)
{
    if (txtFields[1]->Text().isEmpty() || txtFields[2]->Text().isEmpty()) {
        *proceed = false;
        say(EmptyCodeOrName);
        txtFields[2]->setFocus();
        return;
    }
    // Only a new lesson: an existing one keeps its number.
    const bool adding = txtFields[1]->Enabled() || BotonsBD->Registre_Nou;
    // When not adding, the limit is not tested, so an existing lesson 120 can still be renamed. A
    // new 99 passes; a new 100 is refused with its own message.
    if (adding && refuseLargeNumber(numberOf(1)))
        *proceed = false;
}

void Leccion::Actualizar()
{
    Recordset rs = records();
    // The key is written on a rename too, but its controls were locked with the row's values, so
    // it goes back unchanged.
    rs.Fields(QStringLiteral("CURSO")) = cmbCursos->Clau();
    rs.Fields(QStringLiteral("CODIGO")) = numberOf(1);
    rs.Fields(QStringLiteral("NOMBRE")) = txtFields[2]->Text();
    txtFields[1]->setEnabled(false);
    txtFields[2]->setEnabled(false);
    cmbCursos->setEnabled(false);
    Botonera->setEnabled(true);
}

void Leccion::ValidarBorrar(bool* proceed)
{
    // The checks go from missing code to built-in course to remaining exercises, and the first
    // that fails gives the only message.
    if (numberOf(1) == 0) {
        *proceed = false;
        say(NoCodeToDelete);
        cmbCursos->setFocus();
        return;
    }
    // Course and code for the checks below come from the current row, not from the controls. A
    // Null course converts to 0 and is refused as built-in.
    const QVariant course = records().Fields(QStringLiteral("CURSO")).Value();
    if (course.toInt() <= LastBuiltInCourse) {
        *proceed = false;
        say(BuiltInLesson);
        return;
    }
    // Table and column names are the program's own.
    if (count(QStringLiteral("Select count(*) as total from ejercicios where curso=? and leccion=?"),
              {course, records().Fields(QStringLiteral("CODIGO")).Value()})
        > 0) {
        *proceed = false;
        say(LessonHasExercises);
    }
}

Criteria Leccion::criteriaForKey(const QString& code) const
{
    // Both parts are needed, since the same code can occur in several courses. Text that is not a
    // number becomes 0.
    return {{QStringLiteral("CURSO"), cmbCursos->Clau()}, {QStringLiteral("CODIGO"), code.toInt()}};
}

bool Leccion::keyAllowed(int code)
{
    // When this returns false the user has already seen the reason, because refuseLargeNumber
    // shows it.
    return !refuseLargeNumber(code);
}

void Leccion::lockKeyForNewEntry()
{
    // The name stays open for typing. With the code field locked here, its Enabled() no longer
    // reveals a new lesson, which is why ValidarActualizar also looks at Registre_Nou.
    cmbCursos->setEnabled(false);
    txtFields[1]->setEnabled(false);
}

// Returns true when the number is refused, after showing the message; a number that fits returns
// false silently.
bool Leccion::refuseLargeNumber(int code)
{
    if (LetterIndexLimit::fits(code))
        return false;
    const int language = oIdioma ? oIdioma->Idioma() : 0;
    MsgBox(LetterIndexLimit::refusal(LetterIndexLimit::What::Lesson, language), vbExclamation,
           windowTitle());
    return true;
}

// A lesson code belongs to a course: it is typed once one is chosen.
void Leccion::codeFieldEntered()
{
    if (cmbCursos->Clau() == 0)
        cmbCursos->setFocus();
}

// The listing opens on the selected course (the first course when none is).
void Leccion::printLessons()
{
    LisLecciones listing(this);
    listing.setCurso(cmbCursos->Clau());
    listing.Activar();
}

// A name with no code opens the exercises with no lesson preset.
void Leccion::openExercises()
{
    if (txtFields[2]->IsEmpty()) {
        say(EmptyLesson);
        return;
    }
    EJERCICI exercises(this);
    // Course and code are taken from the controls, not from the row, so the exercises open on what
    // is displayed.
    exercises.Curso = cmbCursos->Clau();
    exercises.Leccion = numberOf(1);
    exercises.Activar();
}
