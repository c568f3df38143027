#include "db/server/ServerPresence.h"

#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/server/AnswerDeadline.h"
#include "db/server/BoundedSession.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerConnection.h"

#include <QByteArray>
#include <QList>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// Guards the table of marks and every mark's session: the program's threads share them (a
// worker's Cliente enters the same mark, and every mark's keeper looks at its session), and
// libpq's connection serves one call at a time. Never held while a session is made or a silent
// one is waited on: ServerMark::busy_ tells the others to wait for that instead.
std::recursive_mutex& marksMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// ServerPresence::SilenceAskedAfterMs and SilenceBoundMs as the mark's keeper uses them
// (ServerPresence::setSilenceBoundsMs).
std::atomic<int> silenceAskedAfterMs{ServerPresence::SilenceAskedAfterMs};
std::atomic<int> silenceBoundMs{ServerPresence::SilenceBoundMs};
// ServerPresence::ComebackSeconds as this program asks and waits by it (setComebackSeconds).
std::atomic<int> comebackSecondsNow{ServerPresence::ComebackSeconds};

// The shared mark, taken on a session of the mark's own.
constexpr char TakeShared[] = "SELECT pg_try_advisory_lock_shared($1::int4, $2::int4)";
// The exclusive one, for a job: not before the server has been up the time ($3 seconds) the
// programs inside before a restart have to take their marks again.
const QByteArray TakeAloneSql = QByteArrayLiteral("SELECT CASE WHEN now() - ")
                                + ServerPresence::LastStartSql
                                + " < $3::int4 * interval '1 second' THEN 'starting' "
                                  "WHEN pg_try_advisory_lock($1::int4, $2::int4) THEN 't' ELSE 'f' END";
// The turn to make the backup of the day (ServerPresence::DayBackupKeyOf).
constexpr char TakeTurn[] = "SELECT pg_try_advisory_lock($1::int4, $2::int4)";
constexpr char GiveTurnBack[] = "SELECT pg_advisory_unlock($1::int4, $2::int4)::text";
// A student's key (ServerPresence::StudentKeyOf) is taken as TakeShared takes the schema's, and
// let go by this.
constexpr char LetStudentGo[] = "SELECT pg_advisory_unlock_shared($1::int4, $2::int4)";
// Whether a session besides this one holds the key $1 (as pg_locks shows it: unsigned), $2:
// 't' or 'f'; while the server has been up less than $3 seconds, a key nobody holds may be one a
// program inside before the restart has not taken again yet: 'starting', which cannot tell.
const QByteArray HeldElsewhere =
    QByteArrayLiteral("SELECT CASE WHEN EXISTS (SELECT FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted "
                      "AND l.pid <> pg_backend_pid() "
                      "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                      "AND l.classid = $1::text::oid AND l.objid = $2::text::oid AND l.objsubid = 2) THEN 't' "
                      "WHEN now() - ")
    + ServerPresence::LastStartSql + " < $3::int4 * interval '1 second' THEN 'starting' ELSE 'f' END";

// Who stands in the way of a request for the key $1, $2 of this session, $3 'shared' or
// 'alone': "outside" or "inside", a line break, then who. A program's mark always holds the key
// shared (a job's exclusive lock besides it) and never waits for it: a session that waits for
// the key, or holds it without the shared lock, is no program's (a database tool with the
// workstations' login), whatever it calls itself. A shared request is kept out only by an
// exclusive lock, held or waited for; an exclusive one by any. Sessions outside are told as such
// by their process number and the name they gave themselves, unless the request is a job's and
// programs are inside too (they keep it out anyway); programs inside by their names.
const char StandingInTheWay[] =
    "WITH held AS (SELECT l.pid, l.mode, EXISTS (SELECT FROM pg_locks s WHERE s.pid = l.pid "
    "AND s.locktype = 'advisory' AND s.granted AND s.mode = 'ShareLock' AND s.database = l.database "
    "AND s.classid = l.classid AND s.objid = l.objid AND s.objsubid = l.objsubid) AS mark "
    "FROM pg_locks l WHERE l.locktype = 'advisory' AND l.pid <> pg_backend_pid() "
    "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
    "AND l.classid = $1::text::oid AND l.objid = $2::text::oid AND l.objsubid = 2), "
    "blocking AS (SELECT DISTINCT h.pid, h.mark, COALESCE(NULLIF(a.application_name, ''), '') AS name "
    "FROM held h LEFT JOIN pg_stat_activity a ON a.pid = h.pid "
    "WHERE $3::text = 'alone' OR h.mode = 'ExclusiveLock'), "
    "outside AS (SELECT EXISTS (SELECT FROM blocking WHERE NOT mark) "
    "AND ($3::text = 'shared' OR NOT EXISTS (SELECT FROM blocking WHERE mark)) AS yes) "
    "SELECT CASE WHEN o.yes THEN 'outside' ELSE 'inside' END || chr(10) || COALESCE((SELECT string_agg("
    "CASE WHEN o.yes THEN 'pid ' || b.pid || CASE WHEN b.name = '' THEN '' ELSE ' (' || b.name || ')' END "
    "ELSE CASE WHEN b.name = '' THEN 'pid ' || b.pid ELSE b.name END END, ', ' ORDER BY b.pid) "
    "FROM blocking b WHERE b.mark <> o.yes), '') FROM outside o";

