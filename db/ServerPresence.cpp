#include "db/ServerPresence.h"

#include "db/AnswerDeadline.h"
#include "db/ClientLibrary.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/ServerConnection.h"

#include <QByteArray>
#include <QList>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <poll.h>

namespace {

// Guards the table of marks and every mark's connection: the program's threads share them (a
// worker's Cliente enters the same mark, and every mark's keeper looks at its session), and
// libpq's connection serves one call at a time.
std::recursive_mutex& marksMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The shared mark, taken on a session of the mark's own.
constexpr char TakeShared[] = "SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)";
// The exclusive one, for a job: not before the server has been up the time ($3 seconds) the
// programs inside before a restart have to take their marks again.
constexpr char TakeAloneSql[] = "SELECT CASE WHEN now() - pg_postmaster_start_time() < $3::int4 * interval '1 second' "
                                "THEN 'starting' WHEN pg_try_advisory_lock($1::int4, $2::int4) THEN 't' ELSE 'f' END";

class ServerMark final : public Presence
{
public:
    ServerMark(const QString& uri, const QString& schema)
        : server_(uri), schema_(schema), key_(ServerPresence::KeyOf(schema))
    {
    }
    ~ServerMark() override;

    // How long leaving waits for the locks to be given back before the session simply ends.
    static constexpr int GiveBackBoundMs = 500;

    // Connects and takes the shared lock.
    void enter();
    // From now on the mark is taken again soon after its session ends, whether or not the
    // program writes (see ServerPresence.h).
    void keep();

    void TakeAlone() override;
    void LeaveAlone() override;
    void retakeBeforeWrite() override;
    bool stands() const override { return !lostNow_; }
    unsigned retaken() const override { return retaken_; }

    QString registryKey;

private:
    // Whether the mark's session still stands: a server that ended it (restarted, or the
    // session terminated) has said so on it.
    bool sessionStands();
    // A session of its own again, and the mark on it as it should be: shared, and exclusive
    // during a job. Throws when it cannot be.
    void retake();
    // The exclusive lock of a job, or throws DatabaseInUse.
    void takeExclusive();
    // The answer of a one-value query on the key ($1, $2; `third` as $3 where given), or throws.
    QByteArray ask(const char* sql, const QByteArray& third = {});
    // A connection of the mark's own; `connectSeconds` above 0 bounds it (else the address's
    // connect_timeout).
    void connect(int connectSeconds);
    DatabaseError somebodyInside(const QString& what);
    // The keeper's loop: looks at the session every CheckIntervalMs until the mark goes.
    void watch();

    ServerConnection server_;
    QString schema_;
    ServerPresence::Key key_;
    PGconn* connection_ = nullptr;
    int alone_ = 0;
    // The mark could not be kept (its session lost and not made again, or taken back by
    // nobody): the keeper and the next write retake it, or the write is refused.
    bool lost_ = false;
    std::atomic<bool> lostNow_{false}; // lost_, for stands() from any thread without the lock
    std::atomic<unsigned> retaken_{0};

