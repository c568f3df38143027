#include "db/server/BoundedSession.h"

#include "db/server/ClientLibrary.h"

#include <QRegularExpression>

#include <algorithm>

#include <poll.h>
#include <sys/socket.h>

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

PGconn* connect(const QByteArray& options, int budgetMs, int addressMs, QString* detail, bool* timedOut,
                const std::function<bool()>& stop)
{
    *timedOut = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    PGconn* session = pq().connectStart(options.constData());
    if (!session) {
        *detail = QStringLiteral("out of memory");
        return nullptr;
    }
    // A refusal says its code too (ServerConnection::ConnectionFailure tells the cause by it).
    const PGVerbosity verbosity = pq().setErrorVerbosity(session, PQERRORS_VERBOSE);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    int socket = -1;
    int given = -1; // the socket of an address given up on
    Clock::time_point addressSince = Clock::now();
    while (pq().status(session) != CONNECTION_BAD && polling != PGRES_POLLING_OK
           && polling != PGRES_POLLING_FAILED) {
        if (pq().socket(session) != socket) {
            socket = pq().socket(session);
            addressSince = Clock::now();
        }
        // An address that does not even take the connection is given up for the next one:
        // shut, its connect fails and libpq goes on to the host's next address.
        const bool connecting = pq().status(session) == CONNECTION_STARTED && socket != given;
        const Clock::time_point waitEnd =
            connecting ? std::min(deadline, addressSince + std::chrono::milliseconds(addressMs)) : deadline;
        const Wait waited = until(socket, polling == PGRES_POLLING_WRITING, waitEnd, stop);
        if (waited == Wait::Stopped || (waited != Wait::Ready && Clock::now() >= deadline)) {
            *timedOut = waited != Wait::Stopped;
            *detail = *timedOut ? QStringLiteral("timeout expired") : QStringLiteral("stopped");
            pq().finish(session);
            return nullptr;
        }
        if (waited == Wait::Silent) {
            ::shutdown(socket, SHUT_RDWR);
            given = socket;
        }
        polling = pq().connectPoll(session);
        // libpq begins its next try within the same step: it is ended before its login is sent.
        if (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED && pq().status(session) != CONNECTION_BAD
            && loginRefusedIn(pq().errorMessage(session)))
            break;
    }
    if (pq().status(session) == CONNECTION_OK) {
        pq().setErrorVerbosity(session, verbosity);
        return session;
    }
    *detail = QString::fromUtf8(pq().errorMessage(session)).trimmed();
    pq().finish(session);
    return nullptr;
}

} // namespace BoundedSession
