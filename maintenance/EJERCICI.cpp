/*
 * Browses, adds, edits and deletes rows of EJERCICIOS in one modal screen. Activar opens the
 * recordsets and blocks in exec(); from then on the overrides of the base screen do the work.
 * Mostrar fills and locks the controls, Nuevo and Editar unlock them, the Validar methods can veto
 * a step, and Actualizar writes the controls into the current row and locks them again. Which
 * fields are enabled is shared state: ValidarActualizar reads it to tell a new exercise from an
 * edited one. Printing works from a one-row recordset made of what the controls show, not from the
 * table.
 */
#include "maintenance/EJERCICI.h"

#include "maintenance/ExerciseRules.h"
#include "maintenance/LetterIndexLimit.h"
#include "reports/ImpInforme.h"
#include "reports/Report.h"
#include "reports/clsWord.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmbComboBD.h"
#include "widgets/TxtBoxDB.h"
#include "core/LetterIndex.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/RecordsetHelpers.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

const ScreenMessage NoNumberToDelete{
    31, "Para poder borrar un registro \rdebe haber entrado un código de ejercicio", vbCritical};
const ScreenMessage BuiltInExercise{
    32, "Esta opción no está permitida para aquellos \rejercicios originales del Pulsoria Pro",
    vbCritical};
const ScreenMessage NoNumberToEdit{
    33, "Para poder editar un registro \rdebe haber entrado un código de ejercicio", vbCritical};

// Indexed like lblLabels, and in the same order as the translated captions in Traduccio. The
// ampersand marks the shortcut letter, which moves the focus to the label's buddy.
const char* const labelCaptions[7] = {"&Curso:",      "&Lección:", "&Ejercicio:", "&Comentario:",
                                      "&Tiempo:",     "&Velocidad:", "&Texto:"};

// ValidarBorrar refuses courses up to and including this one: 4 is refused, 5 can be deleted.
constexpr int LastBuiltInCourse = 4;
const QColor ReadOnlyBackground(255, 255, 185);

// The literals hold accented letters as UTF-8 bytes, so they need decoding before they reach a
// widget.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

EJERCICI::EJERCICI(QWidget* parent)
    : MaintenanceScreen(QStringLiteral("EJERCICI"), QStringLiteral("cmdSalir1"), parent)
{
    setWindowTitle(QStringLiteral("Mantenimiento de ejercicios"));
    Label1->setText(QStringLiteral("EJERCICIOS"));
    // The labels come first because the grid, the buddies and the fields below all refer to them
    // by index.
    for (int i = 0; i <= 6; ++i)
        addLabel(i, utf8(labelCaptions[i]));
    cmbCursos = new CmbComboBD(this);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    cmbLecciones = new CmbComboBD(this);
    cmbLecciones->setObjectName(QStringLiteral("cmbLecciones"));
    lblLabels[0]->setBuddy(cmbCursos);
    lblLabels[1]->setBuddy(cmbLecciones);
    Campos->addWidget(lblLabels[0], 0, 0);
    Campos->addWidget(cmbCursos, 0, 1);
    Campos->addWidget(lblLabels[1], 1, 0);
    Campos->addWidget(cmbLecciones, 1, 1);
    addField(1, lblLabels[2], 2, 4, true);
    // Field i takes label i + 1 and grid row i + 1: field 2 is the comment on row 3, field 4 the
    // speed on row 5. Row 6 is left for the model text.
    for (int i = 2; i <= 4; ++i)
        addField(i, lblLabels[i + 1], i + 1);
    txtMemo = new QPlainTextEdit(this);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    QFont memoFont(QStringLiteral("Arial"));
    memoFont.setPointSizeF(9.75);
    txtMemo->setFont(memoFont);
    // Without this, Tab would put a tab character into the model text instead of moving to the
    // next control.
    txtMemo->setTabChangesFocus(true);
    lblLabels[6]->setBuddy(txtMemo);
    Campos->addWidget(lblLabels[6], 6, 0, Qt::AlignTop);
    Campos->addWidget(txtMemo, 6, 1);
    // Spare height goes to the model text; the one-line rows above keep theirs.
    Campos->setRowStretch(6, 1);
    cmbCursos->setEnabled(true);
    cmbLecciones->setEnabled(true);
    setMemoWritable(true);

    connect(cmbCursos, &CmbComboBD::RefrescarDades, this, &EJERCICI::courseSelected);
    for (int i = 1; i <= 4; ++i)
        connect(txtFields[i], &TxtBoxDB::GotFocus, this, &EJERCICI::fieldEntered);
    // The memo is a plain Qt widget without a focus signal, so its FocusIn is caught in
    // eventFilter instead.
    txtMemo->installEventFilter(this);
    // A direct connection runs the slot inside the signal's emission: deleteLetterIndex has
    // finished before the emitting code goes on. It takes its key from the current row, so it has
    // to run while that row is still there.
    connect(BotonsBD, &::BotonsBD::DeletingRow, this, &EJERCICI::deleteLetterIndex,
            Qt::DirectConnection);
    connect(cmdImprimir, &QToolButton::clicked, this, &EJERCICI::print);
    Traduccio();
}

