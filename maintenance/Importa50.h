#pragma once

#include <QDialog>

class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QToolButton;

// The import of the previous version's database (PULSORIA Pro 5.0) into a database of this
// version, by default the one in use. Spanish in every language. The copy runs on a worker
// thread with connections of its own; the screen follows it and cannot be closed meanwhile.
//
//   Importa50 screen(parent);
//   screen.Activar();                 // modal
class Importa50 : public QDialog
{
    Q_OBJECT

public:
    explicit Importa50(QWidget* parent = nullptr);
    ~Importa50() override;

    // Puts the path of the database in use into txtPuls60 and shows the screen modally.
    void Activar(bool = true);

    // Whether an import is running.
    bool Importing() const;

    QLineEdit* txtPuls50;
    QToolButton* cmdFile50;
    QLineEdit* txtPuls60;
    QToolButton* cmdFile60;
    QProgressBar* oGauge;
    QPushButton* cmdImportar;
    QPushButton* cmdCancelar;
    QFileDialog* Dialeg;

    // Threads hashing the students' passwords (0: every core) and the wait for a busy target.
    int hashThreads = 0;
    int busyTimeoutMs;

signals:
    // An import has ended: imported (the screen closes), or not (a message has been shown).
    void Finished(bool imported);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString buscarArchivo(const QString& descripcion);
    void chooseFile(QLineEdit* box, const char* descripcion);
    void importar();
    void refuse(const QString& text, QLineEdit* focus);
    void start(const QString& source, const QString& target, const QVariant& teacherPassword);
    void done(const QString& failure);
    void setBusy(bool busy);

    QThread* m_worker = nullptr;
};
