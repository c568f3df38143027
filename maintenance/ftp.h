#pragma once

#include "maintenance/FtpTransport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QProgressBar;

// A small passive-mode FTP client for the program update, over the FTP plug-in's transfers
// (without the plug-in every call fails). Every network call runs on a worker thread while the
// caller waits in a local event loop, so the window keeps repainting; the calls themselves are
// synchronous for the caller. The password travels apart from the URL and is never logged or
// shown.
class ftp : public QObject
{
    Q_OBJECT

public:
    explicit ftp(QObject* parent = nullptr);
    ~ftp() override;

    QString Servidor;
    quint16 Port = 0; // 0: the standard FTP port
    QString Usuari;
    QString Contrasenya;
    QPointer<QProgressBar> Barra;

    // Logs in; true when the server accepted the account.
    bool Conectar();
    // After a failed Conectar: whether the server answered and refused the account.
    bool CuentaRechazada() const { return loginRefused_; }

    // The login folder read at connection; the write remembers the folder the next queries and
    // downloads of relative names start from.
    QString Carpeta_Actual() const;
    void setCarpeta_Actual(const QString& cCarpeta);

    // Low 32 bits of the remote file's size; 0 when it is missing.
    quint32 Tamany_Arxiu(const QString& cArxiu);
    // High 32 bits of the remote file's modification time as a count of 100 ns since 1601;
    // 0 when it is missing.
    quint32 Data_Arxiu(const QString& cArxiu);

    // Downloads `cArxiu` to `cDesti`. When the remote file cannot be opened nothing local is
    // touched; a transfer failing part way (or cancelled) leaves no file at `cDesti`.
    bool GetFile(const QString& cArxiu, const QString& cDesti, quint32 size);

    // Shows each name of the login folder in a plain box of its own.
    void Llista_Arxius();

    // Stops a running transfer; it then fails as a failed read does.
    void Cancelar();

    // The libcurl code of the last connection or download that failed (0 after a success), so
    // the user can be told why.
    int UltimCodi() const { return lastCode_; }

    // Whether the host answers on its FTP port (a refused login still counts as reachable);
    // when it does not, *code is the libcurl code that tells why. Throws ThreadNotStarted
    // (core/OffThread.h) when this computer cannot start the thread that asks: that says
    // nothing of the host.
    static bool Alcanzable(const QString& host, quint16 port, int* code = nullptr);

    // Whether this computer is on a network at all: some interface other than the loopback one
    // is up and has an address. A host of this computer's own needs none.
    static bool ComputerHasNetwork();
    static bool IsThisComputer(const QString& host);

    // The stamp `Data_Arxiu` gives for a modification time in seconds since 1970.
    static quint32 Estampa(qint64 unixSeconds);

signals:
    // Bytes of the running download received so far (emitted from the worker thread).
    void Recibido(qint64 bytes);

private:
    struct Registre
    {
        bool found = false;
        qint64 size = 0;
        qint64 modified = 0; // seconds since 1970
    };

    QString url(const QString& remotePath) const;
    FtpTransport::Account account(const char* agent = "PULSORIAPRO 6.0") const;
    void query(const QString& cArxiu);
    bool offThread(const std::function<void()>& work);

    FtpTransport* transport_ = nullptr;
    std::unique_ptr<FtpTransport::Connection> connection_;
    QString loginFolder_;
    QString folder_;
    QString lastName_;
    Registre record_;
    std::atomic<bool> cancel_{false};
    int lastCode_ = 0;
    bool loginRefused_ = false;
};