void EJERCICI::Traduccio()
{
    MaintenanceScreen::Traduccio();
    // Language 0, or no language object, leaves the captions alone; the constructor has already
    // set the Spanish ones.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const auto* texts = oIdioma->frmEjercicios();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->Titulo());
    const QString captions[7] = {texts->Curso(),      texts->Leccion(), texts->Ejercicio(),
                                 texts->Comentario(), texts->Tiempo(),  texts->Velocidad(),
                                 texts->Texto()};
    for (int i = 0; i <= 6; ++i)
        lblLabels[i]->setText(captions[i]);
}

void EJERCICI::Activar()
{
    // Table and column names are the program's own.
    m_cursos = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS ORDER BY CURSO"));
    // Lessons of every course at first; courseSelected later replaces them with those of a single
    // course.
    m_lecciones = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM LECCIONES ORDER BY CURSO,CODIGO"));
    cmbCursos->setKey_1(QStringLiteral("CURSO"));
    cmbCursos->setField(QStringLiteral("NOMBRE"));
    cmbCursos->setRecordset(m_cursos);
    cmbLecciones->setKey_1(QStringLiteral("CURSO"));
    // Two keys, because a lesson's code is looked up together with its course.
    cmbLecciones->setKey_2(QStringLiteral("CODIGO"));
    cmbLecciones->setField(QStringLiteral("NOMBRE"));
    cmbLecciones->setRecordset(m_lecciones);
    bindRecordset(oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM EJERCICIOS ORDER BY CURSO,LECCION,EJERCICIO")));
    // Comes after the binding, because it searches the exercises and replaces what the screen
    // shows.
    if (Leccion != 0)
        startOnLesson();
    exec();
}

// The lesson's lowest exercise, everything locked; a lesson without exercises shows empty fields.
void EJERCICI::startOnLesson()
{
    // The course goes before the lesson: courseSelected reloads the lesson list, which would drop
    // a lesson chosen earlier.
    cmbCursos->Find({{QStringLiteral("CURSO"), Curso}});
    cmbLecciones->Find({{QStringLiteral("CURSO"), Curso}, {QStringLiteral("CODIGO"), Leccion}});
    Recordset rs = records();
    // The recordset is sorted by course, lesson and number, so the first match is the lesson's
    // lowest exercise. The count is tested first, so an empty table is not searched.
    if (rs.RecordCount() > 0
        && rs.FindFirst({{QStringLiteral("CURSO"), Curso}, {QStringLiteral("LECCION"), Leccion}})) {
        showRow();
    } else {
        for (int i = 1; i <= 4; ++i)
            txtFields[i]->setText(QString());
        txtMemo->setPlainText(QString());
    }
    cmbCursos->setEnabled(false);
    cmbLecciones->setEnabled(false);
    setEntryFieldsEnabled(false, 1);
    setMemoWritable(false);
}

// A new course in the list: its lessons in the lesson list (none for no course).
void EJERCICI::courseSelected(int course)
{
    // Emptied before the test, so that course 0 does not leave the previous course's lessons on
    // offer.
    cmbLecciones->setRecordset(Recordset());
    if (course == 0)
        return;
    // Table and column names are the program's own.
    m_lecciones = oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {course});
    cmbLecciones->setKey_1(QStringLiteral("CURSO"));
    cmbLecciones->setKey_2(QStringLiteral("CODIGO"));
    cmbLecciones->setField(QStringLiteral("NOMBRE"));
    cmbLecciones->setRecordset(m_lecciones);
}

// Fills the four fields and the model text only. The two lists and the locking are left to the
// callers, Mostrar and startOnLesson.
void EJERCICI::showRow()
{
    txtFields[1]->setText(rowText(QStringLiteral("EJERCICIO"), true));
    txtFields[2]->setText(rowText(QStringLiteral("COMENTARIO")));
    txtFields[3]->setText(rowText(QStringLiteral("TIEMPO")));
    txtFields[4]->setText(rowText(QStringLiteral("VELOCIDAD")));
    txtMemo->setPlainText(rowText(QStringLiteral("TEXTO")));
}

