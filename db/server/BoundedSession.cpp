#include "db/server/BoundedSession.h"

#include "db/server/ClientLibrary.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedSession {

namespace {

// Whether libpq's messages so far on a session tell that the server refused its login (the
// user, the password or the way of checking them; not the server's access rules for this
// address, which libpq rightly tries again without encryption where they ask for that).
bool loginRefusedIn(const char* messages)
{
    if (!messages || !*messages)
        return false;
    const QString told = QString::fromUtf8(messages);
    return lastCodeIn(told).startsWith(QLatin1String("28")) && !told.contains(QLatin1String("pg_hba.conf"));
}

// The password file libpq reads for `options`, as it is now: its identity, time and size
// (all 0 for a file that is not there). A file written anew, edited in place or replaced is
// another.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    qint64 size = 0;
    bool operator==(const FileStamp&) const = default;
};

QByteArray passwordFileOf(const QByteArray& options)
{
    // The address's own passfile, then PGPASSFILE, then ~/.pgpass (libpq's order).
    char* error = nullptr;
    if (PQconninfoOption* parsed = pq().conninfoParse(options.constData(), &error)) {
        QByteArray named;
        for (const PQconninfoOption* option = parsed; option->keyword; ++option)
            if (qstrcmp(option->keyword, "passfile") == 0 && option->val && *option->val)
                named = option->val;
        pq().conninfoFree(parsed);
        if (!named.isEmpty())
            return named;
    } else {
        pq().freemem(error);
    }
    if (const QByteArray given = qgetenv("PGPASSFILE"); !given.isEmpty())
        return given;
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            home = user->pw_dir;
    return home + "/.pgpass";
}

FileStamp stampOf(const QByteArray& file)
{
    struct stat about {};
    if (::stat(file.constData(), &about) != 0)
        return {};
    return {about.st_dev, about.st_ino, qint64(about.st_mtim.tv_sec) * 1000000000 + about.st_mtim.tv_nsec,
            qint64(about.st_size)};
}

std::atomic<int>& refusalKeptMs()
{
    static std::atomic<int> ms{PasswordRefusalKeptMs};
    return ms;
}

// A password's refusal kept for an address (see connect): libpq's words, the password file as
// it was when the refused login was sent, and until when it is kept at most.
struct KeptRefusal
{
    QString words;
    QByteArray file;
    FileStamp stamp;
    Clock::time_point until;
};

// The refusals of the server kept per address (see connect); and the addresses a connection
// is being made to, one at a time, so that two threads (the mark's, and a read making the work's
// session again) never send one refused login twice between them.
std::mutex& refusalsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& refusalsChanged()
{
    static std::condition_variable changed;
    return changed;
}

QHash<QByteArray, KeptRefusal>& refusals()
{
    static QHash<QByteArray, KeptRefusal> all;
    return all;
}

QSet<QByteArray>& connecting()
{
    static QSet<QByteArray> all;
    return all;
}

// The address `options` names as libpq reads it, without its time limit on connecting: the
// same server, database and login however long a caller lets it take.
QByteArray addressOf(const QByteArray& options)
{
    char* error = nullptr;
    PQconninfoOption* parsed = pq().conninfoParse(options.constData(), &error);
    if (!parsed) {
        pq().freemem(error);
        return options;
    }
    QByteArray address;
    for (const PQconninfoOption* option = parsed; option->keyword; ++option)
        if (option->val && *option->val && qstrcmp(option->keyword, "connect_timeout") != 0)
            address += QByteArray(option->keyword) + '=' + option->val + '\n';
    pq().conninfoFree(parsed);
    return address;
}

} // namespace

QString lastCodeIn(const QString& detail)
{
    // libpq's verbose form of a server's error: "FATAL:  53300: sorry, too many clients already";
    // the last one told is the connection's last attempt.
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    QString last;
    for (QRegularExpressionMatchIterator it = code.globalMatch(detail); it.hasNext();)
        last = it.next().captured(1);
    return last;
}

void setPasswordRefusalKeptMs(int ms)
{
    refusalKeptMs() = ms > 0 ? ms : PasswordRefusalKeptMs;
}

bool passwordRefusedIn(const QString& detail)
{
    const QString code = lastCodeIn(detail);
    return code == QLatin1String("28P01")
           || (code == QLatin1String("28000") && detail.contains(QLatin1String("authentication failed"))
               && !detail.contains(QLatin1String("pg_hba.conf")));
}

