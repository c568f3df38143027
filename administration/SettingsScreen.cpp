/*
 * Shows the settings dialog, where the centre's data, limits, passwords, colours, options and
 * paths are edited and saved as one CONFIG row. The constructor builds and connects the controls.
 * Activar then fills them from the row, or from first-run values when there is none, and blocks
 * until the dialog closes. Edits stay in the widgets until aceptar copies them to a CentreFields,
 * checks them and writes them in one transaction; the language alone is stored as soon as it is
 * picked. The two keyed sets of state to keep in step are m_transferKey with m_schoolCode, and
 * m_result with m_closing, which decide what is shown and how the dialog may leave.
 */
#include "administration/SettingsScreen.h"
#include "administration/LanguageChoice.h"
#include "administration/TeacherPasswordCheck.h"

#include "administration/Alumnos.h"
#include "administration/LimitForm.h"
#include "administration/Passwords.h"
#include "administration/TransferKey.h"
#include "administration/TransferKeyPreview.h"
#include "administration/WorkstationKey.h"
#include "core/DatabaseErrorMessage.h"
#include "db/Transaction.h"
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/OwnMessages.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "widgets/FieldLengths.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"
#include "localisation/MsgBoxCodes.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace CentreSettings;

namespace {

// Breaks the lines inside the message texts that are put together below.
const QChar CR(13);

// Returns the same pointer with its own type, so a control can be created, named and assigned in a
// single expression.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The caption is read as UTF-8 because it may hold accents ("Índice:"); the object name is read as
// Latin-1, so it has to stay plain ASCII.
QLabel* label(QWidget* parent, const char* name, const char* caption)
{
    return named(new QLabel(QString::fromUtf8(caption), parent), QLatin1String(name));
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    return named(new QLineEdit(parent), QLatin1String(name));
}

// Compares only the last three characters, in upper case and without looking for the dot, so the
// extensions passed must be three capitals. "Pulsoria.mdb " is trimmed and gives "MDB", which
// matches; "photo.jpeg" gives "PEG", which does not match "JPG".
bool hasExtension(const QString& file, std::initializer_list<const char*> extensions)
{
    const QString last = file.trimmed().right(3).toUpper();
    for (const char* extension : extensions)
        if (last == QLatin1String(extension))
            return true;
    return false;
}

} // namespace

// The order matters: limitLengths and connectEvents use the pointers that buildControls sets. The
// CONFIG row is not read here but in Activar.
SettingsScreen::SettingsScreen(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Configuracion"));
    buildControls();
    limitLengths();
    connectEvents();

    // Form load: languages, caption, keyboards.
    if (oIdioma) {
        // Names are counted from 1 and languages from 0, so name 1 lands in row 0, the row of
        // language 0. Blank names get no row.
        for (int i = 1; i <= oIdioma->Total_Idiomes(); ++i)
            if (!oIdioma->Nom_Idioma(i).trimmed().isEmpty())
                cmbIdioma->addItem(oIdioma->Nom_Idioma(i));
        // Selecting a row from code does not emit activated, so chooseLanguage does not run and
        // nothing is stored here.
        cmbIdioma->setCurrentIndex(oIdioma->Idioma());
        for (int i = 0; i < oIdioma->Total_Teclados(); ++i)
            cmbTeclado->addItem(oIdioma->Nom_Teclat(i));
    }
    // The caption for language 0; Traduccio replaces it for the others.
    setWindowTitle(QStringLiteral("Configuración para Pulsoria Pro ") + cVersion);
    if (cmbTeclado->count() > 0)
        cmbTeclado->setCurrentIndex(0);
}

SettingsScreen::~SettingsScreen() = default;

