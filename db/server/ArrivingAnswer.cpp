#include "db/server/ArrivingAnswer.h"

#include "db/server/AnswerHeard.h"
#include "db/server/ClientLibrary.h"

#include <cerrno>

#include <poll.h>

namespace ArrivingAnswer {

namespace {

// Reads what has arrived, waiting for it while nothing has; false once the session cannot be
// read (ended, or shut by its deadline): libpq then gives the result that says why.
bool readArrived(PGconn* session)
{
    const int socket = pq().socket(session);
    if (socket < 0)
        return false;
    pollfd watched{socket, POLLIN, 0};
    // Without an end of its own: the caller's deadline shuts the socket, which ends it.
    while (::poll(&watched, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    if (!pq().consumeInput(session))
        return false;
    AnswerHeard::on(socket);
    return true;
}

} // namespace

PGresult* last(PGconn* session)
{
    PGresult* kept = nullptr;
    for (;;) {
        while (pq().isBusy(session))
            if (!readArrived(session))
                break;
        PGresult* next = pq().getResult(session);
        if (!next)
            break;
        const ExecStatusType status = pq().resultStatus(next);
        // A failure is what the caller hears, whatever follows it.
        if (kept && pq().resultStatus(kept) == PGRES_FATAL_ERROR) {
            pq().clear(next);
        } else {
            pq().clear(kept);
            kept = next;
        }
        // A bulk copy begins (its rows follow, with no end of results before them), or the
        // session ended: nothing more comes.
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH
            || pq().status(session) == CONNECTION_BAD)
            break;
    }
    return kept;
}

} // namespace ArrivingAnswer
