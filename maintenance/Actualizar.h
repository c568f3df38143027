#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ftp;

// The program update: fetches the update archive from the update server when needed, unpacks
// it into the update folder and asks the user to restart. Nothing unpacked is run or installed.
// Spanish only.
class Actualizar : public QDialog
{
    Q_OBJECT

public:
    explicit Actualizar(QWidget* parent = nullptr);

    // Sets the caption and shows the screen modally; the value is not used.
    void Activar(bool value = true);

    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lbEstado = nullptr;
    QProgressBar* oGaugeGen = nullptr;
    QProgressBar* oGaugePart = nullptr;
    QPushButton* cmdActualizar = nullptr;
    QPushButton* cmdCancelar = nullptr;

public slots:
    // While the update runs, closing cancels the transfer; the screen closes once it stopped.
    void reject() override;

private:
    void cmdActualizar_Click();
    void run();
    // False only when a download was needed and failed.
    bool Bajar_Archivo(ftp& client, const QString& remotePath, const QString& localPath);
    void unpack(const QString& localPath);
    void setEstado(const QString& text);
    void advance(int steps);

    bool running_ = false;
    bool cancelled_ = false;
    ftp* client_ = nullptr;
};
