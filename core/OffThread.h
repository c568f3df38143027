#pragma once

#include "db/DatabaseError.h"

#include <QEventLoop>

#include <functional>

// No thread could be started: this program has no descriptor left for it, or the system made
// none. A database error out of resources (DatabaseError::OutOfResources), so a job that tells
// its database errors tells this one too; a caller that must know the thread from the work
// catches it by this name.
class ThreadNotStarted : public DatabaseError
{
public:
    explicit ThreadNotStarted(const QString& why)
        : DatabaseError(OutOfResources, QStringLiteral("No thread can be started: ") + why)
    {
    }
};

// Runs `work` on a thread of its own and returns once it has ended; what it throws is thrown
// here. Meanwhile this thread's events are handled as `flags` let them (its windows repaint,
// calls queued to it run), so the caller keeps the user from starting anything else: a modal
// window with its controls disabled that refuses to close, or no user input at all. `work`
// touches no widget; it reaches them by queued calls. When this program has no descriptor left
// to start a thread, nothing is run and ThreadNotStarted is thrown.
void RunOffThread(const std::function<void()>& work,
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
