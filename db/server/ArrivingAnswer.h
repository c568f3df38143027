#pragma once

#include <libpq-fe.h>

// The answer to the question sent last on a connection's session (PQsendQuery,
// PQsendQueryParams, PQsendPrepare, PQsendQueryPrepared), read as it arrives, as PQexec would
// read it: every part of it that arrives tells the answer's bounds that the server is not silent
// (AnswerHeard), so an answer that keeps coming over a slow link is read to its end,
// while a server that goes silent is given up on at its bound as before (the deadline shuts the
// socket and the read ends).
namespace ArrivingAnswer {

// The last of the answer's results (a failure's where one came; PQclear it), up to the start of a
// bulk copy; on a session that failed, libpq's result that says so. nullptr only where the
// session is gone altogether.
PGresult* last(PGconn* session);

} // namespace ArrivingAnswer
