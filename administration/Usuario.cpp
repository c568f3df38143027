/*
 * Lets a student or the teacher into the program: it fills the class and student lists, checks the
 * typed password or brings a student in from a removable volume, and opens the session. Activar is
 * the way in and gives the outcome; password, new student and disc all end in Iniciar_Sessio,
 * which sets the program-wide session state and the result. Omplir_Alumnes leaves its record set
 * in m_students, and aceptar later looks up the chosen student's password record there, so list
 * and record set must be filled together.
 */
#include "administration/Usuario.h"

#include "administration/Alumnos.h"
#include "administration/DiscoLlave.h"
#include "administration/Importar.h"
#include "administration/LoginDisplay.h"
#include "administration/LoginRules.h"
#include "administration/Passwords.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferFileChoice.h"
#include "administration/TransferOrigin.h"
#include "administration/Volumes.h"
#include "db/NameCollation.h"
#include "db/Cliente.h"
#include "db/SettingsFile.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/FieldLengths.h"
#include "widgets/NamedControls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// In upper case like the student names, since it is both the teacher's entry in cmbAlumnos and
// part of the session's user label.
QString teacherWord()
{
    return oIdioma->Traduccio(QStringLiteral("PROFESOR"), oIdioma->Profesor().toUpper());
}

} // namespace

// Builds the window once, with Spanish texts that Traduccio may replace at the end. The lists and
// version labels stay empty until Activar fills them, so the window must be opened through
// Activar.
Usuario::Usuario(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Usuario"));
    setWindowTitle(QStringLiteral("Entrada de usuario"));
    // Left only through Aceptar or Cancelar: no close, minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    lbClase = namedLabel(QStringLiteral("lbClase"), QStringLiteral("C&lase"), this);
    cmbClases = new QComboBox(this);
    cmbClases->setObjectName(QStringLiteral("cmbClases"));
    Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("&Usuario"), this);
    cmbAlumnos = new QComboBox(this);
    cmbAlumnos->setObjectName(QStringLiteral("cmbAlumnos"));
    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("Cla&ve"), this);
    txtAlumno = new QLineEdit(this);
    txtAlumno->setObjectName(QStringLiteral("txtAlumno"));
    txtAlumno->setEchoMode(QLineEdit::Password);
    txtAlumno->setMaxLength(FieldLengths::ShortText);
    txtAlumno->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The & shortcuts of the labels work only through a buddy: the one in "&Usuario" moves the
    // focus to cmbAlumnos.
    lbClase->setBuddy(cmbClases);
    Label1->setBuddy(cmbAlumnos);
    Label2->setBuddy(txtAlumno);

    cmdDisco = namedButton(QStringLiteral("cmdDisco"), QStringLiteral("Leer &disco"), this);
    cmdDisco->setToolTip(QStringLiteral("Leer clave del alumno desde disco"));
    cmdAlumno = namedButton(QStringLiteral("cmdAlumno"), QStringLiteral("Alu&mno nuevo ..."), this);
    cmdAlumno->setToolTip(QStringLiteral("Creación de un alumno nuevo"));
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);
    for (int i = 0; i < 2; ++i)
        lbVersion[i] = namedLabel(QStringLiteral("lbVersion_%1").arg(i), QString(), this);

    auto* fields = new QGridLayout;
    fields->addWidget(lbClase, 0, 0);
    fields->addWidget(cmbClases, 0, 1);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(cmbAlumnos, 1, 1);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(txtAlumno, 2, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDisco);
    buttons->addWidget(cmdAlumno);
    buttons->addStretch();
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);
    // The second version label was the first one's shadow; drawn apart it read as the version
    // twice, so only the first is shown.
    auto* versions = new QHBoxLayout;
    versions->addWidget(lbVersion[0]);
    versions->addWidget(lbVersion[1]);
    versions->addStretch();
    lbVersion[1]->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    setFixedHeight(sizeHint().height());

    cmdAceptar->setDefault(true);
    txtAlumno->installEventFilter(this);
    connect(cmdAceptar, &QPushButton::clicked, this, &Usuario::aceptar);
    connect(cmdCancelar, &QPushButton::clicked, this, &Usuario::cancelar);
    connect(cmdAlumno, &QPushButton::clicked, this, &Usuario::nouAlumne);
    connect(cmdDisco, &QPushButton::clicked, this, &Usuario::leerDisco);
    // Clearing the box or setting index -1 also raises this signal; the test on the index keeps
    // that from loading students for a class that is not there.
    connect(cmbClases, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            Omplir_Alumnes(cmbClases->itemData(index).toInt());
    });

    Traduccio();
    cmdDisco->setVisible(diskMode());
}

