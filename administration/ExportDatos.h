#pragma once

#include "administration/StudentTransfer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TransferRetry;

// Writes the current student's data to a removable volume (the transfer file), together with
// what a file of his there holds, and, when asked, removes his rows afterwards. Interactive from
// the File menu; automatic (no question, rows always removed) from the key-diskette save.
// Another student's file, or a file of his that cannot be read whole, is never replaced without
// asking; in automatic mode it is not replaced at all. In a key-diskette session the file
// written from the File menu on another volume is a copy: his exit still goes back to the stick
// he came from.
//
//   ExportDatos screen(parent);
//   VolumeList::select(screen.Unitat, root);
//   screen.Automatic = true;
//   screen.Activar();   // returns when the screen has closed
class ExportDatos : public QDialog
{
    Q_OBJECT

public:
    explicit ExportDatos(QWidget* parent = nullptr);

    bool Automatic = false;
    void Activar();
    void Traduccio();
    // Whether the last export wrote its file (and removed the rows when asked).
    bool Exportado() const { return exported_; }
    // Whether the last export also removed the student's rows: his session cannot go on.
    bool DatosBorrados() const { return rowsRemoved_; }
    // Whether the rows the last export was to remove stayed, since he is inside on another
    // workstation too.
    bool DatosConservados() const { return rowsKept_; }
    // Whether they stayed since it could not be told now whether he is inside elsewhere.
    bool InsideElsewhereUnknown() const { return insideElsewhereUnknown_; }
    // The file the last export wrote whole before it failed (his rows could not go, told why):
    // his work is there, and here too.
    const std::optional<TransferFileHolder::HeldFile>& WrittenRowsStayed() const { return writtenRowsStayed_; }

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Unitat;
    QCheckBox* chBorrar;
    QProgressBar* Gauge;
    QPushButton* cmdExportar;
    QPushButton* cmdCancelar;

protected:
    void reject() override;

private:
    void cmdExportar_Click();
    bool askReplace(const StudentTransfer::Error& error);
    void startGauge();

    TransferRetry* retry_;
    bool exported_ = false;
    bool rowsRemoved_ = false;
    bool rowsKept_ = false;
    bool insideElsewhereUnknown_ = false;
    std::optional<TransferFileHolder::HeldFile> writtenRowsStayed_;
    StudentTransfer::Exported outcome_;
    bool replaceAnother_ = false;
    bool running_ = false;
};
