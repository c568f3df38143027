#include "administration/Alumnos.h"
#include "core/DatabaseErrorMessage.h"

#include "administration/LimitForm.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "db/NameCollation.h"
#include "db/Cliente.h"
#include "widgets/CmbComboBD.h"
#include "widgets/CmdSalir.h"
#include "core/ProgramState.h"
#include "widgets/ScreenHelpers.h"
#include "db/Transaction.h"
#include "widgets/TxtBoxDB.h"
#include "widgets/FieldLengths.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using StudentRecord::StudentFields;

namespace {

// The labels, by element: 0 and 6 belong to the code and the registration date, which are
// never shown.
const char* const labelCaptions[11] = {
    "C&odigo:", "N&ombre:", "D&irección:", "C.Postal:", "Pob&lación:", "&Teléfono:",
    "Fecha Alta:", "Curso:", "Lección:", "Ejercicio:", "Clave:",
};

const char* const NoteText =
    "En caso que los valores de coeficiente de error y de penalización de la ficha del alumno "
    "tengan un valor 0 el sistema interpretará los valores por defecto que estén definidos en "
    "la configuración del centro.";

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

TxtBoxDB* makeField(QWidget* parent, const QString& name)
{
    auto* field = new TxtBoxDB(parent);
    field->setObjectName(name);
    return field;
}

} // namespace

Alumnos::Alumnos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Alumnos"));
    setWindowTitle(QStringLiteral("Mantenimiento de alumnos"));
    buildControls();
    connectEvents();
    // Loading: the automatic access entries, the captions of the language.
    for (const char* entry : StudentRecord::AutomaticAccessEntries)
        cmbAcceso->addItem(utf8(entry));
    cmbAcceso->setCurrentIndex(0);
    Traduccio();
}

Alumnos::~Alumnos() = default;