    std::thread keeper_;
    std::mutex keeperMutex_;
    std::condition_variable keeperWake_;
    bool stopping_ = false;
    bool toldLost_ = false; // the keeper has said on standard error that the mark is lost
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
    if (keeper_.joinable()) {
        {
            const std::lock_guard<std::mutex> stop(keeperMutex_);
            stopping_ = true;
        }
        keeperWake_.notify_all();
        keeper_.join();
    }
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Ending the session drops its locks, but the server finishes a session a moment after the
    // program has let go; given back first, they are free at once for a job asked for next. A
    // server that does not answer within half a second is not waited on: the end of the
    // session does it.
    if (connection_) {
        if (pq().status(connection_) == CONNECTION_OK) {
            const AnswerDeadline deadline(pq().socket(connection_), GiveBackBoundMs);
            pq().clear(pq().exec(connection_, "SELECT pg_advisory_unlock_all()"));
        }
        pq().finish(connection_);
    }
    const auto it = marks().find(registryKey);
    if (it != marks().end() && it->second.expired())
        marks().erase(it);
}

void ServerMark::connect(int connectSeconds)
{
    if (!server_.IsValid())
        throw server_.AddressError();
    if (connection_)
        pq().finish(connection_);
    connection_ = nullptr;
    const QByteArray options = server_.Options(connectSeconds);
    PGconn* made = pq().connectdb(options.constData());
    if (pq().status(made) != CONNECTION_OK) {
        QString detail = QString::fromUtf8(pq().errorMessage(made)).trimmed();
        pq().finish(made);
        const int ping = server_.Ping(connectSeconds);
        made = nullptr;
        if (ping == PQPING_OK) {
            // Refused by a server that accepts connections now: its last moment of starting up.
            made = pq().connectdb(options.constData());
            if (pq().status(made) != CONNECTION_OK) {
                detail = QString::fromUtf8(pq().errorMessage(made)).trimmed();
                pq().finish(made);
                made = nullptr;
            }
        }
        if (!made)
            throw server_.ConnectionFailure(detail, ping);
    }
    connection_ = made;
}

QByteArray ServerMark::ask(const char* sql, const QByteArray& third)
{
    const QByteArray program = QByteArray::number(key_.program);
    const QByteArray schema = QByteArray::number(key_.schema);
    const char* values[] = {program.constData(), schema.constData(), third.constData()};
    const int count = third.isNull() ? 2 : 3;
    for (int attempt = 0;; ++attempt) {
        PGresult* result = nullptr;
        {
            const AnswerDeadline deadline(pq().socket(connection_), ServerConnection::AnswerBoundMs);
            result = pq().execParams(connection_, sql, count, nullptr, values, nullptr, nullptr, 0);
        }
        const std::unique_ptr<PGresult, void (*)(PGresult*)> clear(result, pq().clear);
        if (pq().resultStatus(result) == PGRES_TUPLES_OK)
            return pq().ntuples(result) > 0 ? QByteArray(pq().getvalue(result, 0, 0)) : QByteArray();
        const QString detail = QString::fromUtf8(pq().errorMessage(connection_)).trimmed();
        if (pq().status(connection_) == CONNECTION_OK || attempt > 0)
            throw DatabaseError(DatabaseError::EngineError,
                                QStringLiteral("The server %1 could not tell who is inside: %2")
                                    .arg(server_.DisplayName(), detail));
        // The session was lost (a server restarted, or silent past the bound), and its locks
        // with it: the mark is made again before the question is asked once more.
        connect(ServerConnection::ReconnectSeconds);
        if (ask(TakeShared) != "t")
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
    connect(0);
    if (ask(TakeShared) != "t")
        throw somebodyInside(QStringLiteral("has the data alone"));
}

void ServerMark::keep()
{
    keeper_ = std::thread([this] { watch(); });
}

void ServerMark::watch()
{
    std::unique_lock<std::mutex> wait(keeperMutex_);
    while (!keeperWake_.wait_for(wait, std::chrono::milliseconds(ServerPresence::CheckIntervalMs),
                                 [this] { return stopping_; })) {
        wait.unlock();
        {
            // A mark busy elsewhere (a write retaking it, a job) is looked at next time.
            const std::unique_lock<std::recursive_mutex> hold(marksMutex(), std::try_to_lock);
            if (hold.owns_lock()) {
                try {
                    if (lost_ || !sessionStands()) {
                        retake();
                        if (toldLost_)
                            QTextStream(stderr) << "pulsoria: the mark of being inside the server's data is "
                                                   "taken again" << Qt::endl;
                        toldLost_ = false;
                    }
                } catch (const DatabaseError& error) {
                    if (!toldLost_)
                        QTextStream(stderr) << "pulsoria: " << error.Description()
                                            << "; the mark of being inside is tried again every second, "
                                               "and nothing is written meanwhile" << Qt::endl;
                    toldLost_ = true;
                }
            }
        }
        wait.lock();
    }
}

void ServerMark::takeExclusive()
{
    const QByteArray answer = ask(TakeAloneSql, QByteArray::number(ServerPresence::ComebackSeconds));
    if (answer == "starting")
        throw DatabaseError(DatabaseError::DatabaseInUse,
                            QStringLiteral("The server %1 started less than %2 s ago: the programs that were "
                                           "inside take their places again first.")
                                .arg(server_.DisplayName())
                                .arg(ServerPresence::ComebackSeconds));
    if (answer != "t")
        throw somebodyInside(QStringLiteral("is inside"));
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
    takeExclusive();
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
        // Never ignored: the keeper and the next write take the mark again first, or the write
        // is refused.
        lost_ = lostNow_ = true;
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
    PGresult* result = nullptr;
    {
        const AnswerDeadline deadline(socket.fd, ServerConnection::AnswerBoundMs);
        result = pq().exec(connection_, "SELECT 1");
    }
    const bool answered = pq().resultStatus(result) == PGRES_TUPLES_OK;
    pq().clear(result);
    return answered && pq().status(connection_) == CONNECTION_OK;
}

void ServerMark::retake()
{
    lost_ = lostNow_ = true;
    if (connection_)
        pq().finish(connection_);
    connection_ = nullptr;
    connect(ServerConnection::ReconnectSeconds);
    if (ask(TakeShared) != "t")
        throw somebodyInside(QStringLiteral("has the data alone"));
    if (alone_ > 0)
        takeExclusive();
    lost_ = lostNow_ = false;
    ++retaken_;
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
    mark->keep();
    marks()[key] = mark;
    return mark;
}

} // namespace ServerPresence
