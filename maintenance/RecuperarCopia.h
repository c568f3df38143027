#pragma once

#include "core/ZIP.h"
#include "db/Cliente.h"

#include <QDialog>

class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The restore screen: puts an automatic backup (chosen by its weekday) or any backup file,
// archive or database, back in place of the database, which stays open throughout. Spanish in
// every language.
//
//   RecuperarCopia screen(parent);
//   screen.Activar();                 // modal
class RecuperarCopia : public QDialog
{
    Q_OBJECT

public:
    explicit RecuperarCopia(QWidget* parent = nullptr);

    void Activar();

    QLineEdit* txtCopia;
    // The seven weekday folders, Monday first; each item's data (Qt::UserRole) is its day
    // number as text, "1" for Sunday to "7" for Saturday.
    QTreeWidget* oTree;
    QLineEdit* txtFichero;
    QToolButton* cmdFile;
    QProgressBar* oGauge;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QFileDialog* Dialeg;

    // Bounds on the archive unpacked and the free space kept on the database's disk (tests
    // make them small).
    ZipLimits archiveLimits = BackupZipLimits;
    qint64 diskReserve = Cliente::DiskReserveBytes;

private:
    void chooseDay(QTreeWidgetItem* node);
    void chooseFile();
    void restore();
    bool confirmed();
    void step(int value);
    void fail(const QString& text, const QString& title);

    bool m_choosing = false;
};