Usuario::~Usuario() = default;

// Read from the database at each call, so a changed setting counts the next time it is asked for.
// A CONFIG without rows counts as off.
bool Usuario::diskMode() const
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET FROM CONFIG"));
    return !config.Eof() && config.Fields(QStringLiteral("DISKET")).toBool();
}

// Prepares the window for a new login and runs it, or logs the teacher in without showing it.
// Returns m_result, which is LoggedIn only if Iniciar_Sessio ran.
int Usuario::Activar()
{
    // Cancelled until a login succeeds, so that no other way out can pass for one; m_finished at
    // false keeps reject from closing the window.
    m_result = Cancelled;
    m_finished = false;
    // Whoever was inside before has left: no student is marked inside here until the login.
    oCliente->MarkStudent(0);
    for (QLabel* label : lbVersion)
        label->setText(cTituloVersion);

    Recordset classes =
        oCliente->ObrirRecordset(QStringLiteral("SELECT CLASE,NOMBRE FROM CLASES ORDER BY CLASE"));
    {
        // The first item added to an empty combo box becomes the current one and would load the
        // students while the classes are still being added.
        const QSignalBlocker block(cmbClases);
        cmbClases->clear();
        for (; !classes.Eof(); classes.MoveNext())
            cmbClases->addItem(classes.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
                               classes.Fields(QStringLiteral("CLASE")).toInt());
        // Back to no selection, so that choosing index 0 below, with signals on again, is a real
        // change and loads the students of the first class.
        cmbClases->setCurrentIndex(-1);
    }
    if (cmbClases->count() == 0) {
        lbClase->setVisible(false);
        cmbClases->setVisible(false);
        // Without classes there is no selection to raise the signal, so the list is filled
        // directly; -1 asks for the students of every class.
        Omplir_Alumnes(-1);
    } else {
        cmbClases->setCurrentIndex(0);
    }

    const bool disket = diskMode();
    cmdAlumno->setVisible(disket);

    Recordset count =
        oCliente->ObrirRecordset(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ALUMNOS"));
    // All three must hold: no student in the whole table, disc mode off (with it on, a new student
    // could be created from the window), and no teacher password of the school's own.
    if (count.Fields(QStringLiteral("Total")).toInt() == 0 && !disket && !ownTeacherPassword()) {
        // Only the teacher can log in, and no password of the school's keeps anybody out: he
        // is let in without the window. Once the school has set one, the window asks for it,
        // or the settings would be open to whoever starts the program.
        Iniciar_Sessio(LoginRules::TeacherEntry, false);
        return m_result;
    }
    txtAlumno->setFocus();
    // The return value of exec is not needed: Iniciar_Sessio or cancelar has set m_result before
    // the window closes.
    exec();
    return m_result;
}

// Passes LoginRules the stored teacher hash and the InitialKey property of the settings file, and
// leaves the decision to it. Without a CONFIG row the hash is empty.
bool Usuario::ownTeacherPassword() const
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT CLAVE FROM CONFIG"));
    const QString hash = config.Eof() ? QString() : config.Fields(QStringLiteral("CLAVE")).toString();
    return LoginRules::OwnTeacherPassword(
        hash, SettingsFile::ReadProperty(QLatin1String(Passwords::InitialKey)));
}

