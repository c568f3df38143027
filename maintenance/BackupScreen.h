#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QStyle>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// What the backup screen (CopiaSeg) and the restore screen (RecuperarCopia) share: the box with
// the last backup (txtCopia), the file box and its button, the gauge, Aceptar and Cancelar, the
// file dialog. Spanish in every language.
//
// A new one builds its own controls after the constructor (between txtCopia and the file box:
// the creation order is the focus order), then calls buildFileControls, lays everything out with
// its explanations, fileRow() and buttonRow(), and answers Aceptar; Cancelar rejects.
class BackupScreen : public QDialog
{
    Q_OBJECT

public:
    QLineEdit* txtCopia = nullptr;
    QLineEdit* txtFichero = nullptr;
    QToolButton* cmdFile = nullptr;
    QProgressBar* oGauge = nullptr;   // 0 to 10
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    QFileDialog* Dialeg = nullptr;

protected:
    BackupScreen(const QString& name, const QString& title, QWidget* parent);

    // The file box, its button (with `fileIcon`), the gauge, Aceptar and Cancelar, the dialog.
    void buildFileControls(QStyle::StandardPixmap fileIcon);
    QHBoxLayout* fileRow() const;
    QHBoxLayout* buttonRow() const;
    // Asks for a file with the dialog; a chosen one goes into txtFichero.
    void askForFile(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, const QString& title,
                    const QStringList& filters);

    // A wrapping explanation.
    static QLabel* wrappedLabel(const char* text, QWidget* parent);
    // The stamp of the last backup as CONFIG keeps it (empty when none).
    static QString lastBackupStamp();
};
