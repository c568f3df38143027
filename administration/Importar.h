#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TransferRetry;
namespace StudentTransfer {
class Error;
}

// Adds the student of a transfer file on a removable volume to the program as a new student,
// with his results. Interactive from the File menu; automatic from the login's key diskette,
// where a file that does not verify is refused (an unsealed one is taken where this
// workstation has no school key either) and `Alumno` tells the new code.
class Importar : public QDialog
{
    Q_OBJECT

public:
    explicit Importar(QWidget* parent = nullptr);

    bool Automatic = false;
    // The transfer file to read, by its name in the volume's root; empty: the first one found.
    QString Archivo;
    void Activar();
    void Traduccio();
    // After a successful automatic import: the new student's code; 0 otherwise.
    int Alumno() const { return alumno_; }
    // Whether the last run imported a student.
    bool Importado() const { return imported_; }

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

    TransferRetry* retry_;
    int alumno_ = 0;
    int newCode_ = 0;
    bool imported_ = false;
    bool running_ = false;
};