// The edit bar is left as it is: a move during a new entry keeps the new-entry buttons.
void EJERCICI::Mostrar()
{
    // Without a current row the screen keeps what it showed, locks included.
    if (!hasCurrentRow())
        return;
    const QVariant course = records().Fields(QStringLiteral("CURSO")).Value();
    cmbCursos->Find({{QStringLiteral("CURSO"), course}});
    cmbCursos->setEnabled(false);
    // Looked up after the course, for the same reason as in startOnLesson, and by both keys.
    cmbLecciones->Find({{QStringLiteral("CURSO"), course},
                        {QStringLiteral("CODIGO"), records().Fields(QStringLiteral("LECCION")).Value()}});
    cmbLecciones->setEnabled(false);
    showRow();
    setEntryFieldsEnabled(false, 1);
    setMemoWritable(false);
}

// The memo is made read-only rather than disabled, so a long text can still be scrolled and
// selected while it is locked. The background colour shows which state it is in.
void EJERCICI::setMemoWritable(bool writable)
{
    txtMemo->setReadOnly(!writable);
    QPalette palette = txtMemo->palette();
    palette.setColor(QPalette::Base, writable ? QColor(Qt::white) : ReadOnlyBackground);
    txtMemo->setPalette(palette);
}

// `first` decides whether the exercise number is included: 1 covers all four fields, 2 leaves the
// number as it is and starts at the comment.
void EJERCICI::setEntryFieldsEnabled(bool enabled, int first)
{
    for (int i = first; i <= 4; ++i)
        txtFields[i]->setEnabled(enabled);
}

// Time and speed keep what they showed: a new exercise usually shares them.
void EJERCICI::Nuevo()
{
    cmbCursos->setEnabled(true);
    // 0 is the value that courseSelected and ExerciseRules::check both take as no course.
    cmbCursos->Find({{QStringLiteral("CURSO"), 0}});
    cmbLecciones->setEnabled(true);
    setEntryFieldsEnabled(true, 1);
    txtFields[1]->setText(QString());
    txtFields[2]->setText(QString());
    txtMemo->setPlainText(QString());
    setMemoWritable(true);
    cmbCursos->setFocus();
}

// `proceed` is written only to refuse; otherwise it keeps the caller's value. The other two
// Validar methods follow the same rule.
void EJERCICI::ValidarEditar(bool* proceed)
{
    if (numberOf(1) != 0)
        return;
    *proceed = false;
    say(NoNumberToEdit);
    cmbCursos->setFocus();
}

void EJERCICI::Editar()
{
    // Starts at field 2: the number stays locked, as do the lists, because course, lesson and
    // number together identify the row and its letter index.
    setEntryFieldsEnabled(true, 2);
    setMemoWritable(true);
    txtFields[2]->setFocus();
    // Actualizar switches it on again once the values are in the row.
    Botonera->setEnabled(false);
}

void EJERCICI::ValidarActualizar(bool* proceed)
{
    ExerciseRules::Entry entry;
    entry.course = cmbCursos->Clau();
    entry.lesson = cmbLecciones->Clau();
    entry.number = numberOf(1);
    // Nuevo enables the number field and Editar does not, so an enabled field means a new
    // exercise. lockKeyForNewEntry disables it while the entry is still new, and then Registre_Nou
    // gives the answer.
    entry.adding = txtFields[1]->Enabled() || BotonsBD->Registre_Nou;
    entry.text = txtMemo->toPlainText();
    entry.time = txtFields[3]->Text();
    entry.speed = txtFields[4]->Text();
    const ExerciseRules::Refusal refusal = ExerciseRules::check(entry);
    if (refusal == ExerciseRules::Refusal::None)
        return;
    *proceed = false;
    refuse(static_cast<int>(refusal));
}

// Takes the refusal as an int because the header does not include ExerciseRules.h; callers cast to
// int and it is cast back here. Without a language object the text is Spanish.
void EJERCICI::refuse(int refusal)
{
    const int language = oIdioma ? oIdioma->Idioma() : 0;
    MsgBox(ExerciseRules::refusalText(static_cast<ExerciseRules::Refusal>(refusal), language),
           vbExclamation, windowTitle());
}

