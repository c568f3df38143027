/*
 * Builds the common frame of a maintenance dialog and ties its navigator, edit bar and key field
 * to virtual hooks that a screen overrides. A screen adds its labels, fields and buttons, then
 * binds one recordset to the navigator and the edit bar. From then on signals drive it: the
 * navigator's click leads to Mostrar, the edit bar's events to their handlers, and leaving field 1
 * to keyFieldLeft, which looks the code up and shows its row or starts a new one. Messages and
 * count queries go through the shared oIdioma and oCliente.
 */
#include "widgets/MaintenanceScreen.h"

#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmdSalir.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/TxtBoxDB.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

MaintenanceScreen::MaintenanceScreen(const QString& objectName, const QString& exitName,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = Label1->font();
    headingFont.setBold(true);
    // Scaled from the label's own font, so the heading follows the application's size: 10 points
    // become 16.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    Label1->setFont(headingFont);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));

    // Made in the order Tab takes them below the fields, which each screen makes after these
    // and Tab reaches first: the print button's row, then the navigator, the edit bar and the
    // exit.
    cmdImprimir = new QToolButton(this);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    cmdImprimir->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                          style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    cmdImprimir->setIconSize(QSize(24, 24));
    cmdImprimir->setToolTip(QStringLiteral("Imprimir"));
    // The member has the same name as its class, so the class needs the leading :: here.
    Botonera = new ::Botonera(this);
    Botonera->setObjectName(QStringLiteral("Botonera"));
    BotonsBD = new ::BotonsBD(this);
    BotonsBD->setObjectName(QStringLiteral("BotonsBD"));
    cmdSalir = new CmdSalir(this);
    cmdSalir->setObjectName(exitName);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Image1);
    heading->addWidget(Label1, 1);
    Campos = new QGridLayout;
    Campos->setColumnStretch(1, 1);
    Botons = new QHBoxLayout;
    Botons->addWidget(cmdImprimir);
    Botons->addStretch();
    auto* bars = new QHBoxLayout;
    bars->addWidget(Botonera);
    bars->addStretch();
    bars->addWidget(BotonsBD);
    bars->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(Campos);
    layout->addStretch();
    layout->addLayout(Botons);
    layout->addLayout(bars);

    // The first addButton chains its button after this one, so it must be set before a screen adds
    // any.
    m_lastRowButton = cmdImprimir;

    setMinimumWidth(560);
    // The connections need both bars to exist. Their lambdas call the hooks virtually when a
    // signal arrives, so once the derived screen is built they reach its overrides.
    connectEvents();
}

MaintenanceScreen::~MaintenanceScreen() = default;

void MaintenanceScreen::addButton(QWidget* button)
{
    // The row ends in a stretch and the button goes in just before it: with only the print button
    // and the stretch the count is 2, so the first added button gets index 1.
    Botons->insertWidget(Botons->count() - 1, button);
    // Made after the fields, it is taken back into its row's place.
    setTabChain({m_lastRowButton, button});
    m_lastRowButton = button;
}

void MaintenanceScreen::connectEvents()
{
    connect(Botonera, &::Botonera::ClickGeneral, this, [this] { Mostrar(); });
    connect(BotonsBD, &::BotonsBD::ClickCmdNuevo, this, [this] { Nuevo(); });
    connect(BotonsBD, &::BotonsBD::ClickCmdEditar, this, [this] { Editar(); });
    connect(BotonsBD, &::BotonsBD::ClickCmdActualizar, this, [this] { Actualizar(); },
            Qt::DirectConnection);
    connect(BotonsBD, &::BotonsBD::ClickCmdCancelar, this, [this] { Cancelado(); });
    connect(BotonsBD, &::BotonsBD::ClickCmdBorrar, this, [this](bool deleted) { Borrado(deleted); });
    // Direct, so the handler has written its answer through go before the bar's emit returns.
    connect(BotonsBD, &::BotonsBD::ValidateCmdEditar, this, [this](bool* go) { ValidarEditar(go); },
            Qt::DirectConnection);
    connect(BotonsBD, &::BotonsBD::ValidateCmdActualizar, this,
            [this](bool* go) { ValidarActualizar(go); }, Qt::DirectConnection);
    connect(BotonsBD, &::BotonsBD::ValidateCmdBorrar, this, [this](bool* go) { ValidarBorrar(go); },
            Qt::DirectConnection);
}

void MaintenanceScreen::Traduccio()
{
    BotonsBD->setTraduccio(oIdioma);
    cmdSalir->setTraduccio(oIdioma);
}