// Leaves the constructor's Spanish texts in place when no language is loaded, its number is 0 or
// it has no texts for this window.
void Usuario::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmUsuario())
        return;
    const CUsuario* texts = oIdioma->frmUsuario();
    setWindowTitle(texts->Caption());
    lbClase->setText(texts->Clase());
    Label1->setText(texts->Usuario());
    Label2->setText(texts->Clave());
    cmdDisco->setText(texts->LeerDisco());
    cmdDisco->setToolTip(texts->ToolTipLeerDisco());
    cmdAlumno->setText(texts->AlumnoNuevo());
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

// Fills m_students and cmbAlumnos from one query, so each student listed has his row in the record
// set. A negative class lists everybody.
void Usuario::Omplir_Alumnes(int clase)
{
    // The IS NULL test is needed beside NOT IN: in SQL, NULL compared with a non-empty list gives
    // NULL, not true, and a student without a class would drop out.
    if (clase >= 0) {
        // Students whose class is missing (saved before any class existed, or whose class
        // was removed) are offered in every class, so they can still log in.
        m_students = oCliente->ObrirRecordset(
            QStringLiteral("SELECT CODIGO,NOMBRE,CLAVE FROM ALUMNOS "
                           "WHERE CLASE=? OR CLASE IS NULL "
                           "OR CLASE NOT IN (SELECT CLASE FROM CLASES) ORDER BY ")
                + NameCollation::orderBy(QStringLiteral("NOMBRE")),
            {clase});
    } else {
        m_students = oCliente->ObrirRecordset(
            QStringLiteral("SELECT CODIGO,NOMBRE,CLAVE FROM ALUMNOS ORDER BY ")
            + NameCollation::orderBy(QStringLiteral("NOMBRE")));
    }
    // The loop leaves m_students at its end, so whoever reads a student from it later must look
    // for his row first.
    cmbAlumnos->clear();
    for (; !m_students.Eof(); m_students.MoveNext())
        cmbAlumnos->addItem(m_students.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
                            m_students.Fields(QStringLiteral("CODIGO")).toInt());
    // The teacher comes after the sorted students, so index 0 is the first student, or the teacher
    // when there are none; the list is never empty.
    cmbAlumnos->addItem(teacherWord(), LoginRules::TeacherEntry);
    cmbAlumnos->setCurrentIndex(0);
}

// Checks the typed password against the chosen entry. A refusal leaves the window open for another
// try; an accepted one updates the stored hash where LoginRules asks for it, notes attendance and
// opens the session.
void Usuario::aceptar()
{
    m_alumno = cmbAlumnos->currentData().toInt();
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT CLAVE,NOMBRE FROM CONFIG"));
    const QString teacherHash =
        config.Eof() ? QString() : config.Fields(QStringLiteral("CLAVE")).toString();
    const QString typed = txtAlumno->text();

    LoginRules::Check check;
    bool clearBox = true;
    if (m_alumno == LoginRules::TeacherEntry) {
        // The teacher has no row in m_students, so the student's password record is passed empty.
        check = LoginRules::CheckPassword(m_alumno, typed, QString(), teacherHash);
    } else if (!m_students.IsNothing() && m_students.FindFirst({{QStringLiteral("CODIGO"), m_alumno}})) {
        // FindFirst has just placed m_students on the chosen student; this read and the one for
        // UpgradeHash below both depend on that position.
        check = LoginRules::CheckPassword(m_alumno, typed,
                                          m_students.Fields(QStringLiteral("CLAVE")).toString(),
                                          teacherHash);
    } else {
        // No password was compared here, because the student's row was not found, so what he typed
        // stays in the box.
        clearBox = false;
    }

    if (!check.accepted) {
        if (clearBox)
            txtAlumno->clear();
        oIdioma->MessageBox(QStringLiteral("La clave no es correcta"), 16, windowTitle(), 1);
        txtAlumno->setFocus();
        return;
    }
    // For the teacher m_students was never placed on a row, hence the empty text instead of a read
    // from it.
    LoginRules::UpgradeHash(*oCliente, m_alumno, typed, check,
                            m_students.IsNothing() || m_alumno < 1
                                ? QString()
                                : m_students.Fields(QStringLiteral("CLAVE")).toString(),
                            teacherHash);
    // A student's session opened with the teacher's password is not the student attending, so it
    // leaves no attendance.
    if (m_alumno >= 1 && !check.teacherPassword)
        LoginRules::RecordAttendance(*oCliente, m_alumno);
    if (m_display)
        m_display->clearLists();
    Iniciar_Sessio(m_alumno, check.teacherPassword);
}