void Alumnos::buildControls()
{
    lbTitulo = new QLabel(QStringLiteral("ALUMNOS"), this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont titleFont = lbTitulo->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lbTitulo->setFont(titleFont);

    // Made in the order the record shows them, which Tab follows: the lists once came after all
    // the fields, and after Teléfono the password typed four Tabs on landed in the lesson list.
    const auto combo = [this](const char* name) {
        auto* list = new CmbComboBD(this);
        list->setObjectName(QString::fromLatin1(name));
        return list;
    };
    for (int i = 1; i <= 6; ++i)
        txtFields[i] = makeField(this, QStringLiteral("txtFields_%1").arg(i));
    cmbCursos = combo("cmbCursos");
    cmbLeccion = combo("cmbLeccion");
    for (int i = 7; i <= 9; ++i)
        txtFields[i] = makeField(this, QStringLiteral("txtFields_%1").arg(i));
    cmbClases = combo("cmbClases");
    for (int i = 0; i <= 10; ++i) {
        lblLabels[i] = new QLabel(utf8(labelCaptions[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
    }
    txtFields[8]->setNumeros(true);
    // Name, address, postal code, town, telephone and password.
    for (int i : {2, 3, 4, 5, 6, 9})
        txtFields[i]->setMaxLength(FieldLengths::ShortText);
    txtFields[9]->Text1->setEchoMode(QLineEdit::Password);

    lbClase = new QLabel(QStringLiteral("Clase:"), this);
    lbClase->setObjectName(QStringLiteral("lbClase"));

    auto* data = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel* label, QWidget* field) {
        data->addWidget(label, row, 0);
        data->addWidget(field, row, 1);
        ++row;
    };
    addRow(lblLabels[1], txtFields[2]);
    addRow(lblLabels[2], txtFields[3]);
    addRow(lblLabels[3], txtFields[4]);
    addRow(lblLabels[4], txtFields[5]);
    addRow(lblLabels[5], txtFields[6]);
    addRow(lblLabels[7], cmbCursos);
    addRow(lblLabels[8], cmbLeccion);
    addRow(lblLabels[9], txtFields[8]);
    addRow(lblLabels[10], txtFields[9]);
    addRow(lbClase, cmbClases);
    // The access keys of the captions ("N&ombre:") lead to their fields.
    const std::pair<int, int> buddies[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {9, 8}, {10, 9}};
    for (const auto& [labelElement, fieldElement] : buddies)
        lblLabels[labelElement]->setBuddy(txtFields[fieldElement]->Text1);
    // The code and the registration date travel with the record but are never shown.
    addRow(lblLabels[0], txtFields[1]);
    addRow(lblLabels[6], txtFields[7]);
    for (QWidget* hidden : std::initializer_list<QWidget*>{lblLabels[0], txtFields[1], lblLabels[6], txtFields[7]})
        hidden->setVisible(false);

    picFoto = new QLabel(this);
    picFoto->setObjectName(QStringLiteral("picFoto"));
    picFoto->setFixedSize(120, 150);
    picFoto->setFrameShape(QFrame::Box);
    picFoto->setAlignment(Qt::AlignCenter);
    cmdFoto = namedButton(QStringLiteral("cmdFoto"), QStringLiteral("&Foto"), this);
    auto* photo = new QVBoxLayout;
    photo->addWidget(picFoto);
    photo->addWidget(cmdFoto);
    photo->addStretch();

    auto* access = new QGroupBox(utf8("Restringir acceso a:"), this);
    access->setObjectName(QStringLiteral("fraAcceso"));
    auto* accessGrid = new QGridLayout(access);
    for (int i = 1; i <= 9; ++i) {
        chAcceso[i] = new QCheckBox(utf8(StudentRecord::AccessCaptions[i - 1]), access);
        chAcceso[i]->setObjectName(QStringLiteral("chAcceso_%1").arg(i));
        accessGrid->addWidget(chAcceso[i], (i - 1) % 5, (i - 1) / 5);
    }

    // Made column by column, so that Tab and Enter go down the four coefficients and then down
    // the four penalties: across the rows, the value typed for the next penalty landed in the
    // next coefficient, and the penalties saved as 00,00.
    auto* limits = new QGridLayout;
    for (int i = 1; i <= 4; ++i) {
        txtCoeficiente[i] = makeField(this, QStringLiteral("txtCoeficiente_%1").arg(i));
        limits->addWidget(new QLabel(utf8(StudentRecord::CoefficientLabels[i - 1]), this), i - 1, 0);
        limits->addWidget(txtCoeficiente[i], i - 1, 1);
    }
    for (int i = 1; i <= 4; ++i) {
        txtPenaliza[i] = makeField(this, QStringLiteral("txtPenaliza_%1").arg(i));
        limits->addWidget(new QLabel(utf8(StudentRecord::PenaltyLabels[i - 1]), this), i - 1, 2);
        limits->addWidget(txtPenaliza[i], i - 1, 3);
    }
    cmbAcceso = new QComboBox(this);
    cmbAcceso->setObjectName(QStringLiteral("cmbAcceso"));
    limits->addWidget(new QLabel(utf8("Control automático de accesos a cursos:"), this), 4, 0, 1, 2);
    limits->addWidget(cmbAcceso, 4, 2, 1, 2);
    auto* note = new QLabel(utf8(NoteText), this);
    note->setObjectName(QStringLiteral("lbNota"));
    note->setWordWrap(true);
    limits->addWidget(note, 5, 0, 1, 4);

    Botonera = new ::Botonera(this);
    Botonera->setObjectName(QStringLiteral("Botonera"));
    BotonsBD = new ::BotonsBD(this);
    BotonsBD->setObjectName(QStringLiteral("BotonsBD"));
    cmdSalir1 = new CmdSalir(this);
    cmdSalir1->setObjectName(QStringLiteral("cmdSalir1"));
    Dialeg = new QFileDialog(this);
    Dialeg->setObjectName(QStringLiteral("Dialeg"));

    auto* top = new QHBoxLayout;
    top->addLayout(data, 1);
    top->addLayout(photo);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Botonera);
    bottom->addStretch();
    bottom->addWidget(BotonsBD);
    bottom->addWidget(cmdSalir1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitulo);
    layout->addLayout(top);
    layout->addWidget(access);
    layout->addLayout(limits);
    layout->addLayout(bottom);
}

void Alumnos::connectEvents()
{
    connect(Botonera, &::Botonera::ClickGeneral, this, &Alumnos::showRecord);
    connect(BotonsBD, &::BotonsBD::ClickCmdNuevo, this, &Alumnos::newRecordDefaults);
    connect(BotonsBD, &::BotonsBD::ClickCmdEditar, this, &Alumnos::unlockForEditing);
    connect(BotonsBD, &::BotonsBD::ValidateCmdEditar, this,
            [this](bool* proceed) {
                // "Cancelar" pressed on a new record reaches the bar as an edit request; an
                // update would then write the new entries over the student shown. It cancels
                // the new record instead (a second press of the button, now a cancel).
                if (!m_adding)
                    return;
                *proceed = false;
                m_adding = false;
                BotonsBD->setEstat(::BotonsBD::Editar);
            },
            Qt::DirectConnection);
    connect(BotonsBD, &::BotonsBD::ValidateCmdActualizar, this, &Alumnos::validateSave,
            Qt::DirectConnection);
    connect(BotonsBD, &::BotonsBD::ClickCmdActualizar, this, &Alumnos::save);
    // Connected after the bar's own handler, so it runs once the update is complete.
    connect(BotonsBD->cmdBotons[::BotonsBD::Actualizar], &QPushButton::clicked, this,
            &Alumnos::afterSave);
    connect(BotonsBD, &::BotonsBD::ValidateCmdCancelar, this, &Alumnos::cancelCheck,
            Qt::DirectConnection);
    connect(BotonsBD, &::BotonsBD::ClickCmdCancelar, this, &Alumnos::lock);
    connect(BotonsBD, &::BotonsBD::ValidateCmdBorrar, this,
            [this](bool* proceed) {
                // The screen deletes the student itself, with his other rows, in one
                // transaction; the bar only checked the permission.
                *proceed = false;
                deleteStudent();
            },
            Qt::DirectConnection);
    connect(cmbCursos, &CmbComboBD::RefrescarDades, this, &Alumnos::fillLessons);
    connect(txtFields[9], &TxtBoxDB::LostFocus, this, &Alumnos::checkPassword);
    for (int i = 1; i <= 4; ++i) {
        for (TxtBoxDB* field : {txtCoeficiente[i], txtPenaliza[i]}) {
            connect(field, &TxtBoxDB::GotFocus, field, [field] { field->Text1->selectAll(); });
            connect(field, &TxtBoxDB::KeyPress, field,
                    [](int* key) {
                        // The decimal separator is typed as the language writes it.
                        if (*key == '.' && LimitForm::DropsPoint())
                            *key = 0;
                    },
                    Qt::DirectConnection);
            connect(field, &TxtBoxDB::LostFocus, field, [field] {
                if (field->Enabled())
                    field->setText(LimitForm::Normalise(field->Text()));
            });
        }
    }
    connect(cmdFoto, &QPushButton::clicked, this, &Alumnos::choosePhoto);
    connect(cmdSalir1, &CmdSalir::AlSalir, this,
            [this](bool*) {
                if (NouAlumno)
                    CodiNouAlumno = -1;
            },
            Qt::DirectConnection);
}

bool Alumnos::rights() const
{
    return StudentRecord::TeacherRights(nAlumnoActual, lProfesor);
}

void Alumnos::Activar()
{
    CodiNouAlumno = -1;
    const bool student = nAlumnoActual >= 1;
    if (NouAlumno || student)
        Botonera->setEnabled(false);
    else
        Botonera->setEnabled(true);
    if (!NouAlumno && student)
        Activar_Control(cmbAcceso, false);

    m_alumnos = oCliente->ObrirRecordset(QStringLiteral("ALUMNOS"));
    m_cursos = oCliente->ObrirRecordset(QStringLiteral("SELECT CURSO,NOMBRE FROM CURSOS ORDER BY ")
                                        + NameCollation::orderBy(QStringLiteral("NOMBRE")));
    m_clases = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CLASES ORDER BY ")
                                        + NameCollation::orderBy(QStringLiteral("NOMBRE")));
    cmbCursos->setKey_1(QStringLiteral("CURSO"));
    cmbCursos->setField(QStringLiteral("NOMBRE"));
    cmbClases->setKey_1(QStringLiteral("CLASE"));
    cmbClases->setField(QStringLiteral("NOMBRE"));
    cmbCursos->setRecordset(m_cursos);
    m_hasClasses = m_clases.RecordCount() > 0;
    if (m_hasClasses) {
        cmbClases->setRecordset(m_clases);
    } else {
        lbClase->setVisible(false);
        cmbClases->setVisible(false);
    }

    BotonsBD->setRecordset(m_alumnos);
    Botonera->setRecordset(m_alumnos);
    BotonsBD->setBotonera(Botonera);

    setTextFieldsEnabled(false);
    setRightsEnabled(false);
    repaintLimits();
    setListsEnabled(false);
    cmdFoto->setEnabled(false);

    if (NouAlumno) {
        BotonsBD->setEstat(::BotonsBD::Nuevo);
    } else if (m_alumnos.RecordCount() == 0) {
        BotonsBD->setEstat(::BotonsBD::Nuevo);
        m_focusFlag = true;
    } else if (student) {
        BotonsBD->setModificar(true);
        Botonera->Find({{QStringLiteral("CODIGO"), nAlumnoActual}});
        lock();
    } else {
        m_alumnos.MoveFirst();
        showRecord();
        m_focusFlag = true;
    }
    exec();
}

void Alumnos::Traduccio()
{
    BotonsBD->setTraduccio(oIdioma);
    cmdSalir1->setTraduccio(oIdioma);
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmAlumnos())
        return;
    const CAlumnos* t = oIdioma->frmAlumnos();
    setWindowTitle(t->Caption());
    lbTitulo->setText(t->TituloAlumnos());
    lblLabels[1]->setText(t->Nombre());
    lblLabels[2]->setText(t->Direccion());
    lblLabels[3]->setText(t->CPostal());
    lblLabels[4]->setText(t->Poblacion());
    lblLabels[5]->setText(t->Telefono());
    lblLabels[7]->setText(t->Curso());
    lblLabels[8]->setText(t->Leccion());
    lblLabels[9]->setText(t->Ejercicio());
    lblLabels[10]->setText(t->Clave());
    lbClase->setText(t->Clase());
    cmdFoto->setText(t->BotonFoto());
}