Wait until(int socket, bool forWriting, Clock::time_point deadline, const std::function<bool()>& stop)
{
    if (socket < 0)
        return Wait::Failed;
    for (;;) {
        if (stop && stop())
            return Wait::Stopped;
        // Rounded up: a wait of whole milliseconds rounded down would end before the deadline,
        // and a silent server be taken for one that closed the connection.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Wait::Silent;
        pollfd watched{socket, short(forWriting ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&watched, 1, int(std::min<long long>(left, stop ? StepMs : left)));
        if (ready > 0)
            return Wait::Ready; // an error or hang-up too: the next libpq call tells it
        if (ready < 0 && errno != EINTR)
            return Wait::Failed;
    }
}

PGresult* answer(PGconn* session, Clock::time_point deadline, Wait* why, const std::function<bool()>& stop)
{
    PGresult* first = nullptr;
    for (;;) {
        while (pq().isBusy(session)) {
            const Wait waited = until(pq().socket(session), false, deadline, stop);
            if (waited != Wait::Ready || !pq().consumeInput(session)) {
                *why = waited == Wait::Ready ? Wait::Failed : waited;
                pq().clear(first);
                return nullptr;
            }
        }
        PGresult* next = pq().getResult(session);
        if (!next)
            break;
        const ExecStatusType status = pq().resultStatus(next);
        if (first)
            pq().clear(next);
        else
            first = next;
        // A bulk copy begins: its rows follow, and no end of results until they are read.
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH)
            break;
    }
    *why = first ? Wait::Ready : Wait::Failed;
    return first;
}

namespace {

// A value for libpq's key=value form.
QByteArray conninfoValue(const QByteArray& value)
{
    QByteArray escaped = value;
    escaped.replace('\\', "\\\\");
    escaped.replace('\'', "\\'");
    return '\'' + escaped + '\'';
}

// The addresses `options` names, in the order libpq would try them, each as key=value items
// that name it alone (added after the options, they replace its host, port and network
// address): every network address of each host name, as the system's resolver gives them (libpq
// asks it too), and each local socket or network address given as it is. One empty item where
// the options name none (libpq's defaults).
QList<QByteArray> addressesIn(const QByteArray& options)
{
    char* error = nullptr;
    PQconninfoOption* parsed = pq().conninfoParse(options.constData(), &error);
    if (!parsed) {
        pq().freemem(error);
        return {QByteArray()};
    }
    QByteArray hostList, addressList, portList;
    for (const PQconninfoOption* option = parsed; option->keyword; ++option) {
        if (!option->val)
            continue;
        if (qstrcmp(option->keyword, "host") == 0)
            hostList = option->val;
        else if (qstrcmp(option->keyword, "hostaddr") == 0)
            addressList = option->val;
        else if (qstrcmp(option->keyword, "port") == 0)
            portList = option->val;
    }
    pq().conninfoFree(parsed);
    // What libpq takes from its environment where the options name nothing.
    if (hostList.isEmpty() && addressList.isEmpty()) {
        hostList = qgetenv("PGHOST");
        addressList = qgetenv("PGHOSTADDR");
    }
    if (portList.isEmpty())
        portList = qgetenv("PGPORT");
    if (hostList.isEmpty() && addressList.isEmpty())
        return {QByteArray()};
    const QList<QByteArray> hosts = hostList.split(',');
    const QList<QByteArray> addresses = addressList.isEmpty() ? QList<QByteArray>() : addressList.split(',');
    const QList<QByteArray> ports = portList.split(',');
    QList<QByteArray> items;
    for (qsizetype i = 0; i < std::max(hosts.size(), addresses.size()); ++i) {
        const QByteArray host = hosts.value(i).trimmed();
        const QByteArray given = addresses.value(i).trimmed();
        const QByteArray port = (ports.size() == 1 ? ports.first() : ports.value(i)).trimmed();
        QByteArray named;
        if (!host.isEmpty())
            named += " host=" + conninfoValue(host);
        if (!port.isEmpty())
            named += " port=" + conninfoValue(port);
        if (!given.isEmpty() || host.isEmpty() || host.startsWith('/') || host.startsWith('@')) {
            items << named + (given.isEmpty() ? QByteArray() : " hostaddr=" + conninfoValue(given));
            continue;
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found) {
            items << named; // libpq tells why the name cannot be used
            continue;
        }
        QList<QByteArray> numeric;
        for (const addrinfo* a = found; a; a = a->ai_next) {
            char text[NI_MAXHOST];
            if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0
                && !numeric.contains(QByteArray(text)))
                numeric << QByteArray(text);
        }
        ::freeaddrinfo(found);
        for (const QByteArray& address : std::as_const(numeric))
            items << named + " hostaddr=" + conninfoValue(address);
    }
    return items.isEmpty() ? QList<QByteArray>{QByteArray()} : items;
}

enum class Ending { Made, Failed, Silent, Stopped };