// The sessions that hold a table of the schema $1 in a mode that keeps out a workstation's reads
// or saves (LOCK TABLE's stronger modes), under a login that does not own that table: the program
// takes such locks only in the owner's updates and in jobs that run alone, so these are a
// database tool's. By process number and the name each gave itself; empty when none.
const char TablesHeldOutside[] =
    "SELECT string_agg(DISTINCT 'pid ' || l.pid || COALESCE(' (' || NULLIF(a.application_name, '') || ')', ''), ', ') "
    "FROM pg_locks l JOIN pg_class c ON c.oid = l.relation JOIN pg_namespace n ON n.oid = c.relnamespace "
    "LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
    "WHERE l.locktype = 'relation' AND l.granted AND l.pid <> pg_backend_pid() "
    "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
    "AND n.nspname = $1 "
    "AND l.mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock') "
    "AND NOT COALESCE(pg_has_role(a.usesysid, c.relowner, 'MEMBER'), false)";

// The values of a student's key, bound as $1, $2: as pg_locks shows the first, or as the
// advisory lock functions take it.
QList<QByteArray> studentValues(const QString& schema, int code, bool asShown = false)
{
    const ServerPresence::Key key = ServerPresence::StudentKeyOf(schema, code);
    return {asShown ? QByteArray::number(quint32(key.space)) : QByteArray::number(key.space),
            QByteArray::number(key.id)};
}

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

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
    // How long a statement that waited for a lock past its bound waits more to learn who held it.
    static constexpr int LocksAskedBoundMs = 2000;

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
    void markStudent(int code) override;
    std::optional<bool> studentInsideElsewhere(int code) override;
    QString locksHeldOutside() override;
    bool unanswered() const override { return lostNow_ && unanswered_; }

    // The day backup's turn (ServerPresence::TakeDayBackupTurn): taken, or false while another
    // program has it; given back.
    bool takeTurn(int boundMs);
    void giveTurnBack();

    QString registryKey;

