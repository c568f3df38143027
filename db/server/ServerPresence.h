#pragma once

#include "db/Presence.h"

#include <QString>

#include <memory>

// Who is inside a language's data on a server (see Presence). Every program that has the data
// open holds a shared advisory lock of the server on the language's key, on a connection of its
// own kept for as long as the mark lives; the server drops it when that connection ends, the
// program killed or its workstation gone. A job that must be alone takes the exclusive lock of
// the same key on that same connection, without waiting: the server grants it while no other
// session holds the key, and a session's own shared lock never stands in its way, so the
// program's mark is never let go meanwhile. Programs starting during the job are refused.
// The connection names the workstation (application_name), so the server's list of sessions,
// and a refusal's description, tell who is inside.
// A session that ends (the server restarted, the session terminated) takes the mark with it:
// every program notices that within about a second, whether or not it writes (a thread of the
// mark looks at its session every CheckIntervalMs, without a round trip while the server sends
// nothing; a session on which the server has sent, unasked, the error that ends it is given up
// at that look, whether or not its close has arrived, and only one that sent something else is
// asked whether it still answers), and makes both again as soon as the server lets it (less
// often while the server says it is starting; a refused password is sent again only as
// BoundedSession::connect lets it); retakeBeforeWrite does
// the same before every write, which is refused while another program has the data alone. A
// link that goes silent without ending (something in between answering for the server) is
// noticed too: a session that has said nothing for SilenceAskedAfterMs is asked a question, and
// one that does not answer it within SilenceBoundMs is given up and made again. A job that can neither hand its
// lock back nor take the shared mark again leaves that to the next try, never going on unmarked.
// So that every program inside before a restart is back before anything replaces the data, no
// job runs until the server has accepted connections for ComebackSeconds, counted from its last
// start, a restart after one of its processes crashed included, however long its recovery took
// (LastStartSql).
// Every wait on the server is bounded: each answer by ServerConnection::AnswerBoundMs, each
// connection made again by ServerConnection::ReconnectBudgetMs in all, however many addresses
// the server's name has. The mark's thread never holds the mark while it waits on the server, so
// neither a write nor leaving waits on it longer than one such connection.
namespace ServerPresence {

// How often a program looks at its mark's session.
constexpr int CheckIntervalMs = 1000;
// While the server says it is starting up (or shutting down), a lost mark is tried again after a
// pause that doubles from StartingRetryFirstMs up to StartingRetryMostMs, so a server recovering
// for a minute is not asked by every workstation every second; each is back within
// StartingRetryMostMs of the server letting it in, well within ComebackSeconds.
constexpr int StartingRetryFirstMs = 2000;
constexpr int StartingRetryMostMs = 8000;
// For how long after the server has started no job that must be alone runs (ServerStarting):
// the programs inside before the restart take their marks again meanwhile. A test may shorten it
// for this program's own questions and waits (setComebackSeconds; 0 puts it back), never to
// twice StartingRetryMostMs or less, so that a road through a restart takes seconds less.
constexpr int ComebackSeconds = 30;
static_assert(StartingRetryMostMs < ComebackSeconds * 1000 / 2);
int comebackSeconds();
void setComebackSeconds(int seconds);
// When the server last began to accept connections, as SQL, for any login. A crash of one of
// its processes restarts every session without a new postmaster, and its shared statistics are
// reset as its recovery begins; the recovery (replay, then a checkpoint, which a slow disk may
// make last a minute) ends with that checkpoint, the latest one, whose redo point is the
// checkpoint itself as with a shutdown's, and then its control file is written a last time
// before connections are let in (its time kept to the second, hence the second added). The
// server's next checkpoint, minutes later (checkpoint_timeout), no longer looks so. An
// administrator's reset of those statistics counts as a start too, and on a server of wal_level
// minimal, whose checkpoints may look like a shutdown's, so may a checkpoint's end: jobs then
// wait those seconds as well.
constexpr char LastStartSql[] =
    "GREATEST(pg_postmaster_start_time(), (SELECT stats_reset FROM pg_stat_bgwriter), "
    "(SELECT s.pg_control_last_modified + interval '1 second' FROM pg_control_system() s, "
    "pg_control_checkpoint() c WHERE c.checkpoint_lsn = c.redo_lsn))";
// A mark's session the server has said nothing on for this long is asked whether it still
// answers, and given up when it does not answer within SilenceBoundMs. A test may shorten both
// for the looks from then on (setSilenceBoundsMs; 0 puts each back), so that a road through a
// silent server takes seconds rather than the program's twenty.
constexpr int SilenceAskedAfterMs = 10000;
constexpr int SilenceBoundMs = 10000;
void setSilenceBoundsMs(int askedAfterMs, int boundMs);

// A key of the server's advisory locks in their two-number form: the space it belongs to, then
// what it names in that space.
struct Key
{
    int space;
    int id;
};
// The key of a language's schema: the program's number, then a number of the schema's name
// (both positive).
Key KeyOf(const QString& schema);
// The key of the turn to make the backup of the day of `schema` (DayBackupTurn).
Key DayBackupKeyOf(const QString& schema);
// The key of the student `code` (1 to 2^31 - 1) inside `schema` (Presence::markStudent): the
// schema's number with its sign bit set, then the code. Only it has a negative first number, so
// it never meets the keys above; held shared on the session of the program's mark, so it ends
// with it and is taken again with it.
Key StudentKeyOf(const QString& schema, int code);

// This program's shared mark on `schema` of the server `uri` (the same object for every
// Cliente of the program on that schema; it lasts while any holds it). Throws DatabaseError:
// DatabaseInUse while another program has the data alone; ServerUnreachable, ServerNotReady or
// ServerLoginRefused when no connection can be made. Its TakeAlone throws DatabaseInUse while
// another program is inside, ServerStarting while the server started less than
// ComebackSeconds ago.
std::shared_ptr<Presence> Enter(const QString& uri, const QString& schema);

// The turn to make the backup of the day of `schema`, which one program of the school makes at
// a time: an advisory lock of its own key on the session of this program's mark, so that it
// ends with the program. Given back when this object goes.
class DayBackupTurn
{
public:
    virtual ~DayBackupTurn() = default;
};
// This program's turn, or nullptr while another program has it. Asks once, waiting at most
// `boundMs` and making no connection again (the program may be leaving): throws ConnectionLost
// when the mark's session is lost or does not answer, ObjectClosed when this program is not
// inside `schema`.
std::unique_ptr<DayBackupTurn> TakeDayBackupTurn(const QString& uri, const QString& schema, int boundMs);

} // namespace ServerPresence
