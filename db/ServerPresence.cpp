#include "db/ServerPresence.h"

#include "db/ClientLibrary.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/ServerConnection.h"

#include <QByteArray>
#include <QList>
#include <QTextStream>

#include <map>
#include <mutex>

#include <poll.h>

namespace {

// Guards the table of marks and every mark's connection: the program's threads share them (a
// worker's Cliente enters the same mark), and libpq's connection serves one call at a time.
std::recursive_mutex& marksMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

class ServerMark final : public Presence
{
public:
    ServerMark(const QString& uri, const QString& schema)
        : server_(uri), schema_(schema), key_(ServerPresence::KeyOf(schema))
    {
    }
    ~ServerMark() override;

    // Connects and takes the shared lock.
    void enter();

    void TakeAlone() override;
    void LeaveAlone() override;
    void retakeBeforeWrite() override;

    QString registryKey;

private:
    // Whether the mark's session still stands: a server that ended it (restarted, or the
    // session terminated) has said so on it.
    bool sessionStands();
    // A session of its own again, and the mark on it as it should be: shared, and exclusive
    // during a job. Throws when it cannot be.
    void retake();
    // The answer of a one-value query on the key ("t"/"f", a text), or throws.
    QByteArray ask(const char* sql);
    void connect();
    DatabaseError somebodyInside(const QString& what);

    ServerConnection server_;
    QString schema_;
    ServerPresence::Key key_;
    PGconn* connection_ = nullptr;
    int alone_ = 0;
    // The mark could not be kept (its session lost and not made again, or taken back by
    // nobody): the next write retakes it or is refused.
    bool lost_ = false;
};

// libpq, loaded when the server's address was read; a mark connects only to a valid address.
const ClientLibrary& pq()
{
    return *ClientLibrary::get();
}

std::map<QString, std::weak_ptr<ServerMark>>& marks()
{
    static std::map<QString, std::weak_ptr<ServerMark>> all;
    return all;
}

ServerMark::~ServerMark()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Ending the session drops its locks, but the server finishes a session a moment after the
    // program has let go; given back first, they are free for whoever asks next at once.
    if (connection_) {
        if (pq().status(connection_) == CONNECTION_OK)
            pq().clear(pq().exec(connection_, "SELECT pg_advisory_unlock_all()"));
        pq().finish(connection_);
    }
    const auto it = marks().find(registryKey);
    if (it != marks().end() && it->second.expired())
        marks().erase(it);
}

void ServerMark::connect()
{
    if (!server_.IsValid())
        throw server_.AddressError();
    if (connection_)
        pq().finish(connection_);
    connection_ = pq().connectdb(server_.Options().constData());
    if (pq().status(connection_) != CONNECTION_OK) {
        const QString detail = QString::fromUtf8(pq().errorMessage(connection_)).trimmed();
        pq().finish(connection_);
        connection_ = nullptr;
        throw server_.ConnectionFailure(detail);
    }
}

QByteArray ServerMark::ask(const char* sql)
{
    const QByteArray program = QByteArray::number(key_.program);
    const QByteArray schema = QByteArray::number(key_.schema);
    const char* values[] = {program.constData(), schema.constData()};
    for (int attempt = 0;; ++attempt) {
        PGresult* result = pq().execParams(connection_, sql, 2, nullptr, values, nullptr, nullptr, 0);
        const std::unique_ptr<PGresult, void (*)(PGresult*)> clear(result, pq().clear);
        if (pq().resultStatus(result) == PGRES_TUPLES_OK)
            return pq().ntuples(result) > 0 ? QByteArray(pq().getvalue(result, 0, 0)) : QByteArray();
        const QString detail = QString::fromUtf8(pq().errorMessage(connection_)).trimmed();
        if (pq().status(connection_) == CONNECTION_OK || attempt > 0)
            throw DatabaseError(DatabaseError::EngineError,
                                QStringLiteral("The server %1 could not tell who is inside: %2")
                                    .arg(server_.DisplayName(), detail));
        // The session was lost (a server restarted), and its locks with it: the mark is made
        // again before the question is asked once more.
        connect();
        if (ask("SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)") != "t")
            throw somebodyInside(QStringLiteral("has the data alone"));
    }
}