private:
    using Hold = std::unique_lock<std::recursive_mutex>;
    // Who waits on the server with the session's mutex let go (see marksMutex): the keeper
    // asking a quiet session whether it still answers, anyone asking a session the server has
    // just sent something unasked (most often the end of it) or asking about a student, anyone
    // making it again.
    enum class Busy { No, LookingAtSilence, Asking, Connecting };

    // Until no session is being made or looked at by another thread; the wait is that one's
    // bound at most.
    void awaitIdle(Hold& hold);
    // Whether the session still stands. An idle session of its own is sent nothing unless the
    // server is ending it: while nothing came it stands, told without a round trip; when
    // something came, it is asked (with the mutex let go), and one that does not answer is given
    // up (lost_).
    bool stands(Hold& hold);
    // Asks the session whether it still answers, within `boundMs`, as `why`, with the mutex let
    // go; one that does not is given up (lost_).
    void askWhetherItAnswers(Hold& hold, Busy why, int boundMs);
    // A session of its own again, made with the mutex let go, and the mark on it as it should
    // be: shared, and exclusive during a job. Throws when it cannot be.
    void remake(Hold& hold);
    // The student's key held on the session made the one of student_: the last one let go, the
    // new one taken, with the mutex let go. What cannot be done now the keeper does next time.
    void holdWantedStudent(Hold& hold);
    // The answer of `sql` with `values` on the mark's session within `boundMs`, with the mutex
    // let go; std::nullopt when there is none: a session lost or silent is given up (lost_, made
    // again by the keeper), another failure is told on standard error.
    std::optional<QByteArray> askLettingGo(Hold& hold, const char* sql, const QList<QByteArray>& values,
                                           int boundMs = ServerConnection::AnswerBoundMs);
    // The exclusive lock of a job on `session`, or throws DatabaseInUse or ServerStarting.
    void takeExclusive(PGconn* session);
    // The answer of a one-value query on `session` with `values` ($1, $2 …), waiting at most
    // `boundMs`; throws DatabaseError, ConnectionLost when the session is lost.
    QByteArray ask(PGconn* session, const char* sql, const QList<QByteArray>& values,
                   int boundMs = ServerConnection::AnswerBoundMs);
    // The same with the key as $1, $2 (and `third` as $3 where given).
    QByteArray ask(PGconn* session, const char* sql, const QByteArray& third = {});
    // When the keeper tries to make the session again after `failure` (none: at its next look).
    void scheduleNextTry(const std::optional<DatabaseError>& failure);
    // Why the key was refused to a request of this session, shared or `alone`: DatabaseInUse
    // naming the programs inside (or the one that has the data alone), or LockHeldOutside where
    // a session that is no program's mark stands in the way.
    DatabaseError somebodyInside(PGconn* session, bool alone);
    void dropSession();
    // The keeper's loop: looks at the session every CheckIntervalMs until the mark goes.
    void watch();
    // Takes what the server sends unasked on a session of the mark's (libpq's notice receiver,
    // so nothing of it is printed): an error there is the server ending the session (endTold_).
    void takeNoticesOf(PGconn* session);
    static void noticeReceived(void* mark, const PGresult* said);

    ServerConnection server_;
    QString schema_;
    ServerPresence::Key key_;
    PGconn* connection_ = nullptr;
    int alone_ = 0;
    int student_ = 0;     // the student this program's user is (markStudent), 0: none
    int heldStudent_ = 0; // the student whose key the session holds, 0: none
    // The mark could not be kept (its session lost and not made again, or taken back by
    // nobody): the keeper and the next write retake it, or the write is refused.
    bool lost_ = false;
    std::atomic<bool> lostNow_{false}; // lost_, for stands() from any thread without the lock
    // The mark was last lost, or not made again, for want of an answer (see unanswered()).
    std::atomic<bool> unanswered_{false};
    std::atomic<unsigned> retaken_{0};
    Busy busy_ = Busy::No;
    std::condition_variable_any idle_;
    unsigned attempts_ = 0;                  // tries to make the session again, ended
    std::optional<DatabaseError> failure_;   // why the last of them failed
    // The keeper makes the session again not before this, after a pause that has grown while the
    // server said it was starting (a refused password is not sent again meanwhile:
    // BoundedSession::connect).
    Clock::time_point nextTry_;
    int startingPauseMs_ = 0;
    Clock::time_point lastAnswer_ = Clock::now(); // the server last said something on the session

    std::thread keeper_;
    std::mutex keeperMutex_;
    std::condition_variable keeperWake_;
    std::atomic<bool> stopping_{false};
    bool toldLost_ = false; // the keeper has said on standard error that the mark is lost
    // The server has said, unasked, that it ends the mark's session (an administrator's
    // pg_terminate_backend, a shutdown: an error or FATAL on the idle session), whether or not
    // the session's close has arrived yet.
    std::atomic<bool> endTold_{false};
};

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
        // Whatever it waits on, the keeper looks at stopping_ every BoundedSession::StepMs.
        keeper_.join();
    }
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    // Ending the session drops its locks, but the server finishes a session a moment after the
    // program has let go; given back first, they are free at once for a job asked for next. A
    // server that does not answer within half a second is not waited on: the end of the
    // session does it.
    if (connection_ && !lost_ && pq().status(connection_) == CONNECTION_OK) {
        const AnswerDeadline deadline(pq().socket(connection_), GiveBackBoundMs);
        pq().clear(pq().exec(connection_, "SELECT pg_advisory_unlock_all()"));
    }
    dropSession();
    const auto it = marks().find(registryKey);
    if (it != marks().end() && it->second.expired())
        marks().erase(it);
}

