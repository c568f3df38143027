#include "administration/GuardarDisket.h"

#include "administration/DiscoLlave.h"
#include "administration/ExportDatos.h"
#include "administration/TransferOrigin.h"
#include "administration/Volumes.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/OwnMessages.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

const QString Caption = QStringLiteral("Guardar los datos del alumno en ...");

// Nothing reached a volume: the student must know his work stayed on this workstation.
bool notSaved()
{
    MsgBox(MsgText(Msg::TransferNotSaved), vbExclamation, Caption);
    return false;
}

// The volume the student chooses for his data; empty when he cancels.
QString chosenVolume(QWidget* parent)
{
    DiscoLlave disco(parent);
    disco.setWindowTitle(Caption);
    disco.Label1->setText(QStringLiteral("Seleccione la unidad para guardar los ejercicios"));
    disco.exec();
    QCoreApplication::processEvents();
    return disco.cUnitatDisc.trimmed().isEmpty() ? QString() : disco.chosenRoot();
}

bool studentHere(int code)
{
    return oCliente->ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS WHERE CODIGO=?"), {code}).Fields(0).toInt() > 0;
}

} // namespace

bool Guardar_Disket(QWidget* parent)
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET FROM CONFIG"));
    if (config.Eof() || !config.Fields(QStringLiteral("DISKET")).toBool())
        return false;
    // His record went while he was inside (deleted on another workstation): nothing of his is
    // left here, and he is told so rather than that his work stays.
    if (nAlumnoActual >= 1 && !studentHere(nAlumnoActual)) {
        MsgBox(MsgText(Msg::TransferStudentGone), vbExclamation, Caption);
        return false;
    }

    // Come from a stick, he goes back to it: to the file he came from, wherever his stick is
    // mounted now; another stick in the drive is never written unasked.
    const std::optional<TransferFileHolder::HeldFile> origin = TransferOrigin::Of(nAlumnoActual);
    bool ownDisk = origin.has_value();
    for (;;) {
        QString root;
        if (ownDisk) {
            root = TransferOrigin::VolumeHolding(*origin);
            if (root.isEmpty()) {
                const int answer = MsgBox(MsgText(Msg::TransferOwnDiskMissing, QFileInfo(origin->root).fileName(), origin->name),
                                          vbYesNoCancel + vbExclamation, Caption);
                if (answer == vbYes)
                    continue;
                if (answer != vbNo)
                    return notSaved();
                ownDisk = false;
            }
        }
        if (root.isEmpty())
            root = chosenVolume(parent);
        if (root.isEmpty())
            return notSaved();
        ExportDatos exportDatos(parent);
        if (!VolumeList::select(exportDatos.Unitat, root))
            return notSaved();
        exportDatos.Automatic = true;
        exportDatos.Activar();
        if (exportDatos.Exportado()) {
            // Kept for his session elsewhere, or since that could not be told now: he is told which.
            if (exportDatos.DatosConservados())
                MsgBox(MsgText(exportDatos.InsideElsewhereUnknown() ? Msg::TransferSavedCannotTell : Msg::TransferSavedAlsoHere),
                       vbInformation, Caption);
            return true;
        }
        // His file is on his disk, whole; only his rows could not go (the export said why): he is
        // told where his work is, and another disk would only hold a copy.
        if (const std::optional<TransferFileHolder::HeldFile>& written = exportDatos.WrittenRowsStayed()) {
            MsgBox(MsgText(Msg::TransferSavedRowsStay, QFileInfo(written->root).fileName(), written->name), vbExclamation,
                   Caption);
            return false;
        }
        // The export said why (a full disk, another student's file of the same name): another
        // drive may do, or the work stays here, and he is told so.
        if (MsgBox(MsgText(Msg::TransferSaveElsewhere), vbYesNo + vbQuestion, Caption) != vbYes)
            return notSaved();
        ownDisk = false;
    }
}