// Creates each control with the dialog as parent, which therefore deletes it; the layouts move
// them into their group boxes afterwards. Object names are set on the way. Nothing here reads the
// database.
void SettingsScreen::buildControls()
{
    Frame4 = named(new QGroupBox(QStringLiteral("Datos del centro"), this), QStringLiteral("Frame4"));
    // Same order as centreFields below, as both are read with the same index.
    const char* centreCaptions[] = {"&Nombre:", "&Dirección:", "&Población:", "&Provincia:",
                                    "&Teléfono:", "&Email:"};
    txtNombre = edit(this, "txtNombre");
    txtDireccion = edit(this, "txtDireccion");
    txtPoblacion = edit(this, "txtPoblacion");
    txtProvincia = edit(this, "txtProvincia");
    txtTelefono = edit(this, "txtTelefono");
    txtEmail = edit(this, "txtEmail");
    QLineEdit* centreFields[] = {txtNombre, txtDireccion, txtPoblacion, txtProvincia, txtTelefono, txtEmail};
    // Two columns of three, so that the whole screen shows on a 1024x768 desktop.
    auto* centreForm = new QGridLayout;
    for (int i = 1; i <= 6; ++i) {
        centreLabels[i] = named(new QLabel(QString::fromUtf8(centreCaptions[i - 1]), this),
                                QStringLiteral("Label%1").arg(i));
        centreLabels[i]->setBuddy(centreFields[i - 1]);
        // Fills downwards, then across, each pair taking two grid columns. For i = 5: row 4 % 3 =
        // 1 and column 4 / 3 * 2 = 2, so the label goes to (1, 2) and its field to (1, 3).
        const int row = (i - 1) % 3;
        const int column = (i - 1) / 3 * 2;
        centreForm->addWidget(centreLabels[i], row, column);
        centreForm->addWidget(centreFields[i - 1], row, column + 1);
    }
    // Columns 1 and 3 hold the fields, so the spare width goes to them and not to the labels.
    centreForm->setColumnStretch(1, 1);
    centreForm->setColumnStretch(3, 1);
    cmdLogo = namedButton(QStringLiteral("cmdLogo"), QStringLiteral("&Logotipo"), this);
    imgFondo = named(new QLabel(this), QStringLiteral("imgFondo"));
    // A fixed size, since showLogo scales the picture to whatever size this label has.
    imgFondo->setFixedSize(120, 90);
    imgFondo->setFrameShape(QFrame::Box);
    imgFondo->setAlignment(Qt::AlignCenter);
    auto* logo = new QVBoxLayout;
    logo->addWidget(imgFondo);
    logo->addWidget(cmdLogo);
    logo->addStretch();
    auto* centreBox = new QHBoxLayout(Frame4);
    centreBox->addLayout(centreForm, 1);
    centreBox->addLayout(logo);

    Frame1 = named(new QGroupBox(QStringLiteral("Ficheros"), this), QStringLiteral("Frame1"));
    Label7 = label(this, "Label7", "&Base de datos:");
    txtDatos = edit(this, "txtDatos");
    cmdBase = named(new QToolButton(this), QStringLiteral("cmdBase"));
    cmdBase->setText(QStringLiteral("..."));
    cmdBase->setToolTip(QStringLiteral("Buscar archivo"));
    Label8 = label(this, "Label8", "&Sonidos:");
    txtSonidos = edit(this, "txtSonidos");
    cmdSonidos = named(new QToolButton(this), QStringLiteral("cmdSonidos"));
    cmdSonidos->setText(QStringLiteral("..."));
    cmdSonidos->setToolTip(QStringLiteral("Buscar carpeta"));
    Label7->setBuddy(txtDatos);
    Label8->setBuddy(txtSonidos);
    auto* files = new QGridLayout(Frame1);
    files->addWidget(Label7, 0, 0);
    files->addWidget(txtDatos, 0, 1);
    files->addWidget(cmdBase, 0, 2);
    files->addWidget(Label8, 1, 0);
    files->addWidget(txtSonidos, 1, 1);
    files->addWidget(cmdSonidos, 1, 2);

    Frame2 = named(new QGroupBox(QString::fromUtf8("Configuración del entorno"), this), QStringLiteral("Frame2"));
    lbProfesor = label(this, "lbProfesor", "Clave de entrada como profesor:");
    txtClave = edit(this, "txtClave");
    // The stored password is never shown: the box takes a new one, empty keeps it.
    txtClave->setEchoMode(QLineEdit::Password);
    txtClave->setPlaceholderText(MsgText(Msg::TeacherPasswordPlaceholder));
    // Built here but left out of the rows table below, because its row holds two widgets and is
    // added by hand.
    lbClaveTraspaso = named(new QLabel(MsgText(Msg::TransferKeyCaption), this),
                            QStringLiteral("lbClaveTraspaso"));
    txtClaveTraspaso = edit(this, "txtClaveTraspaso");
    // Never shown nor kept: only the key derived from it is stored, on this workstation.
    txtClaveTraspaso->setEchoMode(QLineEdit::Password);
    txtClaveTraspaso->setPlaceholderText(MsgText(Msg::TransferKeyPlaceholder));
    txtClaveTraspaso->setToolTip(MsgText(Msg::TransferKeyTip));
    lbCodigoTraspaso = named(new QLabel(this), QStringLiteral("lbCodigoTraspaso"));
    lbCodigoTraspaso->setToolTip(MsgText(Msg::TransferKeyCode));
    // Lets the code be selected with the mouse and copied.
    lbCodigoTraspaso->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label10 = label(this, "Label10", "Coeficiente de error máximo:");
    txtCoeficiente = edit(this, "txtCoeficiente");
    Label12 = label(this, "Label12", "Penalización por pulsación:");
    txtPenaliza = edit(this, "txtPenaliza");
    Label13 = label(this, "Label13", "Tiempo máximo por ejercicio:");
    txtTiempo = edit(this, "txtTiempo");
    Label15 = label(this, "Label15", "Tiempo máx. ejer. Base Datos:");
    txtTieBd = edit(this, "txtTieBd");
    Label16 = label(this, "Label16", "Tiempo máx. ejer. Albaranes:");
    txtTieAlb = edit(this, "txtTieAlb");
    Label17 = label(this, "Label17", "Tiempo máx. ejer. P. Numéricas:");
    txtTiePrue = edit(this, "txtTiePrue");
    Label18 = label(this, "Label18", "Tiempo máx. ejer. P. Control:");
    txtTiePC = edit(this, "txtTiePC");
    lbTeclado = label(this, "lbTeclado", "Tipo teclado:");
    cmbTeclado = named(new QComboBox(this), QStringLiteral("cmbTeclado"));
    Label14 = label(this, "Label14", "Idioma:");
    cmbIdioma = named(new QComboBox(this), QStringLiteral("cmbIdioma"));
    Label9 = label(this, "Label9", "Sistema Op.:");
    cmbSistema = named(new QComboBox(this), QStringLiteral("cmbSistema"));
    // The keys, limits and times on the left; the options with the keyboard, the language and
    // the system under them on the right.
    auto* environment = new QFormLayout;
    auto* system = new QFormLayout;
    // The order here is the order down each column. The three combo boxes go to the right-hand
    // form, the rest to the left-hand one.
    const std::pair<QLabel*, QWidget*> rows[] = {
        {lbProfesor, txtClave}, {Label10, txtCoeficiente}, {Label12, txtPenaliza},
        {Label13, txtTiempo},   {Label15, txtTieBd},       {Label16, txtTieAlb},
        {Label17, txtTiePrue},  {Label18, txtTiePC},       {lbTeclado, cmbTeclado},
        {Label14, cmbIdioma},   {Label9, cmbSistema}};
    for (const auto& [caption, field] : rows) {
        caption->setBuddy(field);
        const bool right = field == cmbTeclado || field == cmbIdioma || field == cmbSistema;
        (right ? system : environment)->addRow(caption, field);
        // Done inside the loop so that the transfer key row comes straight after the teacher
        // password, before the limits are added.
        if (field == txtClave) {
            // The check code beside the key, so that workstations are compared at a glance.
            auto* key = new QHBoxLayout;
            key->addWidget(txtClaveTraspaso, 1);
            key->addWidget(lbCodigoTraspaso);
            lbClaveTraspaso->setBuddy(txtClaveTraspaso);
            environment->addRow(lbClaveTraspaso, key);
        }
    }
    // A flat list of ticks: without root decoration the top-level items show no space for
    // expanders.
    Opcions = named(new QTreeWidget(this), QStringLiteral("Opcions"));
    Opcions->setHeaderHidden(true);
    Opcions->setRootIsDecorated(false);
    Opcions->setMinimumWidth(330);
    auto* options = new QVBoxLayout;
    options->addWidget(Opcions, 1);
    options->addLayout(system);
    // Tab follows the columns: the options before the lists under them.
    setTabOrder(txtTiePC, Opcions);
    auto* environmentBox = new QHBoxLayout(Frame2);
    environmentBox->addLayout(environment);
    environmentBox->addLayout(options, 1);

    Frame5 = named(new QGroupBox(QString::fromUtf8("Señalización de los dedos en cursos de aprendizaje"), this),
                   QStringLiteral("Frame5"));
    lbMenique = label(this, "lbMenique", "Meñique:");
    lbAnular = label(this, "lbAnular", "Anular:");
    lbMedio = label(this, "lbMedio", "Medio:");
    lbIndice = label(this, "lbIndice", "Índice:");
    lbPulgar = label(this, "lbPulgar", "Pulgar:");
    // Finger 1 is the little finger and 5 the thumb. The same numbers index shFondo, cmdFondo and,
    // less one, the colores array.
    QLabel* fingers[] = {lbMenique, lbAnular, lbMedio, lbIndice, lbPulgar};
    auto* colours = new QHBoxLayout(Frame5);
    for (int i = 1; i <= 5; ++i) {
        shFondo[i] = named(new QFrame(this), QStringLiteral("shFondo_%1").arg(i));
        shFondo[i]->setFixedSize(32, 20);
        shFondo[i]->setFrameShape(QFrame::Box);
        // Without this the frame would not paint the Window colour of its palette, which is where
        // setColour puts the finger's colour.
        shFondo[i]->setAutoFillBackground(true);
        // A starting colour only; putFields sets the real one.
        setColour(i, PaleYellow);
        cmdFondo[i] = namedButton(QStringLiteral("cmdFondo_%1").arg(i), QStringLiteral("..."), this);
        cmdFondo[i]->setFixedWidth(28);
        colours->addWidget(fingers[i - 1]);
        colours->addWidget(shFondo[i]);
        colours->addWidget(cmdFondo[i]);
        colours->addSpacing(8);
    }
    colours->addStretch();

    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"),
                             QStringLiteral("Aplicar la configuracion"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"),
                              QStringLiteral("Cancelar la configuracion"), this);
    imgTitol = named(new QLabel(this), QStringLiteral("imgTitol"));
    // 1530 x 7290 twips at the usual 15 twips per pixel.
    imgTitol->setFixedWidth(102);
    imgTitol->setStyleSheet(QStringLiteral("background-color: rgb(0, 64, 128);"));
    // One file dialog serves the database, the audio folder and the logo, so each chooser has to
    // set the modes and options it relies on before running it.
    Dialeg = named(new QFileDialog(this), QStringLiteral("Dialeg"));
    Dialeg->setOption(QFileDialog::DontUseNativeDialog);
    DialegColor = named(new QColorDialog(this), QStringLiteral("DialegColor"));
    DialegColor->setOption(QColorDialog::DontUseNativeDialog);

    // The buttons beside the finger colours, at the foot.
    auto* foot = new QHBoxLayout;
    foot->addWidget(Frame5, 1);
    foot->addWidget(cmdAceptar, 0, Qt::AlignBottom);
    foot->addWidget(cmdCancelar, 0, Qt::AlignBottom);
    auto* body = new QVBoxLayout;
    body->addWidget(Frame4);
    body->addWidget(Frame1);
    body->addWidget(Frame2, 1);
    body->addLayout(foot);
    // Whole on a 1024x768 desktop with its title bar; on a smaller one the controls scroll.
    auto* layout = new QHBoxLayout(scrollingContent(this));
    layout->addWidget(imgTitol);
    layout->addLayout(body, 1);
}

