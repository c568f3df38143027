#pragma once

// How long a program may take, by its own bounds, to hold its mark on the server again after the
// mark's session ended, the server letting it in: the keeper's next look (the server's word that
// the session ends is taken at it), the session made again within the reconnection's budget,
// then the shared mark taken on it and, where the program's user is a student, his key too, a
// round trip each. A test waiting for the mark to come back waits that long, with MarginMs for
// those round trips and a loaded machine, rather than a figure of its own.
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"

namespace MarkComeback {

// The round trips after the connection, and the scheduling of a loaded machine.
constexpr int MarginMs = 3000;

constexpr int WithinMs(bool withAStudent)
{
    return ServerPresence::CheckIntervalMs + ServerConnection::ReconnectBudgetMs + MarginMs
           + (withAStudent ? MarginMs / 3 : 0);
}

} // namespace MarkComeback
