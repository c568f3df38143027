#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// A libpq session of the program's own (the presence mark's, a backup's bulk copy) waited on in
// short steps, each against a deadline of the caller's: a server that goes silent is given up on
// in time, a session never waits past its bound whatever the network does, and a caller may stop
// between two steps (a program leaving). libpq's own waits (PQconnectdb, PQexec) know neither.
namespace BoundedSession {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the caller's wish to stop.
constexpr int StepMs = 100;

// How long a refused password is kept for its address while the password file stays as it was
// (see connect): a few minutes, well under a directory's usual lock-out window. A test may
// shorten it for the refusals kept from then on (setPasswordRefusalKeptMs; 0 puts this back).
constexpr int PasswordRefusalKeptMs = 3 * 60 * 1000;
void setPasswordRefusalKeptMs(int ms);

enum class Wait {
    Ready,   // the socket has something to read (or room to write, when asked)
    Silent,  // the deadline passed first
    Stopped, // the caller asked to stop
    Failed   // the socket is not usable
};

// Until `socket` can be read (or written, with `forWriting`), the deadline passes or `stop`
// says so.
Wait until(int socket, bool forWriting, Clock::time_point deadline, const std::function<bool()>& stop = {});

// The result of the question sent last on `session` (PQsendQuery, PQsendQueryParams), read up
// to and including its end, or up to the start of a bulk copy; the first of its results is
// returned (PQclear it), the rest consumed. nullptr when the server did not answer by the deadline, the caller stopped or the
// session failed; *why tells which.
PGresult* answer(PGconn* session, Clock::time_point deadline, Wait* why,
                 const std::function<bool()>& stop = {});

// A session made with libpq's `options` (key=value text) within `budgetMs` in all, however many
// addresses the host name has: an address that has not let the program in within `addressMs`
// (a connection not taken, or taken and left unanswered) is left for the next one, as libpq's
// connect_timeout does, but the whole attempt ends at the budget, which the last address has
// what is left of. A server's refusal (told by its code) is not asked of its other addresses. nullptr when it failed, stopped or ran out of time; *detail says why in libpq's words,
// a refusal of the server with its code (SQLSTATE), and *timedOut whether time ran out (the
// server may be hung, or the link silent). A login the server refused is not sent again by the
// call: where
// libpq would try once more without encryption (sslmode or gssencmode "prefer", its default) the
// session ends there, so one wrong password is one failed login on the server, which may count
// each toward locking the account. Nor is it sent again soon by a later call: a refusal of the
// password (passwordRefusedIn: the server's, or a directory's) is kept for the address, whatever
// its time limits, and every connect to it fails at once with the refusal's words, sending
// nothing, while the password file libpq reads (the address's passfile, PGPASSFILE or
// ~/.pgpass) stays as it was then (the same file, time and size), for PasswordRefusalKeptMs at
// most (from when it was refused), or until a session to that address is made; a password file put right is tried at the
// next connect, and a wrong password is sent once per PasswordRefusalKeptMs at most. Every other
// refusal (the server's access rules, a role that may not log in) is the school's to put right
// while the program runs, and is not kept. So that this holds between threads too, one
// connection to an address is made at a time: a second waits for the first, within its own
// budget.
PGconn* connect(const QByteArray& options, int budgetMs, int addressMs, QString* detail, bool* timedOut,
                const std::function<bool()>& stop = {});

// The code (SQLSTATE) of the server's last error that a libpq message in its verbose form tells;
// empty where it tells none.
QString lastCodeIn(const QString& detail);

// Whether libpq's words on a connection that failed (its verbose form) tell a refusal of the
// password: the server's "password authentication failed" (28P01), or a directory's (LDAP, PAM,
// RADIUS: "... authentication failed", 28000, worded the same whether the password was wrong or
// the directory out of reach). Not the server's access rules (pg_hba.conf), a role that may not
// log in, nor any other refusal.
bool passwordRefusedIn(const QString& detail);


} // namespace BoundedSession
