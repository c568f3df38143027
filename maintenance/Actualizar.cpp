/*
 * Runs the program update behind a modal dialog: it reads server and account from the settings
 * file, checks that the server answers, downloads the archive by FTP when CalBajarArchivo asks for
 * it, and unpacks it into the update folder. The click handler keeps running_ set for the whole of
 * run(), which lets events in through setEstado. A close request during that time lands in
 * reject(), which sets cancelled_ and tells client_ to stop; run() then closes the dialog itself.
 * The FTP plug-in has to be loaded before any transfer, so Activar loads it before showing the
 * screen.
 */
#include "maintenance/Actualizar.h"

#include "core/FailureClass.h"
#include "core/OffThread.h"
#include "core/Plugins.h"
#include "core/ProgramState.h"
#include "core/ZIP.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/SettingsFile.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "maintenance/DialogParts.h"
#include "maintenance/UpdateDecision.h"
#include "maintenance/ftp.h"
#include "widgets/NamedControls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <curl/curl.h>

#include <cerrno>
#include <cstring>

namespace {

const QString Nl = QStringLiteral("\r\n");

// `part` brings its own leading slash, so the slashes at the end of `folder` go first: "/home/"
// and "/version6" give "/home/version6". The root "/" is cut to nothing and gives "/version6".
QString joinFolder(const QString& folder, const QString& part)
{
    QString head = folder;
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    return head + part;
}

struct UpdateServer
{
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString databaseHost; // the PULSORIA row's `ftp`, never contacted
    SettingsReadFailure unreadable; // a settings file that is there and could not be read
};

// Host, port and account come from the workstation's settings file only: the database may have
// come from anywhere (an imported one carries its own PULSORIA row), and the account must never
// go to a host the school did not choose.
UpdateServer updateServer()
{
    // The four reads report into the same `unreadable`, so one test of its cause after the last
    // covers them all.
    UpdateServer server;
    server.host = SettingsFile::ReadProperty(QStringLiteral("FTP_SERVIDOR"), server.unreadable).trimmed();
    // toUShort gives 0 for an empty or non-numeric text and for a number above 65535; run() shows
    // that 0 as port 21.
    server.port = SettingsFile::ReadProperty(QStringLiteral("FTP_PORT"), server.unreadable).trimmed().toUShort();
    server.user = SettingsFile::ReadProperty(QStringLiteral("FTP_USUARI"), server.unreadable).trimmed();
    // Not trimmed like the other values: a space at either end can belong to the password.
    server.password = SettingsFile::ReadProperty(QStringLiteral("FTP_CONTRASENYA"), server.unreadable);
    if (server.unreadable.cause != 0)
        return server;
    // Read just for the message in run() about a server named only in the database. A failing
    // database leaves the name empty and does not stop the update.
    try {
        Recordset rs = oCliente->ObrirRecordset(QStringLiteral("Pulsoria"));
        if (!rs.Eof())
            server.databaseHost = rs.Fields(QStringLiteral("ftp")).Value().toString().trimmed();
    } catch (const DatabaseError&) {
    }
    return server;
}

// A settings file that could not be read is not one without a server: told by its cause.
QString settingsUnreadable(const SettingsReadFailure& failure)
{
    // The system's own error text goes to the log; the user gets the sentences chosen below.
    LogFailureDetail(QStringLiteral("update settings %1").arg(failure.path),
                     QString::fromLocal8Bit(std::strerror(failure.cause)));
    // Each answer opens with this head, which names the file; what follows it depends on the
    // cause.
    const QString head = MsgText(Msg::UpdateSettingsUnreadable, QDir::toNativeSeparators(failure.path)) + Nl + Nl;
    if (ClassOf(Failure::system(failure.cause)) == FailureClass::OutOfResources)
        return head + FailureSentence(FailureClass::OutOfResources, failure.path);
    if (failure.cause == EACCES || failure.cause == EPERM)
        return head + MsgText(Msg::UpdateSettingsNoPermission);
    // Trying again cannot help a folder standing where the file should be.
    if (failure.cause == EISDIR)
        return head + MsgText(Msg::FailureNotAFile, QDir::toNativeSeparators(failure.path));
    return head + FailureSentence(FailureClass::Other, failure.path);
}

// Why the archive did not come: a folder or file the server does not have is named (libcurl
// tells a folder it may not enter, missing or forbidden, from a file it does not have); a local
// write failure is told about the local file; anything else about the server.
QString notDownloaded(int code, const QString& host, const QString& folder, const QString& remotePath,
                      const QString& localPath)
{
    if (ClassOf(Failure::curl(code)) == FailureClass::NotFound)
        return code == CURLE_REMOTE_ACCESS_DENIED ? MsgText(Msg::UpdateServerFolderMissing, host, folder)
                                                  : MsgText(Msg::UpdateServerFileMissing, host, remotePath);
    // A write error happens on this computer, so both the class and the sentence are worked out
    // from the local path. With any other code the path stays empty and the host is named.
    const bool local = code == CURLE_WRITE_ERROR;
    return MsgText(Msg::UpdateNotDownloaded, cArchivoActualiza) + Nl + Nl
           + FailureSentence(ClassOf(Failure::curl(code, local ? localPath : QString())), local ? localPath : host);
}

} // namespace

