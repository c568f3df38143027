#pragma once

// How long a program may take, by its own bounds, to hold its mark on the server again after the
// mark's session ended, the server letting it in: the keeper's next look, the ended session asked
// once where it still looked open, the session made again, the shared mark taken on it and, where
// the program's user is a student, his key too. A test waiting for the mark to come back waits
// that long rather than a figure of its own: on a loaded machine each step may take most of its
// bound.
#include "db/server/ServerConnection.h"
#include "db/server/ServerPresence.h"

namespace MarkComeback {

constexpr int WithinMs(bool withAStudent)
{
    return ServerPresence::CheckIntervalMs + ServerConnection::AnswerBoundMs + ServerConnection::ReconnectBudgetMs
           + ServerConnection::AnswerBoundMs + (withAStudent ? ServerConnection::AnswerBoundMs : 0);
}

} // namespace MarkComeback