void Alumnos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_focusFlag)
        txtFields[2]->Text1->setFocus();
}

void Alumnos::closeEvent(QCloseEvent* event)
{
    // Closed without saving: no student was created.
    if (NouAlumno && !m_saving)
        CodiNouAlumno = -1;
    QDialog::closeEvent(event);
}

// --- Fields ----------------------------------------------------------------------------

void Alumnos::putFields(const StudentFields& f)
{
    txtFields[1]->setText(f.codigo);
    txtFields[2]->setText(f.nombre);
    txtFields[3]->setText(f.direccion);
    txtFields[4]->setText(f.codpost);
    txtFields[5]->setText(f.poblacion);
    txtFields[6]->setText(f.telefono);
    txtFields[7]->setText(f.fechaAlta);
    txtFields[8]->setText(f.ejercicio);
    // A stored password is never shown; an empty box keeps it.
    txtFields[9]->setText(f.clave);
    for (int i = 1; i <= 9; ++i)
        chAcceso[i]->setChecked(f.acceso[i - 1]);
    for (int i = 1; i <= 4; ++i) {
        txtCoeficiente[i]->setText(f.coeficiente[i - 1]);
        txtPenaliza[i]->setText(f.penaliza[i - 1]);
    }
    cmbAcceso->setCurrentIndex(f.accAutomat);
    selectLists(f.curso, f.leccion, f.clase);
}

