/*
 * Builds an FTP address from the server, port, remembered folder and a path, and hands it to the
 * plug-in's transport on a worker thread. Conectar creates the connection that GetFile needs;
 * size, date and listing requests go through the transport with the account and need no
 * connection. The worker writes its results into the caller's locals, which are read once
 * offThread has returned true. An empty address or an absent plug-in ends a call before any thread
 * is started.
 */
#include "maintenance/ftp.h"

#include "core/OffThread.h"
#include "core/Plugins.h"
#include "localisation/MessagePresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QUrl>

#include <curl/curl.h> // the transfer's result codes only; libcurl itself is the plug-in's

#include <algorithm>
#include <climits>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// Fits a byte count to the int a progress bar takes: 3000000000 becomes 2147483647, and a negative
// count becomes 0.
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

// Encodes each part by itself because encoding the whole path would turn its separators into "%2F"
// too: "pub/a b" becomes "pub/a%20b".
QString encodedPath(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/')))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

// What the write callback leaves for GetFile: `opened` says the old local file has been given up,
// `failed` that the fault was local and not the connection's.
struct Download
{
    QString target;
    QFile file;
    bool opened = false;
    bool failed = false;
};

// The remote file is open once its first bytes arrive: only then is the local file replaced.
bool writeBlock(Download& download, const char* data, qint64 bytes)
{
    if (!download.opened) {
        QFile::remove(download.target);
        download.file.setFileName(download.target);
        // Set before the open is tried, so that GetFile also cleans up after an open that fails.
        download.opened = true;
        if (!download.file.open(QIODevice::WriteOnly)) {
            download.failed = true;
            return false;
        }
    }
    if (download.file.write(data, bytes) != bytes) {
        download.failed = true;
        return false;
    }
    return true;
}

} // namespace

// A transfer waits on a thread of its own; one that cannot be started (this computer out of
// descriptors or threads) is a failed transfer, told by its cause.
bool ftp::offThread(const std::function<void()>& work)
{
    // When the thread cannot start, `work` has not run and the caller's locals keep their initial
    // values.
    try {
        RunOffThread(work);
        return true;
    } catch (const ThreadNotStarted&) {
        lastCode_ = CURLE_OUT_OF_MEMORY;
        return false;
    }
}

ftp::ftp(QObject* parent) : QObject(parent), transport_(Plugins::load<FtpTransport>("ftp")) {}

ftp::~ftp() = default;

quint32 ftp::Estampa(qint64 unixSeconds)
{
    // Windows file times count 100 ns from 1601; 11644473600 s separate 1601 from 1970.
    const quint64 fileTime = quint64(unixSeconds + 11644473600LL) * 10000000ULL;
    // One unit is 2^32 counts of 100 ns, about 429 seconds, so times closer than that can share a
    // stamp. For 1970 itself the result is 27111902.
    return quint32(fileTime >> 32);
}

