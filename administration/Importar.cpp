/*
 * Runs the import of one student's transfer file from a dialog. A click on cmdImportar, or the
 * zero timer that Activar sets in automatic mode, settles which file to read, locks the buttons
 * and starts retry_. The job then reads the file and leaves its results in members; the succeeded
 * and failed handlers report them and close the dialog or unlock it for another try. Activar
 * clears the public results first, so they describe the latest showing only.
 */
#include "administration/Importar.h"

#include "administration/StudentTransfer.h"
#include "administration/TransferFileChoice.h"
#include "administration/TransferRetry.h"
#include "administration/Volumes.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The bar's maximum. QProgressBar ignores values outside its range, so if more than 12 steps are
// reported the bar stays at 12.
constexpr int Steps = 12;

} // namespace

Importar::Importar(QWidget* parent)
    : QDialog(parent),
      retry_(new TransferRetry(StudentTransfer::Error::NotFound, TransferRetry::notFoundDelayMs(), this))
{
    setObjectName(QStringLiteral("Importar"));
    setWindowTitle(QStringLiteral("Importar datos y ejercicios del alumno"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Los datos del alumno y toda la información acerca de sus ejercicios quedarán "
                                       "almacenados en el programa."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Por favor seleccione una unidad de disco  para leer los datos:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Unitat = new QComboBox(this);
    Unitat->setObjectName(QStringLiteral("Unitat"));
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setVisible(false);
    cmdImportar = namedButton(QStringLiteral("cmdImportar"), QStringLiteral("&Importar datos"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImportar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Unitat);
    layout->addWidget(Gauge);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    VolumeList::fill(Unitat);
    connect(cmdImportar, &QPushButton::clicked, this, &Importar::cmdImportar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Importar::reject);

    retry_->job = [this] {
        // Each run of the job counts from zero, so steps of an earlier attempt don't add to this
        // one.
        Gauge->setValue(0);
        const QString root = VolumeList::selectedRoot(Unitat);
        const QStringList files = StudentTransfer::TransferFiles(root);
        // With no file named or chosen, the volume's first is taken. On an empty list value(0)
        // gives an empty name, which the list doesn't contain, so the run ends with code 0 and
        // without an exception: succeeded, not failed, tells the user nothing was found.
        const QString file = file_.isEmpty() ? files.value(0) : file_;
        if (!files.contains(file)) {
            newCode_ = 0;
            return;
        }
        fileRead_ = file;
        const StudentTransfer::Import imported = StudentTransfer::ImportFile(
            *oCliente, QDir(root).filePath(file),
            [this](const StudentTransfer::Error& refusal) { return acceptUnverified(refusal); },
            [this] { Gauge->setValue(Gauge->value() + 1); }, admits);
        // Reached only when ImportFile returns; an exception leaves these members as they were and
        // goes on to failed.
        newCode_ = imported.code;
        known_ = imported.known;
        added_ = imported.added;
        origin_ = {root, file, imported.holder};
    };
    retry_->succeeded = [this] {
        running_ = false;
        if (newCode_ < 1) {
            oIdioma->MessageBox(QStringLiteral("No se ha encontrado ningun archivo de tipo MDB") + QChar(13)
                                    + QStringLiteral("No se importaran los datos"),
                                48, windowTitle(), 61);
            if (Automatic) {
                // Calls the base class directly: the override refuses while cmdCancelar is
                // disabled, as it is throughout automatic mode.
                QDialog::reject();
                return;
            }
            Gauge->setVisible(false);
            cmdImportar->setEnabled(true);
            cmdCancelar->setEnabled(true);
            return;
        }
        imported_ = true;
        if (Automatic)
            alumno_ = newCode_;
        Gauge->setValue(Steps);
        // A student already here is not added again: the user reads what came in of his file.
        // Chosen among several students' files, the user reads whom he brought in.
        if (!Automatic && known_) {
            const QString name = Nom_Alumno(newCode_).trimmed();
            // file_ stays empty when the volume held a single file and the caller named none;
            // fileRead_ then supplies the name the job used.
            const QString file = file_.isEmpty() ? fileRead_ : file_;
            MsgBox(added_ == 0 ? MsgText(Msg::TransferImportedKnownNone, name, file)
                               : MsgCount(Msg::TransferImportedKnown, added_, name, file),
                   vbInformation, windowTitle());
        }
        else if (chosen_)
            MsgBox(MsgText(Msg::TransferImportedWhom, Nom_Alumno(newCode_).trimmed(), file_), vbInformation,
                   windowTitle());
        accept();
    };
    retry_->failed = [this](const StudentTransfer::Error& error) {
        running_ = false;
        if (error.reason() == StudentTransfer::Reason::WrongPassword)
            oIdioma->MessageBox(QStringLiteral("La clave no es correcta"), 16, windowTitle(), 1);
        else
            MsgBox(NumberedText(error.Number(), error.UserText()), 48, windowTitle());
        if (Automatic) {
            QDialog::reject();
            return;
        }
        cmdImportar->setEnabled(true);
        cmdCancelar->setEnabled(true);
    };
    Traduccio();
}

void Importar::Traduccio()
{
    // Without a loaded language, or with language 0, the Spanish texts set in the constructor
    // stay.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmImportar())
        return;
    const CImportar* texts = oIdioma->frmImportar();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->LosDatosDelAlumno());
    Label2->setText(texts->PorFavor());
    cmdImportar->setText(texts->BotonImportar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

void Importar::Activar()
{
    alumno_ = 0;
    imported_ = false;
    origin_ = {};
    if (Automatic) {
        // Disabling this button also blocks Escape, since reject() checks it.
        cmdCancelar->setEnabled(false);
        cmdImportar->setEnabled(false);
        // Queued before exec() so that it fires inside the dialog's event loop; a rejection during
        // the import then has a running loop to end.
        QTimer::singleShot(0, this, &Importar::cmdImportar_Click);
    }
    exec();
}

// A file that does not verify (changed, of another key, not checkable here) carries rights and
// a password nobody vouches for: only a user with teacher rights may take it in, and only when
// asked; the question says why it did not verify.
bool Importar::acceptUnverified(const StudentTransfer::Error& refusal)
{
    // With a current code of 7 and lProfesor false, the file is refused without a question. A code
    // below 1 gets the question whatever lProfesor holds.
    if (Automatic || (nAlumnoActual >= 1 && !lProfesor))
        return false;
    // Keeps the text before the first carriage return; the question takes the place of the rest.
    // The second button, No, is the default, so a bare Enter refuses.
    const QString reason = refusal.Description().section(QChar(13), 0, 0);
    return MsgBox(reason + QChar(13) + MsgText(Msg::TransferImportAnyway),
                  vbYesNo + vbExclamation + vbDefaultButton2, windowTitle())
           == vbYes;
}

// Several students' files on the volume and none named by the caller: the user chooses whom to
// import (the automatic import's caller chooses before). A volume that cannot be read is left
// to the import, which says why.
bool Importar::chooseFile(const QString& root)
{
    // Set afresh at each click, so a choice made on a previous volume isn't looked for on this
    // one.
    file_ = Archivo;
    chosen_ = false;
    if (Automatic || !Archivo.isEmpty())
        return true;
    QStringList files;
    try {
        files = StudentTransfer::TransferFiles(root);
    } catch (const StudentTransfer::Error&) {
        return true;
    }
    // One file is picked up by the job as the first of its list; none ends there as not found.
    if (files.size() < 2)
        return true;
    TransferFileChoice choice(root, files, TransferFileChoice::Import, this);
    if (choice.exec() != QDialog::Accepted || choice.chosenFile().isEmpty())
        return false;
    file_ = choice.chosenFile();
    chosen_ = true;
    return true;
}

void Importar::cmdImportar_Click()
{
    if (running_)
        return;
    const QString root = VolumeList::selectedRoot(Unitat);
    if (root.isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("No se ha encontrado ningun archivo de tipo MDB") + QChar(13)
                                + QStringLiteral("No se importaran los datos"),
                            48, windowTitle(), 61);
        if (Automatic)
            QDialog::reject();
        return;
    }
    // Must come before running_ is set and the buttons are locked: cancelling the choice returns
    // here with the screen still usable.
    if (!chooseFile(root))
        return;
    running_ = true;
    cmdImportar->setEnabled(false);
    cmdCancelar->setEnabled(false);
    Gauge->setRange(0, Steps);
    Gauge->setValue(0);
    Gauge->setVisible(true);
    retry_->start();
}

void Importar::reject()
{
    // Both conditions are needed: in automatic mode running_ is still false until the timer fires,
    // and only the disabled button keeps the dialog open.
    if (!running_ && cmdCancelar->isEnabled())
        QDialog::reject();
}