// This order is a contract: putFields, takeFields and the index from FirstInvalidTime all match
// these fields to the tiempos array by position. A field added or moved here must be moved there
// too.
QList<QLineEdit*> SettingsScreen::timeFields() const
{
    return {txtTiempo, txtTieBd, txtTieAlb, txtTiePrue, txtTiePC};
}

// The fields that get the event filter. One left out would lose select on entry, moving on with
// Enter and its rule on leaving.
QList<QLineEdit*> SettingsScreen::enterFields() const
{
    return {txtNombre, txtDireccion, txtPoblacion, txtProvincia, txtTelefono, txtEmail, txtDatos,
            txtSonidos, txtClave, txtClaveTraspaso, txtCoeficiente, txtPenaliza, txtTiempo, txtTieBd,
            txtTieAlb, txtTiePrue, txtTiePC};
}

// The centre's texts and the password are short texts, the two folders paths.
void SettingsScreen::limitLengths()
{
    for (QLineEdit* field : {txtNombre, txtDireccion, txtPoblacion, txtProvincia, txtTelefono, txtEmail, txtClave})
        field->setMaxLength(FieldLengths::ShortText);
    for (QLineEdit* field : {txtDatos, txtSonidos, txtClaveTraspaso})
        field->setMaxLength(FieldLengths::LongText);
}

// Has to run after buildControls. The transfer key path is set up here: typing goes to
// transferKeyTyped, which hands the text to m_keyPreview, and the preview's codeReady later writes
// the code into the label.
void SettingsScreen::connectEvents()
{
    // Every field selects its text on entry and moves on with Enter (the event filter);
    // the fields with rules act when left.
    for (QLineEdit* field : enterFields())
        field->installEventFilter(this);
    connect(cmdAceptar, &QPushButton::clicked, this, &SettingsScreen::aceptar);
    connect(cmdCancelar, &QPushButton::clicked, this, &SettingsScreen::cancelar);
    connect(cmdBase, &QToolButton::clicked, this, &SettingsScreen::chooseDatabase);
    connect(cmdSonidos, &QToolButton::clicked, this, &SettingsScreen::chooseAudioFolder);
    connect(cmdLogo, &QPushButton::clicked, this, &SettingsScreen::chooseLogo);
    connect(cmbIdioma, &QComboBox::activated, this, &SettingsScreen::chooseLanguage);
    // The lambda keeps its own copy of i, so each button opens the colour of its own finger.
    for (int i = 1; i <= 5; ++i)
        connect(cmdFondo[i], &QPushButton::clicked, this, [this, i] { chooseColour(i); });
    m_keyPreview = new TransferKeyPreview(this);
    connect(txtClaveTraspaso, &QLineEdit::textChanged, this, &SettingsScreen::transferKeyTyped);
    connect(m_keyPreview, &TransferKeyPreview::codeReady, lbCodigoTraspaso, &QLabel::setText);
}

