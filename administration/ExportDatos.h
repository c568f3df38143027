#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TransferRetry;

// Writes the current student's data to a removable volume (the transfer file), and, when
// asked, removes his rows afterwards. Interactive from the File menu; automatic (no question,
// rows always removed) from the key-diskette save.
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

    TransferRetry* retry_;
    bool exported_ = false;
    bool running_ = false;
};