void ServerMark::dropSession()
{
    if (connection_)
        pq().finish(connection_);
    connection_ = nullptr;
}

void ServerMark::takeNoticesOf(PGconn* session)
{
    if (session)
        pq().setNoticeReceiver(session, &ServerMark::noticeReceived, this);
}

void ServerMark::noticeReceived(void* mark, const PGresult* said)
{
    const char* severity = pq().resultErrorField(said, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity
        && (qstrcmp(severity, "ERROR") == 0 || qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
        static_cast<ServerMark*>(mark)->endTold_ = true;
}

void ServerMark::awaitIdle(Hold& hold)
{
    idle_.wait(hold, [this] { return busy_ == Busy::No; });
}

void ServerMark::scheduleNextTry(const std::optional<DatabaseError>& failure)
{
    const int number = failure ? failure->Number() : 0;
    // A refused login is tried at the ordinary pause too: BoundedSession::connect decides whether
    // anything is sent (a refused password, which a directory may count toward locking the
    // account, is kept there for a while; every other refusal is the school's to put right while
    // the program runs).
    // Every connection a starting server refuses is a line of its log, from every workstation.
    if (number != DatabaseError::ServerNotReady)
        startingPauseMs_ = 0;
    else
        startingPauseMs_ = startingPauseMs_ == 0 ? ServerPresence::StartingRetryFirstMs
                                                 : std::min(2 * startingPauseMs_, ServerPresence::StartingRetryMostMs);
    nextTry_ = Clock::now() + std::chrono::milliseconds(startingPauseMs_);
}

QByteArray ServerMark::ask(PGconn* session, const char* sql, const QByteArray& third)
{
    QList<QByteArray> values{QByteArray::number(key_.space), QByteArray::number(key_.id)};
    if (!third.isNull())
        values << third;
    return ask(session, sql, values);
}

QByteArray ServerMark::ask(PGconn* session, const char* sql, const QList<QByteArray>& values, int boundMs)
{
    std::vector<const char*> pointers;
    for (const QByteArray& value : values)
        pointers.push_back(value.constData());
    // Waited on in steps, so that a program leaving never waits on the keeper's question (the
    // shared mark taken on a session just made again, say).
    PGresult* answer = nullptr;
    BoundedSession::Wait waited = BoundedSession::Wait::Failed;
    if (session && pq().sendQueryParams(session, sql, int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0))
        answer = BoundedSession::answer(session, Clock::now() + std::chrono::milliseconds(boundMs), &waited,
                                        [this] { return stopping_.load(); });
    const Result clear(answer, pq().clear);
    if (pq().resultStatus(answer) == PGRES_TUPLES_OK)
        return pq().ntuples(answer) > 0 ? QByteArray(pq().getvalue(answer, 0, 0)) : QByteArray();
    // A question left unanswered leaves the session unusable: it is shut, and so lost.
    if (session && !answer && pq().socket(session) >= 0)
        ::shutdown(pq().socket(session), SHUT_RDWR);
    const QString detail = waited == BoundedSession::Wait::Silent
                               ? QStringLiteral("no answer within %1 ms").arg(boundMs)
                               : session ? QString::fromUtf8(pq().errorMessage(session)).trimmed() : QString();
    if (!session || !answer || pq().status(session) != CONNECTION_OK)
        throw DatabaseError(DatabaseError::ConnectionLost,
                            QStringLiteral("The session of the mark on the server %1 was lost: %2")
                                .arg(server_.DisplayName(), detail));
    throw DatabaseError(DatabaseError::EngineError,
                        QStringLiteral("The server %1 could not tell who is inside: %2").arg(server_.DisplayName(), detail));
}

DatabaseError ServerMark::somebodyInside(PGconn* session, bool alone)
{
    QByteArray said;
    try {
        said = ask(session, StandingInTheWay, QByteArray(alone ? "alone" : "shared"));
    } catch (const DatabaseError&) {
    }
    const qsizetype cut = said.indexOf('\n');
    const QString who = QString::fromUtf8(cut < 0 ? QByteArray() : said.mid(cut + 1));
    if (said.startsWith("outside"))
        return DatabaseError(DatabaseError::LockHeldOutside,
                             QStringLiteral("A session of the server %1 that is no program's mark holds or waits for "
                                            "the key of schema %2: %3.")
                                 .arg(server_.DisplayName(), schema_, who));
    return DatabaseError(DatabaseError::DatabaseInUse,
                         QStringLiteral("Another program %1 on the server %2 (schema %3)%4.")
                             .arg(alone ? QStringLiteral("is inside") : QStringLiteral("has the data alone"),
                                  server_.DisplayName(), schema_,
                                  who.isEmpty() ? QString() : QStringLiteral(": ") + who));
}

void ServerMark::enter()
{
    // At start the address's own connect_timeout bounds the connection, as for the program's
    // other sessions.
    connection_ = server_.Connect(server_.ConnectSeconds() * 1000);
    takeNoticesOf(connection_);
    if (ask(connection_, TakeShared) != "t")
        throw somebodyInside(connection_, false);
}

void ServerMark::keep()
{
    keeper_ = std::thread([this] { watch(); });
}

void ServerMark::watch()
{
    std::unique_lock<std::mutex> wait(keeperMutex_);
    while (!keeperWake_.wait_for(wait, std::chrono::milliseconds(ServerPresence::CheckIntervalMs),
                                 [this] { return stopping_.load(); })) {
        wait.unlock();
        {
            // A mark busy elsewhere (a write retaking it, a job) is looked at next time.
            Hold hold(marksMutex(), std::try_to_lock);
            if (hold.owns_lock() && busy_ == Busy::No) {
                try {
                    if (stands(hold) && Clock::now() - lastAnswer_ >= std::chrono::milliseconds(silenceAskedAfterMs.load()))
                        askWhetherItAnswers(hold, Busy::LookingAtSilence, silenceBoundMs.load());
                    if (lost_ && !stopping_ && Clock::now() >= nextTry_) {
                        remake(hold);
                        if (toldLost_)
                            QTextStream(stderr) << "pulsoria: the mark of being inside the server's data is "
                                                   "taken again" << Qt::endl;
                        toldLost_ = false;
                    }
                    // A student marked while the session was busy, or whose key could not be
                    // taken then.
                    if (!stopping_)
                        holdWantedStudent(hold);
                } catch (const DatabaseError& error) {
                    if (!toldLost_ && !stopping_)
                        QTextStream(stderr) << "pulsoria: " << error.Description()
                                            << (error.Number() == DatabaseError::ServerLoginRefused
                                                        || error.Number() == DatabaseError::ServerDirectoryRefused
                                                    ? "; the refused password is sent again when the password file "
                                                      "changes, or after a few minutes"
                                                    : "; the mark of being inside is tried again every second, "
                                                      "less often while the server starts")
                                            << ", and nothing is written meanwhile" << Qt::endl;
                    toldLost_ = true;
                }
            }
        }
        wait.lock();
    }
}

bool ServerMark::stands(Hold& hold)
{
    if (!lost_ && connection_ && pq().status(connection_) == CONNECTION_OK) {
        pollfd socket{pq().socket(connection_), POLLIN, 0};
        if (socket.fd >= 0 && ::poll(&socket, 1, 0) == 0)
            return true;
        // What came is read without waiting (and parsed: libpq does that when asked whether it
        // is busy, an error reaching noticeReceived). A session the server has said it ends is
        // given up at this look, its close arrived or not (something in between may hold it
        // back); one still open after anything else is asked.
        if (pq().consumeInput(connection_)) {
            pq().isBusy(connection_);
            if (pq().status(connection_) == CONNECTION_OK && !endTold_) {
                askWhetherItAnswers(hold, Busy::Asking, ServerConnection::AnswerBoundMs);
                return !lost_;
            }
        }
    }
    lost_ = lostNow_ = true;
    return false;
}

void ServerMark::askWhetherItAnswers(Hold& hold, Busy why, int boundMs)
{
    PGconn* session = connection_;
    if (!pq().sendQuery(session, "SELECT 1")) {
        lost_ = lostNow_ = true;
        return;
    }
    busy_ = why;
    hold.unlock();
    BoundedSession::Wait waited = BoundedSession::Wait::Failed;
    PGresult* answer = BoundedSession::answer(session, Clock::now() + std::chrono::milliseconds(boundMs), &waited,
                                              [this] { return stopping_.load(); });
    const bool answered = pq().resultStatus(answer) == PGRES_TUPLES_OK;
    pq().clear(answer);
    hold.lock();
    busy_ = Busy::No;
    idle_.notify_all();
    if (answered) {
        lastAnswer_ = Clock::now();
        return;
    }
    // Silent, or gone: the session is given up (a program leaving meanwhile simply ends it),
    // shut so that ending it waits on nothing.
    lost_ = lostNow_ = true;
    unanswered_ = waited == BoundedSession::Wait::Silent;
    if (pq().socket(session) >= 0)
        ::shutdown(pq().socket(session), SHUT_RDWR);
    if (waited == BoundedSession::Wait::Silent)
        QTextStream(stderr) << "pulsoria: the server " << server_.DisplayName() << " did not answer on the mark's "
                            << "session within " << boundMs / 1000 << " s; it is made again" << Qt::endl;
}

void ServerMark::remake(Hold& hold)
{
    lost_ = lostNow_ = true;
    dropSession();
    endTold_ = false;
    const bool alone = alone_ > 0;
    busy_ = Busy::Connecting;
    hold.unlock();
    PGconn* made = nullptr;
    std::optional<DatabaseError> failure;
    try {
        made = server_.Connect(ServerConnection::ReconnectBudgetMs, [this] { return stopping_.load(); });
        takeNoticesOf(made);
        if (ask(made, TakeShared) != "t")
            throw somebodyInside(made, false);
        if (alone)
            takeExclusive(made);
    } catch (const DatabaseError& error) {
        failure = error;
    }
    hold.lock();
    busy_ = Busy::No;
    ++attempts_;
    failure_ = failure;
    scheduleNextTry(failure);
    idle_.notify_all();
    if (failure) {
        if (made)
            pq().finish(made);
        // A server that answered, if only to refuse, is there.
        unanswered_ = failure->Number() == DatabaseError::ServerUnreachable
                      || failure->Number() == DatabaseError::ConnectionLost;
        throw *failure;
    }
    connection_ = made;
    heldStudent_ = 0;
    lastAnswer_ = Clock::now();
    lost_ = lostNow_ = false;
    unanswered_ = false;
    ++retaken_;
    // The student's key, lost with the session, comes back with the mark.
    holdWantedStudent(hold);
}

void ServerMark::holdWantedStudent(Hold& hold)
{
    if (lost_ || !connection_ || busy_ != Busy::No)
        return;
    if (heldStudent_ > 0 && heldStudent_ != student_) {
        if (!askLettingGo(hold, LetStudentGo, studentValues(schema_, heldStudent_)))
            return;
        heldStudent_ = 0;
    }
    const int wanted = student_;
    if (wanted > 0 && heldStudent_ != wanted && !lost_)
        // Granted unless the system fails: nobody takes a student's key exclusively.
        if (askLettingGo(hold, TakeShared, studentValues(schema_, wanted)) == "t")
            heldStudent_ = wanted;
}

std::optional<QByteArray> ServerMark::askLettingGo(Hold& hold, const char* sql, const QList<QByteArray>& values,
                                                   int boundMs)
{
    PGconn* session = connection_;
    busy_ = Busy::Asking;
    hold.unlock();
    std::optional<QByteArray> answer;
    std::optional<DatabaseError> failure;
    try {
        answer = ask(session, sql, values, boundMs);
    } catch (const DatabaseError& error) {
        failure = error;
    }
    hold.lock();
    busy_ = Busy::No;
    idle_.notify_all();
    if (failure && failure->Number() == DatabaseError::ConnectionLost)
        lost_ = lostNow_ = true;
    else if (failure)
        QTextStream(stderr) << "pulsoria: " << failure->Description() << Qt::endl;
    return answer;
}

void ServerMark::markStudent(int code)
{
    Hold hold(marksMutex());
    student_ = code > 0 ? code : 0;
    // A session busy meanwhile (being made again, asked by another thread): whoever made it, or
    // the keeper within a second, takes the key then; this never waits on the server for it.
    holdWantedStudent(hold);
}

std::optional<bool> ServerMark::studentInsideElsewhere(int code)
{
    if (code < 1)
        return false;
    // Asked on the mark's own session, within one answer's bound in all: a session lost, being
    // made again, or busy and silent that long cannot tell.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ServerConnection::AnswerBoundMs);
    Hold hold(marksMutex());
    idle_.wait_until(hold, deadline, [this] { return busy_ == Busy::No || busy_ == Busy::Connecting; });
    if (busy_ != Busy::No || !stands(hold))
        return std::nullopt;
    const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (leftMs <= 0)
        return std::nullopt;
    const std::optional<QByteArray> answer =
        askLettingGo(hold, HeldElsewhere.constData(),
                     studentValues(schema_, code, true) << QByteArray::number(ServerPresence::comebackSeconds()),
                     int(leftMs));
    if (!answer || *answer == "starting")
        return std::nullopt;
    return *answer == "t";
}

QString ServerMark::locksHeldOutside()
{
    // Asked on the mark's own session within LocksAskedBoundMs in all: the statement that waited
    // has already waited its bound.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(LocksAskedBoundMs);
    Hold hold(marksMutex());
    idle_.wait_until(hold, deadline, [this] { return busy_ == Busy::No || busy_ == Busy::Connecting; });
    if (busy_ != Busy::No || !stands(hold))
        return {};
    const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (leftMs <= 0)
        return {};
    return QString::fromUtf8(askLettingGo(hold, TablesHeldOutside, {schema_.toUtf8()}, int(leftMs)).value_or(QByteArray()));
}

void ServerMark::takeExclusive(PGconn* session)
{
    const int comeback = ServerPresence::comebackSeconds();
    const QByteArray answer = ask(session, TakeAloneSql.constData(), QByteArray::number(comeback));
    if (answer == "starting")
        throw DatabaseError(DatabaseError::ServerStarting,
                            QStringLiteral("The server %1 started less than %2 s ago: the programs that were "
                                           "inside take their places again first.")
                                .arg(server_.DisplayName())
                                .arg(comeback));
    if (answer != "t")
        throw somebodyInside(session, true);
}

void ServerMark::TakeAlone()
{
    Hold hold(marksMutex());
    if (alone_ > 0) {
        ++alone_;
        return;
    }
    awaitIdle(hold);
    // A job never runs on a mark that was lost: the shared one comes back first.
    if (!stands(hold))
        remake(hold);
    try {
        takeExclusive(connection_);
    } catch (const DatabaseError& error) {
        if (error.Number() != DatabaseError::ConnectionLost)
            throw;
        // The session was lost (a server restarted, or silent past the bound), and its locks
        // with it: the mark is made again before the question is asked once more.
        remake(hold);
        takeExclusive(connection_);
    }
    ++alone_;
}

void ServerMark::LeaveAlone()
{
    Hold hold(marksMutex());
    if (alone_ == 0 || --alone_ > 0)
        return;
    awaitIdle(hold);
    try {
        if (!lost_) {
            ask(connection_, "SELECT pg_advisory_unlock($1::int4, $2::int4)::text");
            return;
        }
    } catch (const DatabaseError&) {
    }
    // A session lost meanwhile holds nothing any more; one that cannot answer is ended, so the
    // server lets the exclusive lock go with it, and the shared mark is taken on a new one.
    try {
        remake(hold);
    } catch (const DatabaseError& error) {
        // Never ignored: the keeper and the next write take the mark again first, or the write
        // is refused.
        QTextStream(stderr) << "pulsoria: " << error.Description()
                            << "; the mark is taken again before the next write" << Qt::endl;
    }
}

void ServerMark::retakeBeforeWrite()
{
    Hold hold(marksMutex());
    // The keeper is asking a quiet session whether it still answers: it stood when the server
    // last spoke, and a write meeting a silent server is bounded on its own connection.
    if (busy_ == Busy::LookingAtSilence && !lost_)
        return;
    const unsigned before = attempts_;
    const bool making = busy_ == Busy::Connecting;
    awaitIdle(hold);
    if (stands(hold))
        return;
    // A session another thread has just tried to make again, and could not: the write is
    // refused for the same reason instead of waiting on a second try.
    if (making && attempts_ != before && failure_)
        throw *failure_;
    remake(hold);
}

bool ServerMark::takeTurn(int boundMs)
{
    Hold hold(marksMutex());
    awaitIdle(hold);
    if (!stands(hold))
        throw DatabaseError(DatabaseError::ConnectionLost,
                            QStringLiteral("The mark on the server %1 is lost.").arg(server_.DisplayName()));
    const ServerPresence::Key turn = ServerPresence::DayBackupKeyOf(schema_);
    return ask(connection_, TakeTurn, {QByteArray::number(turn.space), QByteArray::number(turn.id)}, boundMs)
           == "t";
}

void ServerMark::giveTurnBack()
{
    Hold hold(marksMutex());
    awaitIdle(hold);
    // A session lost meanwhile has given the turn back with it.
    if (!stands(hold))
        return;
    try {
        const ServerPresence::Key turn = ServerPresence::DayBackupKeyOf(schema_);
        ask(connection_, GiveTurnBack, {QByteArray::number(turn.space), QByteArray::number(turn.id)},
            GiveBackBoundMs);
    } catch (const DatabaseError&) {
        // Silent: the session ends with the program, and the turn with it.
    }
}

class MarkTurn final : public ServerPresence::DayBackupTurn
{
public:
    explicit MarkTurn(std::shared_ptr<ServerMark> mark) : mark_(std::move(mark)) {}
    ~MarkTurn() override { mark_->giveTurnBack(); }

private:
    std::shared_ptr<ServerMark> mark_;
};

} // namespace

namespace ServerPresence {

void setSilenceBoundsMs(int askedAfterMs, int boundMs)
{
    silenceAskedAfterMs = askedAfterMs > 0 ? askedAfterMs : SilenceAskedAfterMs;
    silenceBoundMs = boundMs > 0 ? boundMs : SilenceBoundMs;
}

int comebackSeconds()
{
    return comebackSecondsNow.load();
}

void setComebackSeconds(int seconds)
{
    // The marks' pauses while the server starts stay within half of it.
    comebackSecondsNow = seconds > 0 ? std::max(seconds, StartingRetryMostMs * 2 / 1000 + 1) : ComebackSeconds;
}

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

Key DayBackupKeyOf(const QString& schema)
{
    // Beside the schema's mark, under a program number of its own ("PULC").
    return {0x50554C43, KeyOf(schema).id};
}

Key StudentKeyOf(const QString& schema, int code)
{
    return {static_cast<int>(static_cast<quint32>(KeyOf(schema).id) | 0x80000000u), code};
}

namespace {

// One mark per server and schema however the address is written, so the program's own
// connections never keep each other out.
QString registryKeyOf(const QString& uri, const QString& schema)
{
    return ServerConnection(uri).DisplayName() + QLatin1Char('\n') + schema;
}

std::shared_ptr<ServerMark> registered(const QString& key)
{
    const auto it = marks().find(key);
    return it != marks().end() ? it->second.lock() : nullptr;
}

} // namespace

std::shared_ptr<Presence> Enter(const QString& uri, const QString& schema)
{
    const QString key = registryKeyOf(uri, schema);
    const std::lock_guard<std::recursive_mutex> hold(marksMutex());
    if (std::shared_ptr<ServerMark> existing = registered(key))
        return existing;
    auto mark = std::make_shared<ServerMark>(uri, schema);
    mark->registryKey = key;
    mark->enter();
    mark->keep();
    marks()[key] = mark;
    return mark;
}

std::unique_ptr<DayBackupTurn> TakeDayBackupTurn(const QString& uri, const QString& schema, int boundMs)
{
    std::shared_ptr<ServerMark> mark;
    {
        const std::lock_guard<std::recursive_mutex> hold(marksMutex());
        mark = registered(registryKeyOf(uri, schema));
    }
    if (!mark)
        throw DatabaseError(DatabaseError::ObjectClosed,
                            QStringLiteral("This program is not inside schema %1 of the server.").arg(schema));
    if (!mark->takeTurn(boundMs))
        return nullptr;
    return std::make_unique<MarkTurn>(std::move(mark));
}

} // namespace ServerPresence