// Runs before the field handles the event itself. Returning true swallows the event; everything
// else goes on to the base class and then to the field.
bool SettingsScreen::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Kept so that penaltyLeft can tell a changed number from one that was only visited.
        if (field == txtPenaliza)
            m_penaltyOnEntry = txtPenaliza->text();
        // Put off until the current events are done, because a mouse click that gives the focus
        // would place the cursor and undo a selection made right now.
        QTimer::singleShot(0, field, &QLineEdit::selectAll);
        break;
    case QEvent::FocusOut:
        // Rules on leaving: the coefficient and the times are rewritten in their normal form, the
        // penalty may bring a reminder, and the password starts its check against the students
        // early, so that less is left to wait for in aceptar.
        if (field == txtCoeficiente)
            txtCoeficiente->setText(LimitForm::Normalise(txtCoeficiente->text()));
        else if (field == txtPenaliza)
            penaltyLeft();
        else if (timeFields().contains(field))
            field->setText(NormaliseTime(field->text()));
        else if (field == txtClave)
            m_passwordCheck.start(txtClave->text());
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Swallowed after moving the focus, since QDialog would take an unhandled Enter as a press
        // of its default button and could save a half-filled form.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // The decimal separator of the coefficient is typed as the language writes it.
        if (field == txtCoeficiente && key->text() == QLatin1String(".") && LimitForm::DropsPoint())
            return true;
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Loads everything, runs the dialog and returns Cancelled, Saved or LeaveProgram. Meant for one
// call per object, because the system names are appended to the list each time.
int SettingsScreen::Activar()
{
    // Cancelled until aceptar or confirmLeaving says otherwise, so a dialog closed in some other
    // way counts as not saved.
    m_result = Cancelled;
    m_closing = false;
    for (const char* name : SystemNames)
        cmbSistema->addItem(QLatin1String(name));
    cmbSistema->setCurrentIndex(SystemPosition(lWin2000, nWinXP));
    // Before the fields are filled, so that the captions are right from the first showing.
    Traduccio();

    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    // No row in CONFIG means a first run. That changes the starting values here, the closing
    // question in aceptar and what leaving means in confirmLeaving.
    m_rows = config.RecordCount();
    m_firstRun = m_rows == 0;
    // Read on later runs too, as aceptar uses it to recognise a teacher password that is still the
    // shipped one.
    m_shippedPassword = SettingsFile::ReadProperty(QLatin1String(Passwords::InitialKey));
    if (m_firstRun) {
        // Layout 0 stands in when there is no language object or no keyboard table.
        const int windowsLayout = oIdioma && oIdioma->Teclat() ? oIdioma->Teclat()->Teclat_Windows() : 0;
        putFields(FirstRun(cCarpetaCopia, windowsLayout, m_shippedPassword));
    } else {
        Recordset stored = oCliente->ObrirRecordset(QStringLiteral("SELECT Clave FROM CONFIG"));
    // Kept for the check at the start of aceptar, which has to know whether a password exists when
    // the box is left empty. Stays empty when there is no row.
    m_storedHash = stored.Eof() ? QString() : stored.Fields(QStringLiteral("Clave")).toString();
        const int language = oIdioma ? oIdioma->Idioma() : 0;
        putFields(Load(config, language, oIdioma ? oIdioma->frmConfig() : nullptr));
        // The stored bytes are kept as they are, so that they can be handed to Write again when no
        // other logo is chosen.
        m_logo = config.Fields(QStringLiteral("logo")).Value().toByteArray();
        showLogo(m_logo);
    }
    // Masks come after putFields: TimeMask works from the text already in each field, so with
    // empty fields it would have nothing to go by. This one holds the penalty to three digits.
    txtPenaliza->setInputMask(QStringLiteral("999"));
    for (QLineEdit* field : timeFields())
        field->setInputMask(TimeMask(field->text()));
    // The path comes from the program's state and not from the row: it tells where the database
    // holding that row is.
    txtDatos->setText(cRutaBD);
    // Both are read before the code is shown, because showTransferKeyCode compares this
    // workstation's key with the school's code.
    m_transferKey = TransferKey::School(*oCliente);
    m_schoolCode = TransferKey::SchoolCode(*oCliente);
    showTransferKeyCode();
    txtNombre->setFocus();
    // Blocks until done() or a close ends the dialog; by then m_result has been set.
    exec();
    return m_result;
}

// Language 0 keeps the captions given in buildControls, and so do the controls not named here in
// any language. Without a language object or its texts nothing changes.
void SettingsScreen::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmConfig())
        return;
    const CConfig* t = oIdioma->frmConfig();
    setWindowTitle(t->Caption());
    Frame4->setTitle(t->DatosDelCentro());
    Frame1->setTitle(t->Ficheros());
    Frame2->setTitle(t->ConfigEntorno());
    // The indexes follow the caption order of buildControls, 1 for the name to 6 for the email.
    centreLabels[1]->setText(t->Nombre());
    centreLabels[2]->setText(t->Direccion());
    centreLabels[3]->setText(t->Poblacion());
    centreLabels[4]->setText(t->Provincia());
    centreLabels[5]->setText(t->Telefono());
    centreLabels[6]->setText(t->Email());
    Label7->setText(t->BaseDatos());
    Label8->setText(t->Sonidos());
    lbProfesor->setText(t->ClaveEntrada());
    Label10->setText(t->Coeficiente());
    Label12->setText(t->Penalizacion());
    Label13->setText(t->Tiempo());
    lbTeclado->setText(t->TECLADO());
    cmdLogo->setText(t->LogoTipo());
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

