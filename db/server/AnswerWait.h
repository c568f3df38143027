#pragma once

#include <functional>

class QObject;

// Where the program's windows are, a wait for a server's answer keeps them alive. A round trip
// with the server (one call of the connection's driver that sends a statement and takes its whole answer)
// made on the thread of the program's event loop runs on a helper thread instead, while that
// thread repaints the windows and answers the desktop: events other than user input, timers and
// socket notifiers (nothing the user does gets through, unlike a backup with its stop button),
// and a window's request to close held until the answer has come, then carried out once the
// caller has had it and the event loop it was called from runs again (after any box the caller
// shows with its answer). A call that ends within a tenth of a second lets nothing through. (Why
// the server's driver may run a call on the helper thread: docs/architecture.md, "Who is inside a
// database".)
// On any other thread, and for a call made by an event let through meanwhile, the call runs
// where it is, once the call aside has ended (a connection serves one call at a time).
// The caller bounds the wait itself (AnswerDeadline, armed on its own thread); its bounds stand
// still from the call's end until this returns, so a call made meanwhile runs under its own
// bound alone (AnswerDeadline::Pause).
namespace AnswerWait {

// Runs `call` as above and gives its result; an exception it throws is thrown here.
bool roundTrip(const std::function<bool()>& call);

// Before a wait for a server begins on the window thread: a call aside ends first (the call was
// made by an event let through while that one waits). Anywhere else, nothing.
void awaitCallAside();

// The windowing platform's plug-in point, installed by the shell where the platform holds the
// desktop's request to close a window back with the user's input while a wait lets other events
// through (X11: app/HeldDesktopCloses): `watch` is called on the window thread as each such wait
// ends, and the requests the platform gives out afterwards go to closeAfterWait. Empty: nothing
// is called.
void setHeldCloseWatch(std::function<void()> watch);
// `window` (a QWindow or a QWidget) was asked to close during the last wait that let events
// through: it is closed as a close asked during that wait is.
void closeAfterWait(QObject* window);

} // namespace AnswerWait