// Inside the edit bar's save: the row and its letter index are stored or refused together.
void EJERCICI::Actualizar()
{
    // Cleaned once and used for both the row and the index, so the two describe the same text.
    const QString text = ExerciseRules::cleanModelText(txtMemo->toPlainText());
    const int course = cmbCursos->Clau();
    const int lesson = cmbLecciones->Clau();
    const int number = numberOf(1);
    Recordset rs = records();
    rs.Fields(QStringLiteral("CURSO")) = course;
    rs.Fields(QStringLiteral("LECCION")) = lesson;
    rs.Fields(QStringLiteral("EJERCICIO")) = number;
    const QString comment = txtFields[2]->Text();
    // An empty or all-blank comment is stored as a single blank. Any other comment is stored as
    // typed, leading blanks included.
    rs.Fields(QStringLiteral("COMENTARIO")) = comment.trimmed().isEmpty() ? QStringLiteral(" ") : comment;
    rs.Fields(QStringLiteral("TIEMPO")) = txtFields[3]->Text();
    rs.Fields(QStringLiteral("VELOCIDAD")) = ExerciseRules::storedSpeed(txtFields[4]->Text());
    rs.Fields(QStringLiteral("TEXTO")) = text;
    // Trimmed again because removing the final line feeds can leave a blank at the end: a stored
    // "abc " is indexed as "abc".
    Indexar_Lletres(*oCliente, course, lesson, number, ExerciseRules::trimBlanks(text));
    setEntryFieldsEnabled(false, 1);
    cmbCursos->setEnabled(false);
    cmbLecciones->setEnabled(false);
    setMemoWritable(false);
    Botonera->setEnabled(true);
}

// The number is tested first, so the emptied screen of a lesson without exercises is refused
// before the current row, which is not what the screen shows, is looked at.
void EJERCICI::ValidarBorrar(bool* proceed)
{
    if (numberOf(1) == 0) {
        *proceed = false;
        say(NoNumberToDelete);
        cmbCursos->setFocus();
        return;
    }
    // Read from the stored row rather than from the course list, since that row is the one to be
    // deleted.
    const int course = records().Fields(QStringLiteral("CURSO")).toInt();
    if (course <= LastBuiltInCourse) {
        *proceed = false;
        say(BuiltInExercise);
        return;
    }
}

// Inside the edit bar's delete: the exercise's letter index goes with it.
void EJERCICI::deleteLetterIndex()
{
    const int key = letterIndexKey(records().Fields(QStringLiteral("CURSO")).toInt(),
                                   records().Fields(QStringLiteral("LECCION")).toInt(),
                                   records().Fields(QStringLiteral("EJERCICIO")).toInt());
    // Table and column names are the program's own.
    oCliente->Execute(QStringLiteral("DELETE FROM indletras WHERE curlecejer=?"), {key});
}

// Course and lesson come from the lists and only the number from `code`, because the same number
// can occur in other lessons. Text that is not a whole number becomes 0.
Criteria EJERCICI::criteriaForKey(const QString& code) const
{
    return {{QStringLiteral("CURSO"), cmbCursos->Clau()},
            {QStringLiteral("LECCION"), cmbLecciones->Clau()},
            {QStringLiteral("EJERCICIO"), code.toInt()}};
}

// Refuses a number beyond the index's limit with the same message that saving would give, so the
// teacher learns of it before typing the text.
bool EJERCICI::keyAllowed(int number)
{
    if (LetterIndexLimit::fits(number))
        return true;
    refuse(static_cast<int>(ExerciseRules::Refusal::NumberTooLarge));
    return false;
}

// Fixes the key of a new entry. From here on the number field no longer shows that the entry is
// new; see `adding` in ValidarActualizar.
void EJERCICI::lockKeyForNewEntry()
{
    cmbCursos->setEnabled(false);
    cmbLecciones->setEnabled(false);
    txtFields[1]->setEnabled(false);
}

// An exercise belongs to a lesson, and its text to a number: they are chosen first.
void EJERCICI::fieldEntered()
{
    if (cmbLecciones->Clau() == 0)
        cmbLecciones->setFocus();
}

bool EJERCICI::eventFilter(QObject* watched, QEvent* event)
{
    // Moving the focus to the number field raises its GotFocus, and fieldEntered may then send it
    // on to the lesson list. The event still goes to the base class, so the memo's own focus
    // handling is not cut short.
    if (watched == txtMemo && event->type() == QEvent::FocusIn && txtFields[1]->Text().isEmpty())
        txtFields[1]->setFocus();
    return MaintenanceScreen::eventFilter(watched, event);
}