// The common end of every login. The password must have been dealt with before: nothing is checked
// here. `teacherPassword` tells that the teacher's password opened the session, even when `code`
// is a student's.
void Usuario::Iniciar_Sessio(int code, bool teacherPassword)
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT NOMBRE FROM CONFIG"));
    const QString centre =
        config.Eof() ? QString() : config.Fields(QStringLiteral("NOMBRE")).toString().trimmed();
    lProfesor = teacherPassword;
    nAlumnoActual = code;
    // Other workstations can tell he is inside (his exit there keeps his rows for this session,
    // and the teacher is told before deleting him).
    oCliente->MarkStudent(code);
    // Forgets the transfer file of whoever was inside before, or this student's saves could be
    // tied to it. A caller with a file of its own must therefore set it after this call.
    TransferOrigin::Clear();
    cNombreAlumno = Nom_Alumno(code);
    if (m_display) {
        const QString heading = code < 0 ? QStringLiteral("TEXTOS REALIZADOS") : QString();
        m_display->showSession(LoginRules::UserLabel(cNombreAlumno, lProfesor, teacherWord()),
                               centre, heading);
    }
    m_result = LoggedIn;
    m_finished = true;
    // When Activar lets the teacher in directly the window was never shown, and there is nothing
    // to close.
    if (isVisible())
        QDialog::accept();
}

// Creates a student in the Alumnos window and logs him in straight away, with no password asked
// here. A code of -1 means no new student, and the login window stays as it was.
void Usuario::nouAlumne()
{
    Alumnos alumnos(this);
    alumnos.NouAlumno = true;
    alumnos.Activar();
    const int code = alumnos.CodiNouAlumno;
    if (code != -1)
        Iniciar_Sessio(code, false);
}

// Looks on the chosen volume first for a .KXT key file, which only selects the student in the
// list, then for databases, from which the student is imported and logged in.
void Usuario::leerDisco()
{
    QString root;
    {
        DiscoLlave disco(this);
        disco.exec();
        QCoreApplication::processEvents();
        if (disco.cUnitatDisc.trimmed().isEmpty())
            return;
        root = disco.chosenRoot();
    }
    // A read that fails (volume taken out, unreadable) may be repeated at the user's word.
    const auto read = [this](const std::function<void()>& step) {
        // Repeats the step until it succeeds or the user answers anything but yes; false then
        // tells the caller to leave without a further message. Each step assigns its whole list,
        // so a repeat adds no duplicates. Other exceptions pass through.
        for (;;) {
            try {
                step();
                return true;
            } catch (const StudentTransfer::Error&) {
                const int answer = oIdioma->MessageBox(
                    QStringLiteral("Ha habido un error en la lectura del disco") + QChar(13)
                        + QStringLiteral("¿ Desea intentar volver a leer el disco ?"),
                    52, windowTitle(), 19);
                if (answer != vbYes)
                    return false;
            }
        }
    };

    QStringList keyFiles;
    if (!read([&] { keyFiles = StudentTransfer::FilesEndingIn(root, QStringLiteral(".KXT")); }))
        return;
    if (!keyFiles.isEmpty()) {
        bool number = false;
        // The first four characters must be a number: "0012.KXT" gives 12, while "12.KXT" gives
        // "12.K", which does not parse, and the search goes on to the databases.
        const int code = keyFiles.first().left(4).toInt(&number);
        // Codes below 1 are no student's: "-001" parses to -1 and is refused. Only the students
        // now listed are searched, so one of another class is not found here.
        const int index = number && code >= 1 ? cmbAlumnos->findData(code) : -1;
        if (index >= 0) {
            // The key file only picks the name; the student still has to type his password.
            cmbAlumnos->setCurrentIndex(index);
            txtAlumno->setFocus();
            return;
        }
    }
    QStringList databases;
    if (!read([&] { databases = StudentTransfer::FilesEndingIn(root, QStringLiteral(".MDB")); }))
        return;
    // This list only tells whether the volume has any database at all; which of them are transfer
    // files is asked next.
    if (databases.isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("Alumno no encontrado"), 48, windowTitle(), 18);
        return;
    }
    // A class sharing one stick leaves several students' files on it: the stick is nobody's key,
    // so each picks his own and types his password.
    QStringList transfers;
    if (!read([&] { transfers = StudentTransfer::TransferFiles(root); }))
        return;
    if (transfers.size() > 1) {
        TransferFileChoice choice(root, transfers, TransferFileChoice::Login, this);
        if (choice.exec() != QDialog::Accepted || choice.chosenFile().isEmpty())
            return;
        Entrada_Disc(root, choice.chosenFile(), choice.password());
        return;
    }
    // With at most one transfer file there is nothing to choose, so the choice window and its
    // password are skipped.
    Entrada_Disc(root);
}