// The URL of a remote path: an absolute one is rooted at the server's "/" ("%2F"), a relative
// one starts at the remembered folder, or at the login folder when none is remembered.
QString ftp::url(const QString& remotePath) const
{
    QUrl server;
    server.setScheme(QStringLiteral("ftp"));
    server.setHost(Servidor.trimmed());
    if (Port != 0)
        server.setPort(Port);
    // An empty string means no usable address; callers test for it before starting a transfer.
    if (server.host().isEmpty() || !server.isValid())
        return QString();
    QString path = remotePath;
    if (!path.startsWith(QLatin1Char('/')) && !folder_.isEmpty())
        path = folder_ + (folder_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + path;
    // "/pub/a b" gives "%2Fpub/a%20b"; the leading slash is cut off first so that it is not
    // written twice.
    QString encoded = path.startsWith(QLatin1Char('/')) ? QStringLiteral("%2F") + encodedPath(path.mid(1))
                                                        : encodedPath(path);
    return server.toString(QUrl::FullyEncoded) + QLatin1Char('/') + encoded;
}

FtpTransport::Account ftp::account(const char* agent) const
{
    return {Usuari, Contrasenya, QByteArray(agent)};
}

bool ftp::Conectar()
{
    loginRefused_ = false;
    const QString address = url(QString());
    // Set ahead of the early return, so that a missing address or plug-in does not leave the code
    // of an earlier call.
    lastCode_ = CURLE_FAILED_INIT;
    if (address.isEmpty() || !transport_)
        return false;
    connection_.reset(transport_->connection(account()));
    bool done = false;
    bool refused = false;
    QString entry;
    FtpTransport::Connection* connection = connection_.get();
    if (!offThread([&] { done = connection->login(address, &entry, &refused); }))
        return false;
    lastCode_ = connection->lastCode();
    loginRefused_ = refused;
    if (!done)
        return false;
    // A null entry means no folder was reported, and the one known before stays.
    if (!entry.isNull())
        loginFolder_ = entry;
    return true;
}

QString ftp::Carpeta_Actual() const
{
    return loginFolder_;
}

void ftp::setCarpeta_Actual(const QString& cCarpeta)
{
    folder_ = cCarpeta;
}

// Keeps the answer for the last name asked, so asking for a file's size and then its date costs
// one request. The name is stored before the request, so a failed answer, an empty record, is kept
// as well.
void ftp::query(const QString& cArxiu)
{
    if (!lastName_.isNull() && cArxiu.compare(lastName_, Qt::CaseInsensitive) == 0)
        return;
    lastName_ = cArxiu;
    record_ = Registre{};
    const QString address = url(cArxiu);
    if (address.isEmpty() || cArxiu.isEmpty() || !transport_)
        return;
    FtpTransport::Stamp found;
    const FtpTransport::Account who = account();
    if (!offThread([&] { found = transport_->stamp(address, who); }))
        return;
    record_ = {found.found, found.size, found.modified};
}

quint32 ftp::Tamany_Arxiu(const QString& cArxiu)
{
    query(cArxiu);
    // A file of 5368709120 bytes (5 GiB) gives 1073741824.
    return quint32(quint64(record_.size) & 0xFFFFFFFFu);
}

quint32 ftp::Data_Arxiu(const QString& cArxiu)
{
    query(cArxiu);
    // A modification time of 0 or earlier is reported like a missing file.
    return record_.found && record_.modified > 0 ? Estampa(record_.modified) : 0;
}

bool ftp::GetFile(const QString& cArxiu, const QString& cDesti, quint32 size)
{
    const QFileInfo target(cDesti);
    QDir().mkpath(target.absolutePath());
    if (Barra) {
        Barra->setMaximum(clampToInt(size));
        Barra->setValue(qMin(1, Barra->maximum()));
        if (Barra->isHidden())
            Barra->show();
    }
    lastName_ = cArxiu;
    const QString address = url(cArxiu);
    if (address.isEmpty() || !connection_)
        return false;

    // Cleared at the start of each transfer: a Cancelar called before this point does not stop it.
    cancel_ = false;
    Download download;
    download.target = target.absoluteFilePath();
    QMetaObject::Connection progress;
    if (Barra) {
        QPointer<QProgressBar> bar = Barra;
        // Recibido comes from the worker thread, and the queued connection moves the update to
        // this object's thread, where the widget may be touched. The guarded pointer covers a bar
        // destroyed meanwhile. The value is capped because QProgressBar ignores one above its
        // maximum.
        progress = connect(this, &ftp::Recibido, this, [bar](qint64 bytes) {
            if (bar)
                bar->setValue(qMin(clampToInt(bytes), bar->maximum()));
        }, Qt::QueuedConnection);
    }
    bool done = false;
    FtpTransport::Connection* connection = connection_.get();
    const bool ran = offThread([&] {
        done = connection->download(
            address, [&](const char* data, qint64 bytes) { return writeBlock(download, data, bytes); },
            [&](qint64 received) {
                // Cancellation is noticed here, at the next progress report, and not at the moment
                // Cancelar is called.
                if (cancel_.load())
                    return false;
                emit Recibido(received);
                return true;
            });
    });
    // Without this, every further download would add another update of the bar. With no bar the
    // handle is empty and nothing happens.
    disconnect(progress);
    // A local write failure takes precedence over the connection's code. If the thread never
    // started, the code set by offThread stands.
    if (ran)
        lastCode_ = download.failed ? CURLE_WRITE_ERROR : connection->lastCode();

    if (done && !download.failed) {
        if (download.opened) {
            // Closing writes out what is still buffered, so the error is read only afterwards; a
            // disk that fills up at this point shows there.
            download.file.close();
            return download.file.error() == QFileDevice::NoError;
        }
        // An empty remote file sends no bytes.
        QFile::remove(download.target);
        QFile empty(download.target);
        return empty.open(QIODevice::WriteOnly);
    }
    // If no byte arrived, the file at the target is still the earlier one and must stay.
    if (download.opened) {
        download.file.close();
        QFile::remove(download.target);
    }
    return false;
}

void ftp::Llista_Arxius()
{
    const QString address = url(QString());
    if (address.isEmpty() || !transport_)
        return;
    // With "/" as the remembered folder the address ends in "%2F", not in a slash, so one is added
    // to name a folder.
    const QString folder = address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
    const FtpTransport::Account who = account("PULSORIAPRO");
    QByteArray listing;
    bool done = false;
    if (!offThread([&] { done = transport_->names(folder, who, &listing); }) || !done)
        return;
    for (QByteArray line : listing.split('\n')) {
        // Cuts the line at a NUL byte, if it has one, and trims the carriage return left by
        // splitting at line feeds.
        line = line.left(line.indexOf('\0') < 0 ? line.size() : line.indexOf('\0')).trimmed();
        if (!line.isEmpty())
            MsgBox(QString::fromUtf8(line));
    }
}

void ftp::Cancelar()
{
    cancel_ = true;
}

bool ftp::Alcanzable(const QString& host, quint16 port, int* code)
{
    if (code)
        *code = CURLE_URL_MALFORMAT;
    // A temporary object lends its address building and its plug-in; no account is set and no
    // login is made through it.
    ftp probe;
    probe.Servidor = host;
    probe.Port = port;
    const QString address = probe.url(QString());
    if (address.isEmpty() || !probe.transport_)
        return false;
    bool reached = false;
    int result = 0;
    // Not through offThread: a thread that cannot start says nothing of the host.
    RunOffThread([&] { reached = probe.transport_->reachable(address, &result); });
    if (code)
        *code = result;
    return reached;
}

bool ftp::ComputerHasNetwork()
{
    ifaddrs* interfaces = nullptr;
    // Not known: the server is named rather than the network blamed.
    if (::getifaddrs(&interfaces) != 0)
        return true;
    bool found = false;
    for (const ifaddrs* entry = interfaces; entry && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        found = entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6)
                && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(interfaces);
    return found;
}

bool ftp::IsThisComputer(const QString& host)
{
    const QByteArray name = host.trimmed().toLatin1();
    if (name.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, name.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, name.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}