QLabel* MaintenanceScreen::addLabel(int element, const QString& caption)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("lblLabels_%1").arg(element));
    lblLabels[element] = label;
    return label;
}

TxtBoxDB* MaintenanceScreen::addField(int element, QLabel* label, int row, int maxLength,
                                      bool digits)
{
    auto* field = new TxtBoxDB(this);
    field->setObjectName(QStringLiteral("txtFields_%1").arg(element));
    field->setNumeros(digits);
    field->setMaxLength(maxLength);
    field->setEnabled(true);
    txtFields[element] = field;
    // Element 1 is the key code, and leaving it is what runs the key rule.
    if (element == 1)
        connect(field, &TxtBoxDB::LostFocus, this, &MaintenanceScreen::keyFieldLeft);
    if (label) {
        label->setBuddy(field->Text1);
        Campos->addWidget(label, row, 0);
    }
    Campos->addWidget(field, row, 1);
    return field;
}

void MaintenanceScreen::bindRecordset(const Recordset& recordset)
{
    m_records = recordset;
    Botonera->setRecordset(m_records);
    // The bar takes the recordset the navigator hands back, so the navigator must be given its own
    // first.
    BotonsBD->setRecordset(Botonera->Recordset());
    BotonsBD->setBotonera(Botonera);
}

bool MaintenanceScreen::hasCurrentRow() const
{
    // The IsNothing test comes first because the others ask the recordset itself. An empty
    // recordset, or one moved past either end, has no current row.
    return !m_records.IsNothing() && m_records.RecordCount() > 0 && !m_records.Eof()
        && !m_records.Bof();
}

void MaintenanceScreen::Borrado(bool)
{
    // With no rows left there is nothing to move to, yet Mostrar still runs, so a screen's display
    // must cope with having no current row.
    if (!m_records.IsNothing() && m_records.RecordCount() > 0)
        m_records.MoveLast();
    Mostrar();
}

void MaintenanceScreen::Cancelado()
{
    // Cleared before Nuevo runs, so a screen's handler no longer finds the abandoned row marked as
    // new.
    BotonsBD->Registre_Nou = false;
    Nuevo();
    Botonera->setEnabled(true);
}

void MaintenanceScreen::lockKeyForNewEntry()
{
    // Field 1 must have been added before this runs; a screen whose key spans more fields
    // overrides it.
    txtFields[1]->setEnabled(false);
}

// Runs when the code field loses the focus. A field the screen has just locked (the display,
// a save) loses the focus too: only a field the user could type in counts.
void MaintenanceScreen::keyFieldLeft()
{
    TxtBoxDB* code = txtFields[1];
    // The flag keeps the rule from starting again inside itself when the display or the lock below
    // takes the focus from the field.
    if (m_inKeyRule || !code->Enabled())
        return;
    m_inKeyRule = true;
    const QString typed = code->IsEmpty() ? QStringLiteral("0") : code->Text().trimmed();
    // An existing row wins over adding. If 12 is not found and keyAllowed accepts it, the key is
    // locked and a new row begins; a blank, 0 or text that is no number converts to 0, and nothing
    // starts.
    if (Botonera->Find(criteriaForKey(typed))) {
        Mostrar();
        BotonsBD->Reset();
    } else if (typed.toInt() != 0 && keyAllowed(typed.toInt())) {
        lockKeyForNewEntry();
        // Set before editing starts, so the screen's edit handler knows the row is new.
        BotonsBD->Registre_Nou = true;
        BotonsBD->setEstat(::BotonsBD::Editar);
    }
    m_inKeyRule = false;
}

int MaintenanceScreen::numberOf(int element) const
{
    // The at call throws for an element the screen never added, where [] would insert an entry and
    // could not be used on a const map.
    return txtFields.at(element)->Text().trimmed().toInt();
}

int MaintenanceScreen::say(const ScreenMessage& message)
{
    const QString spanish = QString::fromUtf8(message.spanish);
    // Without a localisation object the Spanish text is shown as it stands and the catalogue
    // number goes unused.
    if (!oIdioma)
        return MsgBox(spanish, message.icon, windowTitle());
    return oIdioma->MessageBox(spanish, message.icon, windowTitle(), message.number);
}

int MaintenanceScreen::count(const QString& sql, const QVariantList& values)
{
    Recordset rs = oCliente->ObrirRecordset(sql, values);
    // A query that returns no row counts as 0.
    const int total = rs.Eof() ? 0 : rs.Fields(0).toInt();
    rs.Close();
    return total;
}

QString MaintenanceScreen::rowText(const QString& field, bool trim) const
{
    const QString text = m_records.Fields(field).toString();
    return trim ? text.trimmed() : text;
}