Recordset EJERCICI::printRecord() const
{
    Recordset rs;
    // Three parallel lists of names, types and sizes: the fourth entries make COMENTARIO a text of
    // 100. Every column is text, so time and speed print exactly as typed.
    Crear_Recordset(rs,
                    {QStringLiteral("CURSO"), QStringLiteral("LECCION"), QStringLiteral("EJERCICIO"),
                     QStringLiteral("COMENTARIO"), QStringLiteral("TIEMPO"),
                     QStringLiteral("VELOCIDAD"), QStringLiteral("TEXTO")},
                    {adBSTR, adBSTR, adBSTR, adBSTR, adBSTR, adBSTR, adBSTR},
                    {50, 50, 10, 100, 10, 10, 1000});
    rs.AddNew();
    rs.Fields(QStringLiteral("CURSO")) = cmbCursos->Text().toUpper();
    rs.Fields(QStringLiteral("LECCION")) = cmbLecciones->Text().toUpper();
    rs.Fields(QStringLiteral("EJERCICIO")) = txtFields.at(1)->Text();
    rs.Fields(QStringLiteral("COMENTARIO")) = txtFields.at(2)->Text();
    rs.Fields(QStringLiteral("TIEMPO")) = txtFields.at(3)->Text();
    rs.Fields(QStringLiteral("VELOCIDAD")) = txtFields.at(4)->Text();
    rs.Fields(QStringLiteral("TEXTO")) = ExerciseRules::trimBlanks(txtMemo->toPlainText());
    rs.Update();
    // Leaves the cursor on the single row, ready for whoever reads the recordset.
    rs.MoveFirst();
    return rs;
}

void EJERCICI::print()
{
    Recordset record = printRecord();
    ImpInforme dialog(this);
    // The dialog reaches this screen's report methods through this pointer, so it is set before
    // exec().
    dialog.oFormulari = this;
    dialog.setCursorTemp(record);
    dialog.setWindowTitle(dialog.windowTitle() + QLatin1Char(' ') + windowTitle());
    dialog.exec();
    // Closed only after the modal dialog has returned.
    record.Close();
}

QString EJERCICI::reportCaption() const
{
    return windowTitle();
}

std::shared_ptr<Report> EJERCICI::Construir_report()
{
    // Registers the compiled-in layouts explicitly; resources linked from a static library are
    // otherwise not sure to be registered. Must precede the load.
    Q_INIT_RESOURCE(maintenance_layouts);
    QString error;
    std::unique_ptr<Report> loaded = Report::load(QStringLiteral("rptEjer"), &error);
    // A layout that cannot be loaded ends in an exception carrying the loader's message, so
    // callers have to expect one.
    if (!loaded)
        throw std::runtime_error(error.toStdString());
    m_report = std::move(loaded);
    QString centre;
    try {
        centre = Nom_Centre().toString();
    } catch (const std::exception&) {
        // A database without its settings row prints no centre name.
    }
    m_report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtAcademia"), centre);
    m_report->setControlCaption(QStringLiteral("Pie"), QStringLiteral("txtFecha"),
                                QDate::currentDate().toString(QStringLiteral("dd/MM/yy")));
    return m_report;
}

// Previews the report that Construir_report last left in m_report.
void EJERCICI::Vista_Preliminar(ImpInforme& oImpInforme)
{
    previewReport(m_report, oImpInforme, this);
}

// Labels in Spanish in every language; the title is the screen's caption.
void EJERCICI::Report_To_Word(clsWord& oToWord, Recordset& rstTemp)
{
    oToWord.Titol(windowTitle().toUpper());
    oToWord.Nova_Linea();
    // Label and column, in printing order. The labels contain accented letters and are decoded as
    // UTF-8; the column names are plain ASCII. A column added to printRecord needs its own entry
    // here to reach the document.
    const std::pair<const char*, const char*> lines[] = {
        {"CURSO: ", "Curso"},           {"LECCIÓN: ", "Leccion"}, {"EJERCICIO: ", "Ejercicio"},
        {"COMENTARIO: ", "Comentario"}, {"TIEMPO: ", "Tiempo"},   {"VELOCIDAD: ", "Velocidad"},
    };
    for (const auto& [label, field] : lines) {
        oToWord.Escriure(QString::fromUtf8(label) + rstTemp.Fields(QString::fromLatin1(field)).toString());
        oToWord.Nova_Linea();
    }
    oToWord.Nova_Linea();
    oToWord.Escriure(QStringLiteral("TEXTO: "));
    oToWord.Nova_Linea();
    oToWord.Escriure(rstTemp.Fields(QStringLiteral("Texto")).toString());
}
