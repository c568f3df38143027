// The program update's FTP transfers over libcurl, passive mode.
#include "maintenance/FtpTransport.h"

#include <QObject>

#include <curl/curl.h>

#include <mutex>

namespace {

// This bounds the connection phase only. No limit is set on a whole transfer, so a long download
// may run on as long as data keeps coming.
constexpr long ConnectTimeoutSeconds = 20;
// A transfer slower than one byte a second for this long is given up as a failed read.
constexpr long StallSeconds = 60;

// curl_global_init has to run before other use of libcurl. The flag keeps it to one run, however
// many plug-in objects are created.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Claims the whole block as taken, so that libcurl goes on. With no write function set, libcurl
// would write the data to standard output.
size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// A listing may come in several blocks without a closing zero, so each is appended by its length.
size_t collect(char* data, size_t size, size_t count, void* userData)
{
    static_cast<QByteArray*>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

// Lets one userData pointer serve both callbacks. It owns neither function: both must outlive the
// curl_easy_perform call that uses them.
struct Transfer
{
    const std::function<bool(const char*, qint64)>* write;
    const std::function<bool(qint64)>* progress;
};

// A count other than the one delivered makes libcurl give up, so a false from the caller's
// function ends the download as failed.
size_t writeBlock(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const qint64 bytes = qint64(size * count);
    return (*transfer->write)(data, bytes) ? size_t(bytes) : 0;
}

// `received` is the running total, not the latest step. Any result but 0 makes libcurl abort,
// which is how the caller cancels.
int followProgress(void* userData, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(userData);
    return (*transfer->progress)(qint64(received)) ? 0 : 1;
}

// Has to come before a caller's own options: it installs discard() as the write function, which
// download() and names() then replace.
void setCommon(CURL* handle, const FtpTransport::Account& account)
{
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
    // Keeps libcurl from using signals for its timeouts, which does not go with a threaded
    // process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, account.agent.constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
    // The UTF-8 temporaries die with each statement; libcurl keeps its own copy of string options.
    curl_easy_setopt(handle, CURLOPT_USERNAME, account.user.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, account.password.toUtf8().constData());
}

// Keeps one easy handle from login() through the downloads, so that they can share a connection.
// An easy handle must not be used by two threads at once.
class CurlConnection final : public FtpTransport::Connection
{
public:
    explicit CurlConnection(const FtpTransport::Account& account) : m_account(account), m_handle(curl_easy_init()) {}
    ~CurlConnection() override
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }

    // Logs in without fetching anything. `refused` is set only when the server denied the login;
    // any other failure returns false with it clear, and `entry` is then left as it was.
    bool login(const QString& url, QString* entry, bool* refused) override
    {
        *refused = false;
        if (!m_handle)
            return false;
        setCommon(m_handle, m_account);
        curl_easy_setopt(m_handle, CURLOPT_URL, url.toUtf8().constData());
        curl_easy_setopt(m_handle, CURLOPT_NOBODY, 1L);
        m_lastCode = curl_easy_perform(m_handle);
        *refused = m_lastCode == CURLE_LOGIN_DENIED;
        if (m_lastCode != CURLE_OK)
            return false;
        // The string belongs to the handle, hence the copy into `entry`.
        char* path = nullptr;
        if (curl_easy_getinfo(m_handle, CURLINFO_FTP_ENTRY_PATH, &path) == CURLE_OK && path)
            *entry = QString::fromUtf8(path).remove(QChar(0));
        return true;
    }

    bool download(const QString& url, const std::function<bool(const char*, qint64)>& write,
                  const std::function<bool(qint64)>& progress) override
    {
        if (!m_handle)
            return false;
        Transfer transfer{&write, &progress};
        // Clears login()'s NOBODY, with which no data would come, and an earlier download's
        // pointer to its finished Transfer.
        curl_easy_reset(m_handle); // keeps the open connection
        setCommon(m_handle, m_account);
        curl_easy_setopt(m_handle, CURLOPT_URL, url.toUtf8().constData());
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, writeBlock);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &transfer);
        // The progress function is called only once this is switched off.
        curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_handle, CURLOPT_XFERINFOFUNCTION, followProgress);
        curl_easy_setopt(m_handle, CURLOPT_XFERINFODATA, &transfer);
        m_lastCode = curl_easy_perform(m_handle);
        return m_lastCode == CURLE_OK;
    }

    int lastCode() const override { return m_lastCode; }

private:
    FtpTransport::Account m_account;
    CURL* m_handle;
    // Until a transfer has run, or when no handle could be made, lastCode() thus reports a failure
    // and not CURLE_OK.
    CURLcode m_lastCode = CURLE_FAILED_INIT;
};

class CurlFtp final : public QObject, public FtpTransport
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FtpTransport_iid)
    Q_INTERFACES(FtpTransport)

public:
    CurlFtp() { initialiseCurl(); }

    Connection* connection(const Account& account) override { return new CurlConnection(account); }

    // Works on a handle of its own, apart from any CurlConnection. On failure the default Stamp is
    // returned.
    Stamp stamp(const QString& url, const Account& account) override
    {
        Stamp found;
        CURL* handle = curl_easy_init();
        if (!handle)
            return found;
        setCommon(handle, account);
        curl_easy_setopt(handle, CURLOPT_URL, url.toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
        if (curl_easy_perform(handle) == CURLE_OK) {
            curl_off_t size = -1;
            curl_off_t time = -1;
            curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
            curl_easy_getinfo(handle, CURLINFO_FILETIME_T, &time);
            found.found = true;
            // A size the server did not tell stays at -1 and becomes 0, so 0 stands for both empty
            // and unknown; the time below is treated alike.
            found.size = size > 0 ? qint64(size) : 0;
            found.modified = time > 0 ? qint64(time) : 0;
        }
        curl_easy_cleanup(handle);
        return found;
    }

    // Appends to `listing` without clearing it first. A transfer that breaks off can leave part of
    // the names there, so the result must be checked.
    bool names(const QString& url, const Account& account, QByteArray* listing) override
    {
        CURL* handle = curl_easy_init();
        if (!handle)
            return false;
        setCommon(handle, account);
        curl_easy_setopt(handle, CURLOPT_URL, url.toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, listing);
        const CURLcode result = curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        return result == CURLE_OK;
    }

    // A server that answers but denies the login still counts as reachable: `code` is then
    // CURLE_LOGIN_DENIED and the result true. `code` may be null.
    bool reachable(const QString& url, int* code) override
    {
        CURL* handle = curl_easy_init();
        if (code)
            *code = CURLE_FAILED_INIT;
        if (!handle)
            return false;
        setCommon(handle, Account{});
        curl_easy_setopt(handle, CURLOPT_URL, url.toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_CONNECT_ONLY, 1L);
        const CURLcode result = curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        if (code)
            *code = result;
        // libcurl also greets the FTP server; only a host that cannot be reached counts here.
        return result != CURLE_COULDNT_RESOLVE_HOST && result != CURLE_COULDNT_CONNECT
               && result != CURLE_OPERATION_TIMEDOUT && result != CURLE_URL_MALFORMAT
               && result != CURLE_FAILED_INIT;
    }
};

} // namespace

#include "CurlFtp.moc"