// Imports a student through Importar without its user's help, then logs him in much as aceptar
// does. Any early return leaves the login window open.
void Usuario::Entrada_Disc(const QString& root, const QString& file, const std::optional<QString>& password)
{
    // Declared outside the block because they must outlast `importar`: its callback writes to
    // `check`, and the code and origin are taken from it before it is destroyed.
    int code = 0;
    LoginRules::Check check;
    TransferFileHolder::HeldFile cameFrom;
    {
        Importar importar(this);
        if (!VolumeList::select(importar.Unitat, root))
            return;
        importar.Archivo = file;
        importar.Automatic = true;
        if (password) {
            Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT CLAVE FROM CONFIG"));
            const QString teacherHash = config.Eof() ? QString() : config.Fields(QStringLiteral("CLAVE")).toString();
            // Lets the import test the typed password against the record it hands over. The
            // student's code is not known yet, so 1 is passed as a code that is not the teacher's.
            // `check` keeps whether the teacher's password was used, for the attendance and
            // session below.
            importar.admits = [&check, typed = *password, teacherHash](const QString& passwordRecord) {
                check = LoginRules::CheckPassword(1, typed, passwordRecord, teacherHash);
                return check.accepted;
            };
        }
        importar.Activar();
        code = importar.Alumno();
        cameFrom = importar.Origen();
    }
    // Only a file that verifies gets here (or an unsealed one where no school key is kept): the
    // automatic import refuses any other.
    if (code < 1)
        return;
    // The student may be new or belong to another class than the one shown, so everybody is listed
    // before his code is looked up.
    Omplir_Alumnes(-1);
    const int index = cmbAlumnos->findData(code);
    if (index < 0)
        return;
    cmbAlumnos->setCurrentIndex(index);
    m_alumno = code;
    if (!check.teacherPassword)
        LoginRules::RecordAttendance(*oCliente, code);
    if (m_display)
        m_display->clearLists();
    // Must come before the origin is set, because it clears TransferOrigin. Closing the window
    // inside it only ends exec's loop, so the line after it still runs.
    Iniciar_Sessio(code, check.teacherPassword);
    // His saves of this session go back to the file he came from.
    TransferOrigin::Set(code, cameFrom);
}

// Leaves nobody as the current student. The base class's reject is called by name, so the override
// below does not stand in the way.
void Usuario::cancelar()
{
    nAlumnoActual = -1;
    m_result = Cancelled;
    m_finished = true;
    QDialog::reject();
}

// Escape does not leave the screen: only Aceptar and Cancelar do.
void Usuario::reject()
{
    // m_finished is false from Activar until a login or Cancelar, so a close request from the
    // window system, which QDialog also turns into reject, has no effect.
    if (m_finished)
        QDialog::reject();
}

void Usuario::keyPressEvent(QKeyEvent* event)
{
    // Dropped here because QDialog would answer it with reject; other keys keep their usual
    // effect, such as Enter pressing the default button.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Enter in the password box logs in at once: a student should not press it twice.
bool Usuario::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtAlumno && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cmdAceptar->click();
            // Ends the key press here: the line edit would let it pass on to the dialog, whose
            // default button is also cmdAceptar, and aceptar would run twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