// One libpq connection with `options` until `until`: the session, or nullptr and libpq's words
// in *detail.
PGconn* connectOnce(const QByteArray& options, Clock::time_point until, QString* detail, Ending* ending,
                    const std::function<bool()>& stop)
{
    PGconn* session = pq().connectStart(options.constData());
    if (!session) {
        *detail = QStringLiteral("out of memory");
        *ending = Ending::Failed;
        return nullptr;
    }
    // A refusal says its code too (ServerConnection::ConnectionFailure tells the cause by it).
    const PGVerbosity verbosity = pq().setErrorVerbosity(session, PQERRORS_VERBOSE);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (pq().status(session) != CONNECTION_BAD && polling != PGRES_POLLING_OK
           && polling != PGRES_POLLING_FAILED) {
        const Wait waited = BoundedSession::until(pq().socket(session), polling == PGRES_POLLING_WRITING, until, stop);
        if (waited == Wait::Stopped || waited == Wait::Silent) {
            *ending = waited == Wait::Stopped ? Ending::Stopped : Ending::Silent;
            *detail = waited == Wait::Stopped ? QStringLiteral("stopped") : QStringLiteral("timeout expired");
            pq().finish(session);
            return nullptr;
        }
        polling = pq().connectPoll(session);
        // libpq begins its next try within the same step: it is ended before its login is sent.
        if (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED && pq().status(session) != CONNECTION_BAD
            && loginRefusedIn(pq().errorMessage(session)))
            break;
    }
    if (pq().status(session) == CONNECTION_OK) {
        pq().setErrorVerbosity(session, verbosity);
        *ending = Ending::Made;
        return session;
    }
    *detail = QString::fromUtf8(pq().errorMessage(session)).trimmed();
    *ending = Ending::Failed;
    pq().finish(session);
    return nullptr;
}

} // namespace

PGconn* connect(const QByteArray& options, int budgetMs, int addressMs, QString* detail, bool* timedOut,
                const std::function<bool()>& stop)
{
    *timedOut = false;
    const QByteArray address = addressOf(options);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    {
        // After a connection another thread is making to the same address, within the budget.
        std::unique_lock<std::mutex> hold(refusalsMutex());
        while (connecting().contains(address)) {
            if (stop && stop()) {
                *detail = QStringLiteral("stopped");
                return nullptr;
            }
            if (Clock::now() >= deadline) {
                *timedOut = true;
                *detail = QStringLiteral("timeout expired");
                return nullptr;
            }
            refusalsChanged().wait_until(hold, std::min(deadline, Clock::now() + std::chrono::milliseconds(StepMs)));
        }
        if (const auto it = refusals().find(address); it != refusals().end()) {
            // Kept while the password file is the one the refused login came from, for a while.
            if (stampOf(it->file) == it->stamp && Clock::now() < it->until) {
                *detail = it->words + QStringLiteral("\n(refused before: not asked again)");
                return nullptr;
            }
            refusals().erase(it);
        }
        connecting().insert(address);
    }
    // The password file as this login reads it: a refusal is kept only while it stays so.
    const QByteArray file = passwordFileOf(options);
    const FileStamp stamp = stampOf(file);
    bool finished = false;
    const auto done = [&](bool made, const QString& refused) {
        finished = true;
        const std::lock_guard<std::mutex> hold(refusalsMutex());
        connecting().remove(address);
        if (made)
            refusals().remove(address);
        else if (!refused.isEmpty())
            refusals().insert(address, {refused, file, stamp,
                                        Clock::now() + std::chrono::milliseconds(refusalKeptMs().load())});
        refusalsChanged().notify_all();
    };
    const auto leftAnyway = qScopeGuard([&] {
        if (!finished)
            done(false, {});
    });
    // Address after address, as libpq would go (it goes on to the next only while a connection
    // is not even taken): one that has not let the program in within `addressMs`, whatever it
    // is at, is left for the next; the last has what is left of the budget.
    const QList<QByteArray> addresses = addressesIn(options);
    QStringList said;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const bool last = i + 1 == addresses.size();
        const Clock::time_point until = last ? deadline : std::min(deadline, Clock::now() + std::chrono::milliseconds(addressMs));
        QString words;
        Ending ending = Ending::Failed;
        if (PGconn* made = connectOnce(options + addresses.at(i), until, &words, &ending, stop)) {
            done(true, {});
            return made;
        }
        if (ending == Ending::Stopped) {
            done(false, {});
            *detail = words;
            return nullptr;
        }
        said << words;
        // The server's refusal, told by its code, is the server's answer: not asked elsewhere.
        if (!lastCodeIn(words).isEmpty())
            break;
        if (Clock::now() >= deadline) {
            *timedOut = ending == Ending::Silent;
            break;
        }
    }
    *detail = said.join(QLatin1Char('\n'));
    done(false, passwordRefusedIn(said.last()) ? said.last() : QString());
    return nullptr;
}

} // namespace BoundedSession