StudentFields Alumnos::takeFields() const
{
    StudentFields f;
    f.codigo = txtFields[1]->Text();
    f.nombre = txtFields[2]->Text();
    f.direccion = txtFields[3]->Text();
    f.codpost = txtFields[4]->Text();
    f.poblacion = txtFields[5]->Text();
    f.telefono = txtFields[6]->Text();
    f.fechaAlta = txtFields[7]->Text();
    f.ejercicio = txtFields[8]->Text();
    f.clave = txtFields[9]->Text();
    f.curso = cmbCursos->Clau();
    f.leccion = cmbLeccion->Clau();
    f.clase = m_hasClasses ? cmbClases->Clau() : 0;
    for (int i = 1; i <= 9; ++i)
        f.acceso[i - 1] = chAcceso[i]->isChecked();
    for (int i = 1; i <= 4; ++i) {
        f.coeficiente[i - 1] = LimitForm::Normalise(txtCoeficiente[i]->Text());
        f.penaliza[i - 1] = LimitForm::Normalise(txtPenaliza[i]->Text());
    }
    f.accAutomat = qMax(0, cmbAcceso->currentIndex());
    return f;
}

void Alumnos::selectLists(int curso, int leccion, int clase)
{
    // Choosing the course reloads the lessons (RefrescarDades), then the lesson is chosen.
    cmbCursos->Find({{QStringLiteral("CURSO"), curso}});
    if (cmbCursos->Clau() != curso)
        fillLessons(curso);
    cmbLeccion->Find({{QStringLiteral("CURSO"), curso}, {QStringLiteral("CODIGO"), leccion}});
    if (m_hasClasses)
        cmbClases->Find({{QStringLiteral("CLASE"), clase}});
}

