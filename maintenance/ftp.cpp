#include "maintenance/ftp.h"

#include "localisation/MessagePresenter.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

constexpr long ConnectTimeoutSeconds = 20;
// A transfer slower than one byte a second for this long is given up as a failed read.
constexpr long StallSeconds = 60;

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, 0, INT_MAX));
}

QString encodedPath(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/')))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

struct Download
{
    QString target;
    QFile file;
    bool opened = false;
    bool failed = false;
    ftp* client = nullptr;
    std::atomic<bool>* cancel = nullptr;
};

// The remote file is open once its first bytes arrive: only then is the local file replaced.
size_t writeBlock(char* data, size_t size, size_t count, void* userData)
{
    auto* download = static_cast<Download*>(userData);
    const qint64 bytes = qint64(size * count);
    if (!download->opened) {
        QFile::remove(download->target);
        download->file.setFileName(download->target);
        download->opened = true;
        if (!download->file.open(QIODevice::WriteOnly)) {
            download->failed = true;
            return 0;
        }
    }
    if (download->file.write(data, bytes) != bytes) {
        download->failed = true;
        return 0;
    }
    return size_t(bytes);
}

int followProgress(void* userData, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* download = static_cast<Download*>(userData);
    if (download->cancel->load())
        return 1;
    emit download->client->Recibido(qint64(received));
    return 0;
}

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

size_t collect(char* data, size_t size, size_t count, void* userData)
{
    static_cast<QByteArray*>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

ftp::ftp(QObject* parent) : QObject(parent)
{
    initialiseCurl();
}

ftp::~ftp()
{
    if (connection_)
        curl_easy_cleanup(connection_);
}

quint32 ftp::Estampa(qint64 unixSeconds)
{
    // Windows file times count 100 ns from 1601; 11644473600 s separate 1601 from 1970.
    const quint64 fileTime = quint64(unixSeconds + 11644473600LL) * 10000000ULL;
    return quint32(fileTime >> 32);
}

void ftp::runOffThread(const std::function<void()>& work)
{
    QThread* worker = QThread::create(work);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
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
    if (server.host().isEmpty() || !server.isValid())
        return QString();
    QString path = remotePath;
    if (!path.startsWith(QLatin1Char('/')) && !folder_.isEmpty())
        path = folder_ + (folder_.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + path;
    QString encoded = path.startsWith(QLatin1Char('/')) ? QStringLiteral("%2F") + encodedPath(path.mid(1))
                                                        : encodedPath(path);
    return server.toString(QUrl::FullyEncoded) + QLatin1Char('/') + encoded;
}

void ftp::setCommon(CURL* handle) const
{
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "PULSORIAPRO 6.0");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(handle, CURLOPT_USERNAME, Usuari.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, Contrasenya.toUtf8().constData());
}

bool ftp::Conectar()
{
    loginRefused_ = false;
    const QString address = url(QString());
    if (address.isEmpty())
        return false;
    if (connection_)
        curl_easy_cleanup(connection_);
    connection_ = curl_easy_init();
    if (!connection_)
        return false;
    setCommon(connection_);
    curl_easy_setopt(connection_, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(connection_, CURLOPT_NOBODY, 1L);
    CURLcode result = CURLE_FAILED_INIT;
    CURL* handle = connection_;
    runOffThread([&] { result = curl_easy_perform(handle); });
    lastCode_ = result;
    loginRefused_ = result == CURLE_LOGIN_DENIED;
    if (result != CURLE_OK)
        return false;
    char* entry = nullptr;
    if (curl_easy_getinfo(connection_, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
        loginFolder_ = QString::fromUtf8(entry).remove(QChar(0));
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

void ftp::query(const QString& cArxiu)
{
    if (!lastName_.isNull() && cArxiu.compare(lastName_, Qt::CaseInsensitive) == 0)
        return;
    lastName_ = cArxiu;
    record_ = Registre{};
    const QString address = url(cArxiu);
    if (address.isEmpty() || cArxiu.isEmpty())
        return;
    CURL* handle = curl_easy_init();
    if (!handle)
        return;
    setCommon(handle);
    curl_easy_setopt(handle, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
    Registre found;
    runOffThread([&] {
        if (curl_easy_perform(handle) != CURLE_OK)
            return;
        curl_off_t size = -1;
        curl_off_t time = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        curl_easy_getinfo(handle, CURLINFO_FILETIME_T, &time);
        found.found = true;
        found.size = size > 0 ? qint64(size) : 0;
        found.modified = time > 0 ? qint64(time) : 0;
    });
    curl_easy_cleanup(handle);
    record_ = found;
}

quint32 ftp::Tamany_Arxiu(const QString& cArxiu)
{
    query(cArxiu);
    return quint32(quint64(record_.size) & 0xFFFFFFFFu);
}

quint32 ftp::Data_Arxiu(const QString& cArxiu)
{
    query(cArxiu);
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

    cancel_ = false;
    Download download;
    download.target = target.absoluteFilePath();
    download.client = this;
    download.cancel = &cancel_;
    CURL* handle = connection_;
    curl_easy_reset(handle); // keeps the open connection
    setCommon(handle);
    curl_easy_setopt(handle, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBlock);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, followProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &download);

    QMetaObject::Connection progress;
    if (Barra) {
        QPointer<QProgressBar> bar = Barra;
        progress = connect(this, &ftp::Recibido, this, [bar](qint64 bytes) {
            if (bar)
                bar->setValue(qMin(clampToInt(bytes), bar->maximum()));
        }, Qt::QueuedConnection);
    }
    CURLcode result = CURLE_FAILED_INIT;
    runOffThread([&] { result = curl_easy_perform(handle); });
    disconnect(progress);
    lastCode_ = result == CURLE_OK && download.failed ? CURLE_WRITE_ERROR : result;

    if (result == CURLE_OK && !download.failed) {
        if (download.opened) {
            download.file.close();
            return download.file.error() == QFileDevice::NoError;
        }
        // An empty remote file sends no bytes.
        QFile::remove(download.target);
        QFile empty(download.target);
        return empty.open(QIODevice::WriteOnly);
    }
    if (download.opened) {
        download.file.close();
        QFile::remove(download.target);
    }
    return false;
}

void ftp::Llista_Arxius()
{
    const QString address = url(QString());
    if (address.isEmpty())
        return;
    CURL* handle = curl_easy_init();
    if (!handle)
        return;
    setCommon(handle);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "PULSORIAPRO");
    curl_easy_setopt(handle, CURLOPT_URL, (address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/'))
                                              .toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_DIRLISTONLY, 1L);
    QByteArray listing;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &listing);
    CURLcode result = CURLE_FAILED_INIT;
    runOffThread([&] { result = curl_easy_perform(handle); });
    curl_easy_cleanup(handle);
    if (result != CURLE_OK)
        return;
    for (QByteArray line : listing.split('\n')) {
        line = line.left(line.indexOf('\0') < 0 ? line.size() : line.indexOf('\0')).trimmed();
        if (!line.isEmpty())
            MsgBox(QString::fromUtf8(line));
    }
}

void ftp::Cancelar()
{
    cancel_ = true;
}

bool ftp::Alcanzable(const QString& host, quint16 port)
{
    initialiseCurl();
    ftp probe;
    probe.Servidor = host;
    probe.Port = port;
    const QString address = probe.url(QString());
    if (address.isEmpty())
        return false;
    CURL* handle = curl_easy_init();
    if (!handle)
        return false;
    probe.setCommon(handle);
    curl_easy_setopt(handle, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
    CURLcode result = CURLE_FAILED_INIT;
    runOffThread([&] { result = curl_easy_perform(handle); });
    curl_easy_cleanup(handle);
    // libcurl also greets the FTP server; only a host that cannot be reached counts here.
    return result != CURLE_COULDNT_RESOLVE_HOST && result != CURLE_COULDNT_CONNECT
        && result != CURLE_OPERATION_TIMEDOUT && result != CURLE_URL_MALFORMAT
        && result != CURLE_FAILED_INIT;
}
