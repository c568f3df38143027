/*
 * Checks the two database paths, reads the teacher's password from the open database and runs the
 * import on a worker thread while the dialog shows its progress. Control goes from importar, which
 * validates, to start, which launches the thread, and ends in done, back on the screen's thread.
 * The shared state is m_worker: it is set from start until done, and while it is set the dialog
 * refuses to close and a second import cannot begin. The worker never touches a widget directly;
 * its steps and its result come back as queued calls.
 */
#include "maintenance/Importa50.h"

#include "core/DatabaseErrorMessage.h"
#include "core/Plugins.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "maintenance/PathBox.h"
#include "maintenance/PreviousDatabase.h"
#include "maintenance/PreviousVersionImport.h"
#include "localisation/OwnMessages.h"
#include "widgets/NamedControls.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const IntroText =
    "Este proceso se encargará de realizar la importación de todos los datos de una versión de PULSORIA Pro 5.0 a "
    "la versión de PULSORIA Pro 6.0. Importará datos de los alumnos, histórico de todos los alumnos, pruebas de "
    "control y los ejercicios creados por el profesor.";
const char* const SourceText =
    "Por favor entre la ruta donde se encuentra el archivo PULSORIA.MDB de la versión PULSORIA Pro 5.0";
const char* const TargetText =
    "Por favor entre la ruta donde se encuentra el archivo PULSORIA.MDB de la versión PULSORIA Pro 6.0";
const char* const ServerText =
    "Para una mayor seguridad del sistema recomendamos ejecutar este proceso desde el servidor.";
const char* const WarningText =
    "Recuerde que la importación de datos de la versión 5.0 implicará el borrado de todos los datos que haya "
    "actualmente en la versión 6.0 de PULSORIA PRO.";
const char* const SourceDescription = "PULSORIA.MDB (versión 5.0)";
const char* const TargetDescription = "PULSORIA.MDB (versión 6.0)";

// Serves the constants above, which are char pointers; QStringLiteral accepts only a literal.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QLabel* wrappedLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(utf8(text), parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit* pathBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    PathBox::install(box);
    return box;
}

QToolButton* fileButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DialogOpenButton));
    return button;
}

} // namespace

Importa50::Importa50(QWidget* parent) : QDialog(parent), busyTimeoutMs(Cliente::BusyTimeoutMs)
{
    setObjectName(QStringLiteral("Importa50"));
    setWindowTitle(utf8("Importación de datos de Pulsoria Pro 5.0"));

    txtPuls50 = pathBox("txtPuls50", this);
    cmdFile50 = fileButton("cmdFile50", this);
    txtPuls60 = pathBox("txtPuls60", this);
    cmdFile60 = fileButton("cmdFile60", this);
    oGauge = new QProgressBar(this);
    oGauge->setObjectName(QStringLiteral("oGauge"));
    // The range is the job's number of steps, so the step passed to the progress callback is used
    // as the bar's value without scaling.
    oGauge->setRange(0, PreviousVersionImport::Steps);
    oGauge->setVisible(false);
    cmdImportar = namedButton(QStringLiteral("cmdImportar"), QStringLiteral("Import&ar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);
    Dialeg = new QFileDialog(this);
    Dialeg->setObjectName(QStringLiteral("Dialeg"));

    auto* files = new QGridLayout;
    files->addWidget(wrappedLabel(SourceText, this), 0, 0, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("5.0"), this), 1, 0);
    files->addWidget(txtPuls50, 1, 1);
    files->addWidget(cmdFile50, 1, 2);
    files->addWidget(wrappedLabel(TargetText, this), 2, 0, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("6.0"), this), 3, 0);
    files->addWidget(txtPuls60, 3, 1);
    files->addWidget(cmdFile60, 3, 2);
    files->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImportar);
    buttons->addWidget(cmdCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(IntroText, this));
    layout->addLayout(files);
    layout->addWidget(wrappedLabel(ServerText, this));
    layout->addWidget(wrappedLabel(WarningText, this));
    layout->addStretch();
    layout->addWidget(oGauge);
    layout->addLayout(buttons);
    resize(560, 400);

    connect(cmdFile50, &QToolButton::clicked, this, [this] { chooseFile(txtPuls50, SourceDescription); });
    connect(cmdFile60, &QToolButton::clicked, this, [this] { chooseFile(txtPuls60, TargetDescription); });
    connect(cmdImportar, &QPushButton::clicked, this, &Importa50::importar);
    // Connected to the override, so the button obeys the same Importing() test as the Escape key,
    // which QDialog also turns into reject().
    connect(cmdCancelar, &QPushButton::clicked, this, &Importa50::reject);
}