// --- Fields ----------------------------------------------------------------------------

void SettingsScreen::putFields(const CentreFields& f)
{
    QLineEdit* centre[] = {txtNombre, txtDireccion, txtPoblacion, txtProvincia, txtTelefono, txtEmail};
    for (int i = 0; i < 6; ++i)
        centre[i]->setText(f.centre[size_t(i)]);
    txtClave->setText(f.clave);
    txtPenaliza->setText(f.penaliza);
    txtCoeficiente->setText(f.coeficiente);
    const QList<QLineEdit*> times = timeFields();
    for (int i = 0; i < 5; ++i)
        times[i]->setText(f.tiempos[size_t(i)]);
    txtSonidos->setText(f.pathAudio);
    // Fingers count from 1 and the array from 0, so finger 1 reads colores[0].
    for (int i = 1; i <= 5; ++i)
        setColour(i, f.colores[size_t(i - 1)]);
    // Emptied first, so filling the fields again does not double the options.
    Opcions->clear();
    for (const OptionEntry& entry : f.options)
        Load_Node(entry.caption, entry.ticked, entry.key);
    // Every option shows without scrolling.
    const int rows = Opcions->topLevelItemCount();
    // Takes the first row's height for all of them, which is why an empty list is skipped. With 10
    // rows of 18 pixels and a 1-pixel frame the minimum is 10 * 18 + 2 = 182.
    if (rows > 0)
        Opcions->setMinimumHeight(Opcions->sizeHintForRow(0) * rows + 2 * Opcions->frameWidth());
    // Goes through the keyboard's name, because the rows of the combo box need not follow the
    // layout numbers.
    selectKeyboard(f.teclado);
}

// Copies the widgets without changing them. The keyboard is not included; aceptar gets it from
// selectedKeyboardNumber and passes it to Write separately.
CentreFields SettingsScreen::takeFields() const
{
    CentreFields f;
    const QLineEdit* centre[] = {txtNombre, txtDireccion, txtPoblacion, txtProvincia, txtTelefono, txtEmail};
    for (int i = 0; i < 6; ++i)
        f.centre[size_t(i)] = centre[i]->text();
    f.clave = txtClave->text();
    f.penaliza = txtPenaliza->text();
    // Normalised again, as Aceptar can be reached by its shortcut without the focus having left
    // the field.
    f.coeficiente = LimitForm::Normalise(txtCoeficiente->text());
    const QList<QLineEdit*> times = timeFields();
    for (int i = 0; i < 5; ++i)
        f.tiempos[size_t(i)] = times[i]->text();
    f.pathAudio = txtSonidos->text();
    for (int i = 1; i <= 5; ++i)
        f.colores[size_t(i - 1)] = colourOf(i);
    // The key goes along with the caption and the tick, so an option is still recognised when its
    // caption is translated.
    for (int i = 0; i < Opcions->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Opcions->topLevelItem(i);
        f.options.append({item->text(0), item->checkState(0) == Qt::Checked,
                          item->data(0, Qt::UserRole).toString()});
    }
    return f;
}

// Turns a layout number into its name and looks that name up among the rows. Without a keyboard
// table the name is empty, and KeyboardPosition decides the row; an empty list is left alone.
void SettingsScreen::selectKeyboard(int layout)
{
    QStringList names;
    for (int i = 0; i < cmbTeclado->count(); ++i)
        names << cmbTeclado->itemText(i);
    const QString name = oIdioma && oIdioma->Teclat() ? oIdioma->Teclat()->Nom_Teclat(layout) : QString();
    if (cmbTeclado->count() > 0)
        cmbTeclado->setCurrentIndex(KeyboardPosition(names, name));
}

// The reverse of selectKeyboard, from the shown name back to the layout number. Gives 0 when there
// is no keyboard table.
int SettingsScreen::selectedKeyboardNumber() const
{
    QString name = cmbTeclado->currentText();
    return oIdioma && oIdioma->Teclat() ? oIdioma->Teclat()->Codi_Teclat(name) : 0;
}

// The swatch's palette is the only place where a finger's colour is kept on this screen, so
// reading it back is how the value gets saved.
int SettingsScreen::colourOf(int element) const
{
    return ColourValue(shFondo[element]->palette().color(QPalette::Window));
}

// Starts from the swatch's present palette, so only the Window colour changes.
void SettingsScreen::setColour(int element, int value)
{
    QPalette palette = shFondo[element]->palette();
    palette.setColor(QPalette::Window, ColourOf(value));
    shFondo[element]->setPalette(palette);
}

