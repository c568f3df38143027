#pragma once

#include <QEventLoop>

#include <functional>

// Runs `work` on a thread of its own and returns once it has ended; what it throws is thrown
// here. Meanwhile this thread's events are handled as `flags` let them (its windows repaint,
// calls queued to it run), so the caller keeps the user from starting anything else: a modal
// window with its controls disabled that refuses to close, or no user input at all. `work`
// touches no widget; it reaches them by queued calls. When this program has no descriptor left
// to start a thread, nothing is run and DatabaseError OutOfResources is thrown.
void RunOffThread(const std::function<void()>& work,
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