void Alumnos::fillLessons(int curso)
{
    cmbLeccion->setRecordset(Recordset());
    m_lecciones = oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM LECCIONES WHERE CURSO=? ORDER BY ") + NameCollation::orderBy(QStringLiteral("NOMBRE")),
        {curso});
    cmbLeccion->setKey_1(QStringLiteral("CURSO"));
    cmbLeccion->setKey_2(QStringLiteral("CODIGO"));
    cmbLeccion->setField(QStringLiteral("NOMBRE"));
    cmbLeccion->setRecordset(m_lecciones);
}

void Alumnos::showPhoto(const QByteArray& bytes)
{
    QPixmap picture;
    if (!bytes.isEmpty() && picture.loadFromData(bytes))
        picFoto->setPixmap(picture.scaled(picFoto->size(), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    else
        picFoto->clear();
}

// --- States ----------------------------------------------------------------------------

void Alumnos::showRecord()
{
    if (m_alumnos.IsNothing() || m_alumnos.RecordCount() == 0) {
        BotonsBD->setEstat(::BotonsBD::Nuevo);
        return;
    }
    if (m_alumnos.Eof() || m_alumnos.Bof())
        m_alumnos.MoveLast();
    putFields(StudentRecord::Show(m_alumnos));
    m_photo = m_alumnos.Fields(QStringLiteral("foto")).Value().toByteArray();
    m_photoChanged = false;
    showPhoto(m_photo);
}

void Alumnos::newRecordDefaults()
{
    m_adding = true;
    const bool teacher = rights();
    setTextFieldsEnabled(true);
    putFields(StudentRecord::NewRecord(qMax(0, cmbAcceso->currentIndex())));
    setRightsEnabled(teacher);
    repaintLimits();
    setListsEnabled(true);
    cmdFoto->setEnabled(true);
    Activar_Control(cmbAcceso, teacher);
    // A new student starts without the photo of the record shown before.
    m_photo.clear();
    m_photoChanged = false;
    showPhoto(m_photo);
    if (m_focusFlag)
        txtFields[2]->Text1->setFocus();
}

void Alumnos::unlockForEditing()
{
    m_adding = BotonsBD->Registre_Nou;
    const bool teacher = rights();
    setTextFieldsEnabled(true, 2);
    txtFields[2]->Text1->setFocus();
    cmdFoto->setEnabled(true);
    setListsEnabled(teacher);
    txtFields[8]->setEnabled(teacher);
    setRightsEnabled(teacher);
    repaintLimits();
}

void Alumnos::lock()
{
    m_adding = false;
    setTextFieldsEnabled(false);
    setRightsEnabled(false);
    repaintLimits();
    setListsEnabled(false);
    showRecord();
}

void Alumnos::setTextFieldsEnabled(bool enabled, int first)
{
    for (int i = first; i <= 9; ++i)
        txtFields[i]->setEnabled(enabled);
}

void Alumnos::setRightsEnabled(bool enabled)
{
    for (int i = 1; i <= 4; ++i) {
        txtCoeficiente[i]->setEnabled(enabled);
        txtPenaliza[i]->setEnabled(enabled);
    }
    for (int i = 1; i <= 9; ++i)
        chAcceso[i]->setEnabled(enabled);
}

void Alumnos::setListsEnabled(bool enabled)
{
    cmbCursos->setEnabled(enabled);
    cmbLeccion->setEnabled(enabled);
    cmbClases->setEnabled(enabled);
}

// The limit fields show their state by colour (TxtBoxDB does it); the automatic access list
// follows the first coefficient.
void Alumnos::repaintLimits()
{
    Activar_Control(cmbAcceso, txtCoeficiente[1]->Enabled());
}

// --- Edit bar events -------------------------------------------------------------------

void Alumnos::validateSave(bool* proceed)
{
    if (!StudentRecord::NameIsValid(txtFields[2]->Text())) {
        oIdioma->MessageBox(QStringLiteral("No se ha entrado el nombre del alumno") + QChar(13)
                                + QStringLiteral("El alumno no puede ser actualizado"),
                            48, windowTitle(), 35);
        txtFields[2]->Text1->setFocus();
        *proceed = false;
        return;
    }
    // The password box may be left by a click on the bar: check it here as well.
    if (!txtFields[9]->IsEmpty() && StudentRecord::IsTeacherPassword(*oCliente, txtFields[9]->Text())) {
        checkPassword();
        *proceed = false;
        return;
    }
    // What no student's file could carry is not stored: his data would stay on this workstation.
    if (const auto refusal = StudentRecord::Refusal(takeFields())) {
        refuseValue(*refusal);
        *proceed = false;
        return;
    }
    m_saving = true;
}

void Alumnos::refuseValue(const ValueRules::Rejection& refusal)
{
    // The field of each column the screen stores, with the label that names it.
    const std::pair<const char*, std::pair<QLabel*, QWidget*>> fields[] = {
        {"Nombre", {lblLabels[1], txtFields[2]->Text1}},    {"Direccion", {lblLabels[2], txtFields[3]->Text1}},
        {"codpost", {lblLabels[3], txtFields[4]->Text1}},   {"Poblacion", {lblLabels[4], txtFields[5]->Text1}},
        {"Telefono", {lblLabels[5], txtFields[6]->Text1}},  {"Curso", {lblLabels[7], cmbCursos}},
        {"Leccion", {lblLabels[8], cmbLeccion}},            {"Ejercicio", {lblLabels[9], txtFields[8]->Text1}},
        {"Clase", {lbClase, cmbClases}},
    };
    QString caption = refusal.column;
    QWidget* field = nullptr;
    for (const auto& [column, shown] : fields) {
        if (refusal.column.compare(QLatin1String(column), Qt::CaseInsensitive) != 0)
            continue;
        caption = shown.first->text().remove(QLatin1Char('&')).trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        field = shown.second;
    }
    MsgBox(MsgText(Msg::StudentValueRefused, caption, ValueRules::Why(refusal, runningLanguage())), vbExclamation,
           windowTitle());
    if (field && field->isEnabled())
        field->setFocus();
}

void Alumnos::save()
{
    const bool adding = m_alumnos.EditMode() == 2;
    StudentRecord::Write(m_alumnos, takeFields(), adding);
    if (m_photoChanged || adding)
        m_alumnos.Fields(QStringLiteral("foto")) =
            m_photo.isEmpty() ? QVariant() : QVariant(m_photo);
    setTextFieldsEnabled(false);
    setRightsEnabled(false);
    repaintLimits();
    setListsEnabled(false);
    cmdFoto->setEnabled(false);
}

void Alumnos::afterSave()
{
    if (!m_saving)
        return;
    m_saving = false;
    if (m_alumnos.EditMode() != 0 || BotonsBD->cmdBotons[::BotonsBD::Actualizar]->isEnabled())
        return; // the save failed: the bar is back in editing
    m_adding = false;
    if (NouAlumno) {
        finishNewStudent(m_alumnos.Fields(QStringLiteral("CODIGO")).toInt());
        return;
    }
    showRecord();
}

void Alumnos::finishNewStudent(int code)
{
    CodiNouAlumno = code;
    m_saving = true; // the close that follows is not a cancel
    done(QDialog::Accepted);
    m_saving = false;
}

void Alumnos::cancelCheck(bool*)
{
    m_adding = false;
    if (NouAlumno) {
        CodiNouAlumno = -1;
        done(QDialog::Rejected);
    }
}

void Alumnos::deleteStudent()
{
    int answer = oIdioma->MessageBox(QStringLiteral("¿ Esta seguro de borrar el registro ?"),
                                     vbYesNo + vbQuestion, QStringLiteral("Borrar registro"), 82);
    // A student inside on another workstation would go on working under a record that is gone:
    // the teacher is told (or, when that cannot be told now, asked all the same), and the record
    // stays unless she says so again.
    const QString code = txtFields[1]->Text();
    const QString name = m_alumnos.Fields(QStringLiteral("Nombre")).toString().trimmed();
    const int student = code.trimmed().toInt();
    const std::optional<bool> inside =
        answer == vbYes && student >= 1 ? oCliente->StudentInsideElsewhere(student) : std::optional<bool>(false);
    if (inside.value_or(true)
        && MsgBox(inside ? MsgText(Msg::StudentInsideDeleteAsk, name) : MsgText(Msg::StudentInsideUnknownDeleteAsk, name),
                  vbYesNo + vbExclamation + vbDefaultButton2, MsgText(Msg::RecordNotDeletedTitle))
               != vbYes)
        answer = vbNo;
    if (answer == vbYes) {
        try {
            Transaction transaction(*oCliente);
            m_alumnos.Delete();
            StudentRecord::RemoveDependentRows(*oCliente, code);
            transaction.Commit();
        } catch (const std::exception& error) {
            // Nothing was removed: read the table again so the screen shows what is stored.
            MsgBox(MsgText(Msg::RecordNotDeleted) + QStringLiteral("\r\r") + CaughtErrorText(error), vbCritical,
                   MsgText(Msg::RecordNotDeletedTitle));
            m_alumnos = oCliente->ObrirRecordset(QStringLiteral("ALUMNOS"));
            BotonsBD->setRecordset(m_alumnos);
        }
    }
    Botonera->setRecordset(m_alumnos);
    if (m_alumnos.RecordCount() == 0) {
        BotonsBD->Reset();
        showRecord(); // starts a new record
        return;
    }
    m_alumnos.MoveLast();
    showRecord();
}

void Alumnos::checkPassword()
{
    if (!txtFields[9]->Enabled() || txtFields[9]->IsEmpty())
        return;
    if (!StudentRecord::IsTeacherPassword(*oCliente, txtFields[9]->Text()))
        return;
    oIdioma->MessageBox(QStringLiteral("Esta clave ya está ocupada por otro usuario ") + QChar(13)
                            + QStringLiteral("Por favor valide la clave"),
                        16, windowTitle(), 84);
    txtFields[9]->setText(QString());
    txtFields[9]->Text1->setFocus();
}

void Alumnos::choosePhoto()
{
    if (txtFields[2]->IsEmpty()) {
        oIdioma->MessageBox(
            QStringLiteral("Debe entrar antes el nombre del alumno para insertar la foto"), 48,
            windowTitle(), 38);
        return;
    }
    Dialeg->setWindowTitle(QStringLiteral("Seleccionar una foto"));
    Dialeg->setFileMode(QFileDialog::ExistingFile);
    Dialeg->setAcceptMode(QFileDialog::AcceptOpen);
    Dialeg->setNameFilter(QStringLiteral("*.bmp; *.gif; *.jpg (*.bmp *.gif *.jpg *.BMP *.GIF *.JPG)"));
    if (Dialeg->exec() != QDialog::Accepted || Dialeg->selectedFiles().isEmpty())
        return;
    const QString file = Dialeg->selectedFiles().constFirst();
    if (file.trimmed().isEmpty())
        return;
    QFile in(file);
    QPixmap check;
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    // A file that is not a picture is not taken.
    if (!check.loadFromData(bytes))
        return;
    m_photo = bytes;
    m_photoChanged = true;
    showPhoto(m_photo);
}