Importa50::~Importa50()
{
    // The thread's function uses this object and oGauge, so both must outlive it: destruction
    // blocks here until the import ends.
    if (m_worker)
        m_worker->wait();
}

void Importa50::Activar(bool)
{
    txtPuls60->setText(cRutaBD);
    // The Access reader is loaded with the screen, not on the import's worker thread.
    Plugins::load<PreviousJetReader>("jet");
    exec();
}

bool Importa50::Importing() const
{
    // Stays true after the copy itself has ended, until done has run. The pointer is set and
    // cleared on the screen's thread only, so it needs no lock.
    return m_worker != nullptr;
}

void Importa50::reject()
{
    // A request made during an import is dropped, not postponed: the user has to cancel again
    // afterwards.
    if (!Importing())
        QDialog::reject();
}

void Importa50::closeEvent(QCloseEvent* event)
{
    if (Importing())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// The path of a database file chosen in the file dialog, or an empty text.
QString Importa50::buscarArchivo(const QString& descripcion)
{
    Dialeg->setAcceptMode(QFileDialog::AcceptOpen);
    Dialeg->setFileMode(QFileDialog::ExistingFile);
    Dialeg->setWindowTitle(QStringLiteral("Buscar archivo ") + descripcion);
    Dialeg->setNameFilter(QStringLiteral("Acces (*.mdb)"));
    Dialeg->selectFile(QString());
    if (Dialeg->exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty text for an empty list, where indexing it would be invalid.
    const QString name = Dialeg->selectedFiles().value(0);
    if (name.isEmpty())
        return {};
    // The name filter only narrows what is listed, so the ending is tested again. Upper case makes
    // the test ignore case: "datos.mdb" yields "MDB" and passes.
    if (name.right(3).toUpper() == QLatin1String("MDB"))
        return name;
    oIdioma->MessageBox(QStringLiteral("El archivo ") + name.trimmed() + QStringLiteral(" no tiene la extension .MDB"),
                        vbExclamation, windowTitle(), 5, name.trimmed());
    return {};
}

void Importa50::chooseFile(QLineEdit* box, const char* descripcion)
{
    const QString chosen = buscarArchivo(utf8(descripcion));
    // A cancelled or refused choice comes back empty and leaves the path already in the box. The
    // focus goes to the box in both cases.
    if (!chosen.isEmpty())
        box->setText(chosen);
    box->setFocus();
}

void Importa50::refuse(const QString& text, QLineEdit* focus)
{
    MsgBox(text, vbCritical, windowTitle());
    focus->setFocus();
}

// The checks run from the cheapest on, and the first that fails shows its message, puts the focus
// on the box concerned and ends the attempt. Nothing has been started or changed until start is
// reached.
void Importa50::importar()
{
    if (Importing())
        return;
    const QString source = txtPuls50->text().trimmed();
    const QString target = txtPuls60->text().trimmed();
    const QString invalid = utf8(" no es válido \r\n\r\nPor favor valide el archivo");
    if (source.isEmpty()) {
        refuse(QStringLiteral("No se ha entrado el archivo a importar de Pulsoria Pro 5.0"), txtPuls50);
        return;
    }
    if (target.isEmpty()) {
        refuse(QStringLiteral("No se ha entrado el archivo a importar de Pulsoria Pro 6.0"), txtPuls60);
        return;
    }
    // isFile is false for a path that does not exist and also for a folder, so both are refused.
    if (!QFileInfo(source).isFile()) {
        refuse(QStringLiteral("El archivo entrado de Pulsoria Pro 5.0") + invalid, txtPuls50);
        return;
    }
    if (!QFileInfo(target).isFile()) {
        refuse(QStringLiteral("El archivo entrado de Pulsoria Pro 6.0") + invalid, txtPuls60);
        return;
    }

    // Read through oCliente here, on the screen's thread, and carried in the job by value, so the
    // thread's function has no need of oCliente. It comes from the database in use, even when
    // txtPuls60 names another file.
    QVariant teacherPassword;
    try {
        // Table name: the program's own.
        Recordset config = oCliente->ObrirRecordset(QStringLiteral("Config"));
        // Without a row in Config there is no password to hand to the job, so the import stops
        // before the thread exists.
        if (config.Eof()) {
            refuse(MsgText(Msg::PreviousImportNotDone) + QStringLiteral("\r\n\r\n") + MsgText(Msg::PreviousImportNoSettings), txtPuls60);
            return;
        }
        teacherPassword = config.Fields(QStringLiteral("Clave")).Value();
    } catch (const DatabaseError& error) {
        ShowDatabaseError(error, windowTitle(), MsgText(Msg::PreviousImportNotDone));
        return;
    }
    start(source, target, teacherPassword);
}

void Importa50::start(const QString& source, const QString& target, const QVariant& teacherPassword)
{
    // The thread's function holds its own copy of the job: it outlives this call, and a later
    // change to busyTimeoutMs or hashThreads does not reach a running import.
    PreviousVersionImport job;
    job.source = source;
    job.target = target;
    job.teacherPassword = teacherPassword;
    job.busyTimeoutMs = busyTimeoutMs;
    job.hashThreads = hashThreads;
    oGauge->setValue(0);
    oGauge->setVisible(true);
    setBusy(true);
    m_worker = QThread::create([this, job] {
        // Stays empty when Run returns normally; done takes an empty text as success.
        QString failure;
        try {
            job.Run([this](int step) {
                // Run calls back on the worker thread, while widgets may be used only on the GUI
                // thread, so the new value is queued there. The step is captured by value because
                // the callback has returned by then.
                QMetaObject::invokeMethod(oGauge, [this, step] { oGauge->setValue(step); }, Qt::QueuedConnection);
            });
        } catch (const ImportFailure& error) {
            failure = error.Description();
        }
        // Queued after the steps from the same thread, so the bar receives its last step before
        // done runs.
        QMetaObject::invokeMethod(this, [this, failure] { done(failure); }, Qt::QueuedConnection);
    });
    // Started only once m_worker is set, so done finds the pointer however quickly the import
    // ends.
    m_worker->start();
}

void Importa50::done(const QString& failure)
{
    // done is queued from inside the thread's function, so the thread may still be finishing.
    // Deleting a running QThread is a fatal error, hence the wait first.
    m_worker->wait();
    delete m_worker;
    // Cleared before the signal and the messages, so Importing() is already false for whoever
    // reacts to Finished.
    m_worker = nullptr;
    setBusy(false);
    if (failure.isEmpty()) {
        // The import gathered the statistics of what it filled, on a connection of its own.
        if (oCliente && oCliente->IsOpen())
            oCliente->ReloadStatistics();
        // Emitted before accept, so directly connected receivers run while the screen is still
        // open.
        emit Finished(true);
        accept();
        return;
    }
    // After a failure the screen stays open with both paths in place, ready for another attempt;
    // start shows the bar again from 0.
    oGauge->setVisible(false);
    MsgBox(MsgText(Msg::PreviousImportNotDone) + QStringLiteral("\r\n\r\n") + failure + QStringLiteral("\r\n\r\n")
               + MsgText(Msg::PreviousImportUnchanged),
           vbCritical, windowTitle());
    emit Finished(false);
}

void Importa50::setBusy(bool busy)
{
    // The casts give the list a single element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget* control : {static_cast<QWidget*>(txtPuls50), static_cast<QWidget*>(txtPuls60),
                             static_cast<QWidget*>(cmdFile50), static_cast<QWidget*>(cmdFile60),
                             static_cast<QWidget*>(cmdImportar), static_cast<QWidget*>(cmdCancelar)})
        control->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}