Actualizar::Actualizar(QWidget* parent) : QDialog(parent)
{
    using namespace DialogParts;
    setObjectName(QStringLiteral("Actualizar"));
    setModal(true);

    Label1 = Explanation(this, "Label1",
                         QStringLiteral("Este proceso realizará una comprobación para determinar si existe "
                                        "alguna versión más reciente del programa PULSORIA PRO. En caso que "
                                        "hubiese una versión posterior el sistema realizará una actualización "
                                        "automática del programa."));
    Frame1 = new QGroupBox(QStringLiteral("Estado de la actualización"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lbEstado = new QLabel(Frame1);
    lbEstado->setObjectName(QStringLiteral("lbEstado"));
    oGaugeGen = new QProgressBar(Frame1);
    oGaugeGen->setObjectName(QStringLiteral("oGaugeGen"));
    // Five is the sum of the steps a complete update reports through advance(): 1 and 2 around the
    // change of folder, 1 after the transfer, 1 after unpacking.
    oGaugeGen->setRange(0, 5);
    oGaugeGen->setValue(0);
    oGaugePart = new QProgressBar(Frame1);
    oGaugePart->setObjectName(QStringLiteral("oGaugePart"));
    oGaugePart->setValue(0);
    auto* state = new QVBoxLayout(Frame1);
    state->addWidget(lbEstado);
    state->addWidget(oGaugeGen);
    state->addWidget(oGaugePart);

    cmdActualizar = namedButton(QStringLiteral("cmdActualizar"), QStringLiteral("&Actualizar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdActualizar);
    buttons->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    connect(cmdActualizar, &QPushButton::clicked, this, &Actualizar::cmdActualizar_Click);
    // This reaches the override below, but the button is disabled while the update runs; a close
    // request then comes from Escape or the window frame.
    connect(cmdCancelar, &QPushButton::clicked, this, &Actualizar::reject);
}

void Actualizar::Activar(bool)
{
    // Set before anything can fail, because the message boxes take their title from windowTitle().
    setWindowTitle(QStringLiteral("Actualización de PULSORIA Pro ") + cTituloVersion);
    // The transfers are the FTP plug-in's, loaded now: without it there is nothing to do here.
    if (!Plugins::load<FtpTransport>("ftp")) {
        Plugins::ShowNotInstalled(Plugins::Part::Update, windowTitle());
        return;
    }
    exec();
}

void Actualizar::reject()
{
    // Closing now would hide the dialog while run() is still at work, so the request is only noted
    // and passed to the client. client_ is null outside the transfer part of run(); then the flag
    // alone is set.
    if (running_) {
        cancelled_ = true;
        if (client_)
            client_->Cancelar();
        return;
    }
    QDialog::reject();
}

void Actualizar::setEstado(const QString& text)
{
    lbEstado->setText(text);
    // Drawn at once, since the calls that follow may hold up this thread. processEvents also
    // delivers waiting close requests, so cancelled_ can change during this call.
    lbEstado->repaint();
    QCoreApplication::processEvents();
}

void Actualizar::advance(int steps)
{
    // QProgressBar ignores a value outside its range, so the sum is held at the maximum instead of
    // being lost.
    oGaugeGen->setValue(qMin(oGaugeGen->value() + steps, oGaugeGen->maximum()));
}

void Actualizar::cmdActualizar_Click()
{
    if (running_)
        return;
    // Set before run(), because events handled inside it can reach reject() or this method again.
    running_ = true;
    cancelled_ = false;
    cmdActualizar->setEnabled(false);
    cmdCancelar->setEnabled(false);
    run();
    running_ = false;
    // Needed even when run() has closed the dialog: closing hides it, and the same object can be
    // shown again.
    cmdActualizar->setEnabled(true);
    cmdCancelar->setEnabled(true);
}

// A check that fails before the transfer tells why and returns with the screen still open, so the
// user can try again. From the transfer on, the dialog gets closed: by QDialog::reject() after a
// cancel, otherwise by accept().
void Actualizar::run()
{
    const UpdateServer server = updateServer();
    if (server.unreadable.cause != 0) {
        MsgBox(settingsUnreadable(server.unreadable), vbCritical, windowTitle());
        return;
    }
    // Has to come before the next test, which is also true for an empty host and would give the
    // general message instead of naming the server found in the database.
    if (server.host.isEmpty() && !server.databaseHost.isEmpty()) {
        MsgBox(MsgText(Msg::UpdateServerOnlyFromSettings, server.databaseHost,
                       QDir::toNativeSeparators(SettingsFile::UserPath())),
               vbExclamation, windowTitle());
        return;
    }
    if (server.host.isEmpty() || server.user.isEmpty()) {
        MsgBox(MsgText(Msg::UpdateServerNotSet), vbCritical, windowTitle());
        return;
    }
    bool reachable = false;
    // Receives the curl code of the failed attempt, used below to tell an unknown name from a
    // silent server.
    int unreached = 0;
    try {
        reachable = ftp::Alcanzable(server.host, server.port, &unreached);
    } catch (const ThreadNotStarted&) {
        MsgBox(MsgText(Msg::UpdateNotConnected) + Nl + Nl + FailureSentence(FailureClass::OutOfResources, server.host),
               vbExclamation, windowTitle());
        return;
    }
    // A server on this very computer needs no network, so its silence is never blamed on the
    // connection. The message about the internet is left for a server elsewhere when this computer
    // has no network.
    if (!reachable && (ftp::IsThisComputer(server.host) || ftp::ComputerHasNetwork())) {
        // The school's own server is silent, or its name is no computer's: this computer is on
        // the network, so the server is named with the lines it comes from.
        const QString settings = QDir::toNativeSeparators(SettingsFile::UserPath());
        MsgBox(unreached == CURLE_COULDNT_RESOLVE_HOST
                   ? MsgText(Msg::UpdateServerNameUnknown, server.host, settings)
                   : MsgText(Msg::UpdateServerNotAnswering, server.host, QString::number(server.port ? server.port : 21),
                             settings),
               vbCritical, windowTitle());
        return;
    }
    if (!reachable) {
        MsgBox(QStringLiteral("El sistema no está conectado a internet.") + Nl + Nl
                   + QStringLiteral("Para poder actualizar el sistema debe estar ") + Nl
                   + QStringLiteral("conectado a internet.") + Nl + Nl + QStringLiteral("Opción no disponible."),
               vbCritical, windowTitle());
        return;
    }

    const QString remotePart = QStringLiteral("/version6") + cCarpetaEdicion;
    QDir().mkpath(cCarpetaActualiza);
    const QString localPath = cCarpetaActualiza + QLatin1Char('/') + cArchivoActualiza;
    oGaugeGen->setMaximum(5);
    // Back to zero, as an earlier run in the same dialog may have moved it.
    oGaugeGen->setValue(0);
    {
        // The client lives in this block alone, so it is gone before the archive is unpacked.
        // client_ points to it meanwhile to let reject() cancel the transfer.
        ftp client;
        client_ = &client;
        client.Usuari = server.user;
        client.Contrasenya = server.password;
        client.Servidor = server.host;
        client.Port = server.port;
        client.Barra = oGaugePart;
        setEstado(QStringLiteral("Conectando con el servidor ..."));
        if (client.Conectar()) {
            // Built on the folder the session starts in, because an account need not start at the
            // root: from "/home" the path is "/home/version6" followed by cCarpetaEdicion.
            const QString folder = joinFolder(client.Carpeta_Actual(), remotePart);
            advance(1);
            client.setCarpeta_Actual(folder);
            advance(2);
            setEstado(QStringLiteral("Bajando el archivo ") + cArchivoActualiza);
            const QString remotePath = folder + QLatin1Char('/') + cArchivoActualiza;
            const bool fetched = Bajar_Archivo(client, remotePath, localPath);
            advance(1);
            // After a cancel the failure is the user's own wish, so no message is shown.
            if (!fetched && !cancelled_)
                MsgBox(notDownloaded(client.UltimCodi(), server.host, folder, remotePath, localPath), vbExclamation,
                       windowTitle());
        } else if (client.CuentaRechazada()) {
            MsgBox(FailureSentence(FailureClass::AccountRefused, server.host) + Nl + Nl
                       + MsgText(Msg::UpdateAccountSettings, QDir::toNativeSeparators(SettingsFile::UserPath())),
                   vbExclamation, windowTitle());
        } else if (!cancelled_) {
            MsgBox(MsgText(Msg::UpdateNotConnected) + Nl + Nl
                       + FailureSentence(ClassOf(Failure::curl(client.UltimCodi())), server.host),
                   vbExclamation, windowTitle());
        }
        // Cleared before the client is destroyed, or a later reject() would call through a
        // dangling pointer.
        client_ = nullptr;
    }
    if (cancelled_) {
        // The base class is called directly: running_ is still true here, and the override would
        // just note another cancel and leave the dialog open.
        QDialog::reject();
        return;
    }
    // Bajar_Archivo also answers true when nothing had to be fetched, so the file itself decides.
    // An archive already lying there is unpacked without a download; with none, the screen simply
    // closes.
    if (QFile::exists(localPath))
        unpack(localPath);
    else
        accept();
}

void Actualizar::unpack(const QString& localPath)
{
    setEstado(QStringLiteral("Descomprimiendo archivos ..."));
    try {
        ZIP().Descomprimir(localPath, cCarpetaActualiza);
    } catch (const ZipError& error) {
        // Deleted, so the next update fetches it again.
        QFile::remove(localPath);
        LogFailureDetail(QStringLiteral("update archive %1").arg(localPath), error.Description());
        // No room and a damaged archive have their own messages; anything else goes by its class.
        const QString shown = QDir::toNativeSeparators(localPath);
        // Damage can be told by the kind or by the failure class, and an archive of kind TooLarge
        // gets the same message as a damaged one.
        const bool damaged = error.kind() == ZipError::Kind::Damaged || error.kind() == ZipError::Kind::TooLarge
                             || error.failureClass() == FailureClass::Damaged;
        // Lack of room is asked first, so it wins over the damaged class. The last case names the
        // place the error gives, or the archive when it gives none.
        MsgBox(error.kind() == ZipError::Kind::NoRoom ? MsgText(Msg::UpdateNoRoom, shown)
               : damaged                              ? MsgText(Msg::UpdateInvalid, shown)
                                                      : MsgText(Msg::UpdateArchiveRefused) + Nl + Nl
                                                            + FailureSentence(error.failureClass(),
                                                                              error.place().isEmpty() ? localPath
                                                                                                      : error.place()),
               vbCritical, windowTitle());
        // The dialog closes after a failed unpacking too; the user has to open it again for
        // another attempt.
        accept();
        return;
    }
    // Left in place, the archive would be found by the next run and unpacked again.
    QFile::remove(localPath);
    advance(1);
    MsgBox(QStringLiteral("Para que el sistema acabe de actualizar el programa ") + Nl
               + QStringLiteral("deberá salir del programa y volver a entrar"),
           vbInformation, windowTitle());
    accept();
}

// Compares the server's stamp for the archive with the one kept in PULSORIA.EXE, downloads if
// needed and then records the new stamp.
bool Actualizar::Bajar_Archivo(ftp& client, const QString& remotePath, const QString& localPath)
{
    const quint32 stamp = client.Data_Arxiu(remotePath);
    // Stays 0 when there is no row, when EXE is null or when the database fails, so
    // CalBajarArchivo still gets a value to decide with.
    quint32 stored = 0;
    try {
        Recordset rs = oCliente->ObrirRecordset(QStringLiteral("Pulsoria"));
        if (!rs.Eof() && !rs.Fields(QStringLiteral("EXE")).IsNull())
            stored = quint32(rs.Fields(QStringLiteral("EXE")).Value().toLongLong());
    } catch (const DatabaseError&) {
    }
    if (!CalBajarArchivo(QFile::exists(localPath), stored, stamp))
        return true;
    const quint32 size = client.Tamany_Arxiu(remotePath);
    // Returning here leaves the old stamp in the database; the new one is written only for an
    // archive that has arrived.
    if (!client.GetFile(remotePath, localPath, size))
        return false;
    try {
        // Widened to 64 bits so that a stamp above 2147483647 is stored as a positive number; the
        // read above takes it back through toLongLong.
        oCliente->Execute(QStringLiteral("UPDATE PULSORIA SET EXE=?"), {qint64(stamp)});
    } catch (const DatabaseError&) {
        // The archive is there; without its stamp the next update fetches it again.
    }
    return true;
}