// Adds one option at the end of the list. The constructor hands the item to the tree, which
// deletes it on clear().
void SettingsScreen::Load_Node(const QString& caption, bool ticked, const QString& key)
{
    auto* item = new QTreeWidgetItem(Opcions, {caption.trimmed()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    // Hidden from the user; the lookups by key and takeFields read it back from this role.
    item->setData(0, Qt::UserRole, key);
}

// Takes the first option with this key. An unknown key counts as not ticked.
bool SettingsScreen::Consultar_Valor_Node(const QString& key) const
{
    for (int i = 0; i < Opcions->topLevelItemCount(); ++i)
        if (Opcions->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return Opcions->topLevelItem(i)->checkState(0) == Qt::Checked;
    return false;
}

// Unticks the first option with this key; an unknown key changes nothing.
void SettingsScreen::Establir_Valor_Node(const QString& key, bool)
{
    for (int i = 0; i < Opcions->topLevelItemCount(); ++i) {
        if (Opcions->topLevelItem(i)->data(0, Qt::UserRole).toString() == key) {
            Opcions->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            return;
        }
    }
}

// --- Field rules -----------------------------------------------------------------------

// A student whose password is the teacher's would always log in with teacher rights. Each
// stored password is a slow hash: the check starts when the field is left, and Aceptar waits
// for the rest of it with a progress dialog. True when the password may be stored.
bool SettingsScreen::checkTeacherPassword()
{
    // Completes the check that leaving the field started, for the text now in the box, so the
    // answer holds even if the password changed since then.
    const auto outcome = m_passwordCheck.finish(txtClave->text(), this);
    if (outcome == TeacherPasswordCheck::Free)
        return true;
    // Stopping the wait keeps the typed password but does not save: an unfinished check has not
    // shown that the password is free.
    if (outcome == TeacherPasswordCheck::Cancelled) {
        txtClave->setFocus();
        return false;
    }
    oIdioma->MessageBox(QStringLiteral("Hay otro usuario con la misma clave que el profesor") + CR
                            + QStringLiteral("Por favor valide la clave"),
                        16, windowTitle(), 10);
    // A password already taken by a student is removed, unlike after a cancelled check, so it
    // cannot be submitted again by mistake.
    txtClave->clear();
    txtClave->setFocus();
    return false;
}

// A transfer key typed must be long enough. True when the settings may be stored.
bool SettingsScreen::checkTransferKey()
{
    // An empty box means the present key stays, so it passes. Otherwise the trimmed length counts,
    // and exactly MinLength characters are enough.
    const QString typed = txtClaveTraspaso->text().trimmed();
    if (typed.isEmpty() || typed.size() >= TransferKey::MinLength)
        return true;
    MsgBox(MsgText(Msg::TransferKeyTooShort, QString::number(TransferKey::MinLength)), vbExclamation, windowTitle());
    txtClaveTraspaso->setFocus();
    txtClaveTraspaso->selectAll();
    return false;
}

// This workstation's key, and the school's where the database shows another one: the teacher
// sees which workstation still needs the key typed.
void SettingsScreen::showTransferKeyCode()
{
    // Three outcomes: no key gives the "none" text, a key that agrees gives its own check code,
    // and a different school code gives both codes side by side.
    const QString here = m_transferKey.isEmpty() ? MsgText(Msg::TransferKeyNone) : TransferKey::CheckCode(m_transferKey);
    // A database that has no code yet is not counted as different.
    const bool differs = !m_schoolCode.isEmpty() && m_schoolCode != TransferKey::CheckCode(m_transferKey);
    lbCodigoTraspaso->setText(differs ? MsgText(Msg::TransferKeySchoolCode, here, m_schoolCode) : here);
}

// The code follows the key as it is typed, once it is long enough to be one.
void SettingsScreen::transferKeyTyped(const QString& typed)
{
    // The preview hears of every change, an emptied box included. The dots stand until codeReady
    // brings the code; an empty box goes back to the code of the stored key.
    m_keyPreview->setText(typed);
    if (typed.trimmed().isEmpty())
        showTransferKeyCode();
    else
        lbCodigoTraspaso->setText(QStringLiteral("…"));
}

// Compares numbers, not texts, so "2" rewritten as "02" says nothing. Going from 1 to 3 brings the
// reminder; going from 3 to 1 or to an empty box does not, as a factor of 1 or less multiplies
// nothing.
void SettingsScreen::penaltyLeft()
{
    const int now = txtPenaliza->text().trimmed().toInt();
    if (now != m_penaltyOnEntry.trimmed().toInt() && now > 1)
        oIdioma->MessageBox(QStringLiteral("Recuerde que la penalización multiplica ") + CR
                                + QStringLiteral("el número de errores realizado por el alumno ") + CR
                                + QStringLiteral("en el ejercicio por el valor introducido en ") + CR
                                + QStringLiteral("esta casilla"),
                            64, windowTitle(), 11);
    // The value just left becomes the new reference, so leaving again with the same number does
    // not repeat the reminder.
    m_penaltyOnEntry = txtPenaliza->text();
}

// The list holds the languages in their order (0 Spanish): the choice is the row.
void SettingsScreen::chooseLanguage(int idioma)
{
    // Stored on the spot, apart from aceptar, so Cancelar does not take it back. The notice is
    // given in the language just chosen; when storing fails, the message stays in the present one.
    if (LanguageChoice::Store(idioma))
        MsgBoxIn(idioma, LanguageChoice::Notice(idioma), vbInformation, windowTitle());
    else
        MsgBox(LanguageChoice::NotStoredNotice(), vbCritical, windowTitle());
}

// --- Accept and leave ------------------------------------------------------------------

void SettingsScreen::aceptar()
{
    // Without a teacher password nobody could manage the program, and the shipped first
    // password is known to anyone who reads the README: a password of their own is asked for.
    if (OwnPasswordNeeded(txtClave->text(), m_storedHash, m_shippedPassword)) {
        // The save stops here whatever is answered; the next Aceptar runs the same test again.
        oIdioma->MessageBox(QStringLiteral("La clave del profesor no ha sido establecida") + CR
                                + QStringLiteral("¿ Desea entrar la clave ?"),
                            52, windowTitle(), 4);
        txtClave->setFocus();
        txtClave->selectAll();
        return;
    }
    // A copy taken once: the checks and Write work on it and not on the widgets.
    CentreFields fields = takeFields();
    // Zero or more is the position of the first bad time, which timeFields turns into the field to
    // focus; a negative number means all are valid.
    const int invalidTime = FirstInvalidTime(fields);
    if (invalidTime >= 0) {
        MsgBox(InvalidTimeText(fields.tiempos[size_t(invalidTime)], oIdioma ? oIdioma->Idioma() : 0),
               vbExclamation, windowTitle());
        timeFields()[invalidTime]->setFocus();
        return;
    }
    if (!checkTransferKey())
        return;
    // The slow check last, once the cheap ones passed.
    if (!checkTeacherPassword())
        return;
    // Changes the copy that will be written, and is true when it had to. The tree is then unticked
    // as well, so that the screen agrees with the row.
    if (ApplyCoefficientRule(fields)) {
        oIdioma->MessageBox(
            QStringLiteral("Se ha entrado un coeficiente de error máximo, por tanto ") + CR
                + QStringLiteral("se desactivará la opción de poder seleccionar el ejercicio.") + CR + CR
                + QStringLiteral("Habiendo entrado un coeficiente de error significa que el paso ") + CR
                + QStringLiteral("de un ejercicio a otro se hará siempre que el error cometido ") + CR
                + QStringLiteral("sea menor al coeficiente entrado"),
            48, windowTitle(), 6);
        Establir_Valor_Node(QStringLiteral("EJERCICIOS"));
    }

    // A new transfer key is worked out before anything is written (it takes a moment).
    QByteArray newTransferKey = m_keyPreview->keyFor(txtClaveTraspaso->text());
    // An empty result with text in the box means the preview has no key yet, so it is derived now;
    // with an empty box no new key is wanted.
    if (newTransferKey.isEmpty() && !txtClaveTraspaso->text().trimmed().isEmpty()) {
        try {
            // A failure here returns with neither the row nor the workstation's key touched.
            newTransferKey = TransferKey::DeriveInBackground(txtClaveTraspaso->text());
        } catch (const std::exception& error) {
            QTextStream(stderr) << "pulsoria: " << error.what() << Qt::endl;
            MsgBox(MsgText(Msg::TransferKeyNotStored), vbCritical, windowTitle());
            return;
        }
    }

    // The whole row is written at once, with the transfer key: a first run stores it here,
    // complete, or not at all.
    const int teclado = selectedKeyboardNumber();
    // True once Store has returned. The key on this workstation lies outside the database
    // transaction, so a failed commit would not undo it; this flag tells the handler to do so.
    bool keyKeptHere = false;
    try {
        // Lives inside the try block, so it has ended before a handler runs and shows its message.
        Transaction transaction(*oCliente);
        // CONFIG is treated as a table of one row: edited if it is there, added if not.
        Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
        if (config.RecordCount() > 0)
            config.Edit();
        else
            config.AddNew();
        // Gets the logo bytes together with whether they were picked in this session, so it can
        // tell a new logo from the loaded one.
        Write(config, fields, teclado, m_logo, m_logoChosen);
        config.Update();
        if (!newTransferKey.isEmpty()) {
            TransferKey::Store(*oCliente, newTransferKey);
            keyKeptHere = true;
        }
        // Last, so an error in the row or in the key skips it.
        transaction.Commit();
    } catch (const DatabaseError& error) {
        // The settings were not kept: neither is the key on this workstation.
        if (keyKeptHere) {
            // Read, changed and written back, so that only the school key returns to its earlier
            // value and the other keys stay as they are.
            WorkstationKey::Keys keys = WorkstationKey::Read();
            keys.school = m_transferKey;
            WorkstationKey::Write(keys);
        }
        // The extra line about the transfer key is given only when a new one was being stored.
        ShowDatabaseError(error, windowTitle(),
                          newTransferKey.isEmpty() ? QString()
                                                   : MsgText(Msg::TransferKeyNotStored));
        return;
    } catch (const std::runtime_error& error) {
        // The settings file could not take the key: nothing of the settings was kept.
        QTextStream(stderr) << "pulsoria: " << error.what() << Qt::endl;
        MsgBox(MsgText(Msg::TransferKeyNotStored), vbCritical, windowTitle());
        return;
    }
    // Only after the commit, so the running program does not switch to a keyboard that was not
    // saved.
    if (oIdioma && oIdioma->Teclat())
        oIdioma->setTECLADO(teclado);
    if (!newTransferKey.isEmpty()) {
        // Both members are set before the box is cleared: clearing it runs transferKeyTyped, which
        // shows the code from them.
        m_transferKey = newTransferKey;
        m_schoolCode = TransferKey::CheckCode(newTransferKey);
        txtClaveTraspaso->clear();
        showTransferKeyCode();
    }
    // Read back instead of assumed, because an empty box keeps the old password and the new hash
    // is made outside this method.
    Recordset stored = oCliente->ObrirRecordset(QStringLiteral("SELECT Clave FROM CONFIG"));
    m_storedHash = stored.Eof() ? QString() : stored.Fields(QStringLiteral("Clave")).toString();
    txtClave->clear();
    // The running program takes over the new audio folder here.
    cRutaAudio = StoredFolder(txtSonidos->text());

    const SystemChoice system = ChooseSystem(cmbSistema->currentIndex(), lWin2000, nWinXP);
    // An invalid choice leaves both globals and the settings file alone; a valid but unchanged one
    // does not write the file.
    if (system.valid) {
        lWin2000 = system.lWin2000;
        nWinXP = system.nWinXP;
        if (system.changed)
            SettingsFile::WriteUser(QLatin1String(SettingsFile::Properties), QStringLiteral("WIN2000"), system.value);
    }
    // Kept in the settings file, which can be read before a database is open. cRutaBD is not
    // changed here.
    SettingsFile::WriteUser(QLatin1String(SettingsFile::Properties), QStringLiteral("RUTA"),
                            txtDatos->text().trimmed());

    m_result = Saved;
    // Only a first run closes with this notice and the offer to create a student.
    if (m_firstRun) {
        const int answer = oIdioma->MessageBox(
            QStringLiteral("La configuración del programa ha sido establecida") + CR + CR
                + QStringLiteral("Recuerde que deberá entrar la clave de acceso del profesor ") + CR
                + QStringLiteral("para modificar las opciones de la ") + CR
                + QStringLiteral("configuración, crear alumnos u otros mantenimientos ") + CR
                + QStringLiteral("del programa. ") + CR + CR
                + QStringLiteral("¿ Desea crear un alumno ahora ?"),
            68, windowTitle(), 7);
        if (answer == vbYes) {
            // Hidden first so that the student screen is not stacked on this one; it gets this
            // dialog's parent for the same reason, as a hidden window is no use as an owner.
            hide();
            Alumnos alumnos(parentWidget());
            alumnos.Activar();
        }
    }
    // Set before done(), so that closeEvent and reject let the dialog go without asking a second
    // time.
    m_closing = true;
    done(QDialog::Accepted);
}

// On a first run leaving without saving ends the program (asked first); true when leaving.
bool SettingsScreen::confirmLeaving()
{
    // After a first run is behind, leaving needs no question: the stored row stays as it was.
    if (!m_firstRun) {
        m_result = Cancelled;
        return true;
    }
    const int answer = oIdioma->MessageBox(
        QStringLiteral("¿ Desea salir del programa sin configurarlo ?"), 308, windowTitle(), 12);
    // Anything but Yes stays in the dialog, with m_result untouched.
    if (answer != vbYes)
        return false;
    // Set only after a Yes, together with the LeaveProgram result that Activar returns to its
    // caller.
    nAlumnoActual = -1;
    m_result = LeaveProgram;
    return true;
}

// Asks first and closes after, so a refused question leaves m_closing false and the dialog fully
// usable.
void SettingsScreen::cancelar()
{
    if (!confirmLeaving())
        return;
    m_closing = true;
    done(QDialog::Rejected);
}

// Escape leaves as Cancelar does.
void SettingsScreen::reject()
{
    // QDialog's own closeEvent calls reject() on a visible dialog. Once leaving is confirmed it
    // has to reach the base class, or the question would come twice.
    if (m_closing) {
        QDialog::reject();
        return;
    }
    cancelar();
}

void SettingsScreen::closeEvent(QCloseEvent* event)
{
    // Nothing to ask when leaving has been settled already or the dialog is not on screen.
    if (m_closing || !isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    if (!confirmLeaving()) {
        // Ignoring the event is what keeps the window open after the title bar's close button.
        event->ignore();
        return;
    }
    // Must come before the base call, which comes back through reject().
    m_closing = true;
    QDialog::closeEvent(event);
}

// --- Buttons ---------------------------------------------------------------------------

void SettingsScreen::chooseDatabase()
{
    Dialeg->setWindowTitle(QStringLiteral("Buscar archivo PULSORIA.MDB"));
    Dialeg->setFileMode(QFileDialog::ExistingFile);
    Dialeg->setAcceptMode(QFileDialog::AcceptOpen);
    // File names keep their Windows case ("Pulsoria.MDB"); the filter takes both.
    Dialeg->setNameFilter(QStringLiteral("Acces (*.mdb *.MDB *.Mdb)"));
    // The dialog is shared, so a file picked earlier, such as a logo, must not remain selected.
    Dialeg->selectFile(QString());
    if (Dialeg->exec() == QDialog::Accepted && !Dialeg->selectedFiles().isEmpty()) {
        const QString chosen = Dialeg->selectedFiles().constFirst();
        // Checked again because the filter only limits what is listed, not what can be typed as a
        // name.
        if (hasExtension(chosen, {"MDB"}))
            txtDatos->setText(chosen);
        else
            oIdioma->MessageBox(QStringLiteral("El archivo ") + chosen.trimmed()
                                    + QStringLiteral(" no tiene la extension .MDB"),
                                48, windowTitle(), 5, chosen.trimmed());
    }
    // The focus returns to the path whether a file was taken, refused or cancelled.
    txtDatos->setFocus();
}

void SettingsScreen::chooseAudioFolder()
{
    Dialeg->setWindowTitle(QStringLiteral("Buscar carpeta"));
    Dialeg->setFileMode(QFileDialog::Directory);
    Dialeg->setAcceptMode(QFileDialog::AcceptOpen);
    // Switched on only for this run and off again below on both outcomes; left on, it would hide
    // the files from the database and logo choosers.
    Dialeg->setOption(QFileDialog::ShowDirsOnly, true);
    if (Dialeg->exec() == QDialog::Accepted && !Dialeg->selectedFiles().isEmpty()
        && !Dialeg->selectedFiles().constFirst().isEmpty())
        txtSonidos->setText(Dialeg->selectedFiles().constFirst());
    Dialeg->setOption(QFileDialog::ShowDirsOnly, false);
    txtSonidos->setFocus();
}

// Cancelling, or any failure, keeps the earlier logo, because the members are replaced only after
// the picture has loaded.
void SettingsScreen::chooseLogo()
{
    Dialeg->setWindowTitle(QStringLiteral("Seleccionar una imagen"));
    Dialeg->setFileMode(QFileDialog::ExistingFile);
    Dialeg->setAcceptMode(QFileDialog::AcceptOpen);
    Dialeg->setNameFilter(QStringLiteral("*.bmp;*.gif;*.jpg (*.bmp *.gif *.jpg *.BMP *.GIF *.JPG)"));
    if (Dialeg->exec() != QDialog::Accepted || Dialeg->selectedFiles().isEmpty())
        return;
    const QString file = Dialeg->selectedFiles().constFirst();
    if (file.trimmed().isEmpty())
        return;
    QFile in(file);
    QPixmap picture;
    QByteArray bytes;
    // A wrong extension, a file that cannot be opened and bytes that are no picture all leave the
    // pixmap null, so one message covers the three.
    if (hasExtension(file, {"GIF", "BMP", "JPG"}) && in.open(QIODevice::ReadOnly)) {
        // The file's own bytes are what gets stored; the pixmap only proves that they can be
        // decoded, so the logo is not recompressed.
        bytes = in.readAll();
        picture.loadFromData(bytes);
    }
    if (picture.isNull()) {
        oIdioma->MessageBox(QStringLiteral("El fichero introducido para el logotipo debe ser ") + CR
                                + QStringLiteral("un fichero con extensión BMP, GIF o JPG"),
                            16, windowTitle(), 9);
        return;
    }
    // Kept with the screen and stored with the row when it is saved.
    m_logo = bytes;
    // Tells Write that these bytes were chosen here and not loaded from the row.
    m_logoChosen = true;
    showLogo(m_logo);
}

// Fits the picture inside the label without distorting it: 400 x 400 in the 120 x 90 box becomes
// 90 x 90. Empty or unreadable bytes clear the label, so an earlier logo does not stay on show.
void SettingsScreen::showLogo(const QByteArray& bytes)
{
    QPixmap picture;
    if (!bytes.isEmpty() && picture.loadFromData(bytes))
        imgFondo->setPixmap(picture.scaled(imgFondo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgFondo->clear();
}

// Opens on the finger's present colour. Cancelling changes nothing, and neither does a colour
// whose value is not above 0; an accepted one stays in the swatch until takeFields reads it.
void SettingsScreen::chooseColour(int element)
{
    DialegColor->setCurrentColor(ColourOf(colourOf(element)));
    if (DialegColor->exec() != QDialog::Accepted)
        return;
    const int value = ColourValue(DialegColor->selectedColor());
    if (value > 0)
        setColour(element, value);
}
