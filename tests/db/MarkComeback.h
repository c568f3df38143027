#pragma once

// A test that ends a program's mark's session on the server waits for the mark to come back (the
// keeper's next look, the session made again within the reconnection's budget, then the shared
// mark taken on it and, where the program's user is a student, his key too): for the event
// itself, and only as long as tells a mark that never comes back from a busy machine's slow one.
// How long it takes is measured in bench/bench_mark_comeback.cpp, not by a test's bound; the test
// prints it.
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"

namespace MarkComeback {

// Many times the program's own bounds (a look, a reconnection's budget: 5 s).
constexpr int GivenUpAfterMs = 60000;
static_assert(GivenUpAfterMs > 10 * (ServerPresence::CheckIntervalMs + ServerConnection::ReconnectBudgetMs));

} // namespace MarkComeback
