#include "administration/ExportDatos.h"

#include "administration/StudentTransfer.h"
#include "administration/TransferOrigin.h"
#include "administration/TransferRetry.h"
#include "administration/Volumes.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/SamePlace.h"
#include "localisation/OwnMessages.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "widgets/NamedControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int Steps = 17;

} // namespace

ExportDatos::ExportDatos(QWidget* parent)
    : QDialog(parent),
      retry_(new TransferRetry(StudentTransfer::Error::PermissionDenied, TransferRetry::permissionDelayMs(), this))
{
    setObjectName(QStringLiteral("ExportDatos"));
    setWindowTitle(QStringLiteral("Exportar datos y ejercicios del alumno"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Los datos del alumno y toda la información acerca de sus ejercicios quedarán "
                                       "almacenados en un disco flexible."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Por favor seleccione una unidad de disco para guardar los datos:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Unitat = new QComboBox(this);
    Unitat->setObjectName(QStringLiteral("Unitat"));
    chBorrar = new QCheckBox(QStringLiteral("&Borrar datos después de exportar"), this);
    chBorrar->setObjectName(QStringLiteral("chBorrar"));
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setVisible(false);
    cmdExportar = namedButton(QStringLiteral("cmdExportar"), QStringLiteral("&Exportar datos"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExportar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Unitat);
    layout->addWidget(chBorrar);
    layout->addWidget(Gauge);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    VolumeList::fill(Unitat);
    connect(cmdExportar, &QPushButton::clicked, this, &ExportDatos::cmdExportar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &ExportDatos::reject);

    retry_->job = [this] {
        startGauge();
        writtenRowsStayed_.reset();
        // In a key-diskette session, the file he came from is his whatever changed in his record.
        const std::optional<TransferFileHolder::HeldFile> origin = TransferOrigin::Of(nAlumnoActual);
        try {
            outcome_ = StudentTransfer::Export(*oCliente, {nAlumnoActual, cNombreAlumno, VolumeList::selectedRoot(Unitat),
                                                           chBorrar->isChecked(),
                                                           [this] { Gauge->setValue(Gauge->value() + 1); },
                                                           replaceAnother_, origin});
        } catch (const StudentTransfer::Error& error) {
            writtenRowsStayed_ = error.written();
            throw;
        }
        // His saves go on to the file the exit wrote, or to his file where it stands when an
        // export from the File menu wrote it there (his own stick); any other is a copy, and the
        // stick he came from stays the one his exit goes back to.
        if (origin && (Automatic || samePlace(outcome_.file.root, origin->root)))
            TransferOrigin::Set(nAlumnoActual, outcome_.file);
    };
    retry_->succeeded = [this] {
        exported_ = true;
        rowsRemoved_ = outcome_.rowsRemoved;
        rowsKept_ = outcome_.keptForAnotherSession;
        insideElsewhereUnknown_ = outcome_.insideElsewhereUnknown;
        running_ = false;
        Gauge->setValue(Steps);
        accept();
    };
    retry_->failed = [this](const StudentTransfer::Error& error) {
        // Nothing of a failed run stays on the bar: the next one starts from nothing.
        Gauge->setVisible(false);
        Gauge->setValue(0);
        // Her own file written before the school's key was set is replaced at her exit too, when
        // she says so: it is the one road to a sealed file on her stick. Another's file, or one
        // of hers that cannot be read whole, is replaced only from the File menu.
        const bool ownUnsealed = error.reason() == StudentTransfer::Reason::OwnFileUnsealed;
        const bool replaceable = error.reason() == StudentTransfer::Reason::OtherStudentsFile
                                 || error.reason() == StudentTransfer::Reason::OwnFileUnreadable || ownUnsealed;
        if ((!Automatic || ownUnsealed) && !replaceAnother_ && replaceable && askReplace(error)) {
            replaceAnother_ = true;
            retry_->start();
            return;
        }
        running_ = false;
        replaceAnother_ = false;
        // The error's number and what happened, as the import's refusal reads.
        if (Automatic || !replaceable || ownUnsealed)
            MsgBox(NumberedText(error.Number(), error.UserText()), vbOKOnly, windowTitle());
        if (Automatic) {
            // Nothing more the user can do here; the rows stay in the database.
            QDialog::reject();
            return;
        }
        cmdExportar->setEnabled(true);
        cmdCancelar->setEnabled(true);
    };
    Traduccio();
}

void ExportDatos::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmExportar())
        return;
    const CExportar* texts = oIdioma->frmExportar();
    setWindowTitle(texts->Caption());
    Label1->setText(texts->LosDatosDelAlumno());
    Label2->setText(texts->PorFavor());
    chBorrar->setText(texts->BorrarDatos());
    cmdExportar->setText(texts->BotonExportar());
    cmdCancelar->setText(oIdioma->Cancelar());
}

void ExportDatos::Activar()
{
    if (Automatic) {
        chBorrar->setChecked(true);
        chBorrar->setEnabled(false);
        cmdCancelar->setEnabled(false);
        cmdExportar->setEnabled(false);
        QTimer::singleShot(0, this, &ExportDatos::cmdExportar_Click);
    }
    exec();
}

// Another student's file (or a file that is no student's) has the name of this one's: it is
// that student's only copy, so it goes only at the user's word; No leaves the screen open to
// choose another drive.
bool ExportDatos::askReplace(const StudentTransfer::Error& error)
{
    const QString what = error.Description().section(QChar(13), 0, 0);
    const bool ownUnsealed = error.reason() == StudentTransfer::Reason::OwnFileUnsealed;
    return MsgBox(what + QChar(13) + MsgText(ownUnsealed ? Msg::TransferReplaceUnsealedAsk : Msg::TransferReplaceAsk),
                  vbYesNo + vbExclamation + vbDefaultButton2, windowTitle())
           == vbYes;
}

void ExportDatos::startGauge()
{
    Gauge->setRange(0, Steps);
    Gauge->setValue(0);
    Gauge->setVisible(true);
    Gauge->repaint();
}

void ExportDatos::cmdExportar_Click()
{
    if (running_)
        return;
    if (VolumeList::selectedRoot(Unitat).isEmpty()) {
        MsgBox(MsgText(Msg::TransferNoVolume), vbExclamation, windowTitle());
        if (Automatic)
            QDialog::reject();
        return;
    }
    running_ = true;
    replaceAnother_ = false;
    cmdExportar->setEnabled(false);
    cmdCancelar->setEnabled(false);
    retry_->start();
}

// Cancelar and Escape leave without writing, but never during the export or in automatic mode.
void ExportDatos::reject()
{
    if (!running_ && cmdCancelar->isEnabled())
        QDialog::reject();
}