DatabaseError ServerMark::somebodyInside(const QString& what)
{
    QString who;
    try {
        // The sessions holding the key besides this one, by the names they gave themselves.
        who = QString::fromUtf8(
            ask("SELECT string_agg(DISTINCT COALESCE(NULLIF(a.application_name, ''), 'pid ' || l.pid), ', ') "
                "FROM pg_locks l LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
                "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "
                "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                "AND l.classid = $1::text::oid AND l.objid = $2::text::oid AND l.objsubid = 2"));
    } catch (const DatabaseError&) {
    }
    return DatabaseError(DatabaseError::DatabaseInUse,
                         QStringLiteral("Another program %1 on the server %2 (schema %3)%4.")
                             .arg(what, server_.DisplayName(), schema_,
                                  who.isEmpty() ? QString() : QStringLiteral(": ") + who));
}

void ServerMark::enter()
{
    connect();
    if (ask("SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)") != "t")
        throw somebodyInside(QStringLiteral("has the data alone"));
}

void ServerMark::TakeAlone()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (alone_ > 0) {
        ++alone_;
        return;
    }
    // A job never runs on a mark that was lost: the shared one comes back first.
    if (lost_)
        retake();
    if (ask("SELECT pg_try_advisory_lock($1::int4, $2::int4)") != "t")
        throw somebodyInside(QStringLiteral("is inside"));
    ++alone_;
}

void ServerMark::LeaveAlone()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (alone_ == 0 || --alone_ > 0)
        return;
    try {
        ask("SELECT pg_advisory_unlock($1::int4, $2::int4)::text");
        return;
    } catch (const DatabaseError&) {
    }
    // A session lost meanwhile holds nothing any more; one that cannot answer is ended, so the
    // server lets the exclusive lock go with it, and the shared mark is taken on a new one.
    try {
        retake();
    } catch (const DatabaseError& error) {
        // Never ignored: the next write takes the mark again first, or is refused.
        lost_ = true;
        QTextStream(stderr) << "pulsoria: " << error.Description()
                            << "; the mark is taken again before the next write" << Qt::endl;
    }
}

bool ServerMark::sessionStands()
{
    if (!connection_ || pq().status(connection_) != CONNECTION_OK)
        return false;
    // An idle session of its own is sent nothing, unless the server is ending it: nothing to
    // read, and it stands, told without a round trip.
    pollfd socket{pq().socket(connection_), POLLIN, 0};
    if (socket.fd >= 0 && ::poll(&socket, 1, 0) == 0)
        return true;
    PGresult* result = pq().exec(connection_, "SELECT 1");
    const bool answered = pq().resultStatus(result) == PGRES_TUPLES_OK;
    pq().clear(result);
    return answered && pq().status(connection_) == CONNECTION_OK;
}

void ServerMark::retake()
{
    lost_ = true;
    if (connection_)
        pq().finish(connection_);
    connection_ = nullptr;
    connect();
    if (ask("SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)") != "t")
        throw somebodyInside(QStringLiteral("has the data alone"));
    if (alone_ > 0 && ask("SELECT pg_try_advisory_lock($1::int4, $2::int4)") != "t")
        throw somebodyInside(QStringLiteral("is inside"));
    lost_ = false;
}

void ServerMark::retakeBeforeWrite()
{
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (!lost_ && sessionStands())
        return;
    retake();
}

} // namespace

namespace ServerPresence {

Key KeyOf(const QString& schema)
{
    // FNV-1a of the name: the same number on every workstation and with every build.
    quint32 hash = 2166136261u;
    for (const char c : schema.toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return {Cliente::ApplicationId, static_cast<int>(hash & 0x7fffffffu)};
}

std::shared_ptr<Presence> Enter(const QString& uri, const QString& schema)
{
    // One mark per server and schema however the address is written, so the program's own
    // connections never keep each other out.
    const QString key = ServerConnection(uri).DisplayName() + QLatin1Char('\n') + schema;
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (const auto it = marks().find(key); it != marks().end())
        if (std::shared_ptr<ServerMark> existing = it->second.lock())
            return existing;
    auto mark = std::make_shared<ServerMark>(uri, schema);
    mark->registryKey = key;
    mark->enter();
    marks()[key] = mark;
    return mark;
}

} // namespace ServerPresence
