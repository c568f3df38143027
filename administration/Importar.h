#pragma once

#include "administration/TransferFileHolder.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TransferRetry;
namespace StudentTransfer {
class Error;
}

// Takes the student of a transfer file on a removable volume into the program with his results:
// as a new student, or, when the program holds him already, into his own rows (the user is told
// what came in). Interactive from the File menu, where a volume holding several students'
// files lets the user choose one and then says whom it imported; automatic from the login's key
// diskette, where a file that does not verify is refused (an unsealed one is taken where this
// workstation has no school key either) and `Alumno` tells the new code.
class Importar : public QDialog
{
    Q_OBJECT

public:
    explicit Importar(QWidget* parent = nullptr);

    bool Automatic = false;
    // The transfer file to read, by its name in the volume's root; empty: the only one found, or
    // (interactive, several found) the one the user chooses.
    QString Archivo;
    // When set, the password typed must open the file's student (given his stored hash), or
    // nothing is imported and the user is told the password is wrong.
    std::function<bool(const QString& passwordRecord)> admits;
    void Activar();
    void Traduccio();
    // After a successful automatic import: the new student's code; 0 otherwise.
    int Alumno() const { return alumno_; }
    // Whether the last run imported a student.
    bool Importado() const { return imported_; }
    // After an import: the file read and the student it held (the key-diskette session's origin).
    const TransferFileHolder::HeldFile& Origen() const { return origin_; }

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Unitat;
    QProgressBar* Gauge;
    QPushButton* cmdImportar;
    QPushButton* cmdCancelar;

protected:
    void reject() override;

private:
    void cmdImportar_Click();
    bool acceptUnverified(const StudentTransfer::Error& refusal);
    // The file of this run: Archivo, or the user's choice among several; false when he cancelled.
    bool chooseFile(const QString& root);

    TransferRetry* retry_;
    int alumno_ = 0;
    int newCode_ = 0;
    bool known_ = false;
    int added_ = 0;
    QString file_;
    QString fileRead_;
    TransferFileHolder::HeldFile origin_;
    bool chosen_ = false;
    bool imported_ = false;
    bool running_ = false;
};
