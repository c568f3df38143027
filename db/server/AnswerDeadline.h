#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// How long the program waits for a server's answer, whatever the server does. libpq (under Qt's
// driver too) waits for an answer without an end of its own, and a server whose processes hang
// while its machine still answers on the network (stopped, a hung disk) sets off neither the
// keepalives nor tcp_user_timeout. While an AnswerDeadline lives, one watchdog thread of the
// program shuts the session's socket down once the bound has passed: the waiting call returns at
// once with the connection lost (the server may have done what it was asked), and every later
// call on that session fails at once.
//
//   const AnswerDeadline deadline(PQsocket(connection), boundMs);
//   PGresult* result = PQexec(connection, sql);   // returns within boundMs
//
// The watchdog works on a duplicate of the socket, taken when the deadline is set and closed when
// it ends: a session that libpq closed meanwhile (its number reused for another socket) is the
// only one it can ever shut, so deadlines nest and outlive their session safely.
//
// A deadline of a server's statement also asks the server to stop the statement it gives up on
// (`cancel`, run on a thread of its own, since the server may not answer for a while), so nothing
// goes on running there once the user is told. Work whose time grows with the data (`LongWait`)
// is not cut off at the bound while the server works on it: past each bound the server is asked,
// on a session of its own, whether it still does; only a server that does not answer, or no
// longer works on the statement, is given up, and in all the wait lasts at most the work's bound.
class AnswerDeadline
{
public:
    // Whether the server still works on the statement waited for, as it says on another session.
    enum class Liveness { Working, NotWorking, NoAnswer };
    // Why a deadline gave its session up: no answer (the server silent, or no longer working on
    // the statement), or the work's whole bound passed while the server still worked.
    enum class GivenUp { No, Silent, Overrun };

    struct LongWait
    {
        int wholeBoundMs = 0;                 // the wait in all
        std::function<Liveness()> askServer;  // run on a thread of its own, bounded itself
    };

    AnswerDeadline() = default; // watches nothing (a file's connection)
    AnswerDeadline(int socket, int boundMs);
    AnswerDeadline(int socket, int boundMs, std::function<void()> cancel, LongWait longWait);
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // Whether a deadline this thread has set, and which still lives, has passed (its session
    // dropped): the failure being reported is the server's silence.
    static bool passedInThisThread();
    // Why the deadlines this thread has set, and which still live, gave their session up (an
    // overrun before silence).
    static GivenUp givenUpInThisThread();
    // Why the last deadline this thread ended gave its session up (No when it did not): read
    // right after a failed call, it tells a session given up on from one the server ended.
    static GivenUp lastEndedInThisThread();

    struct Watch;

    // Stops the clocks of the deadlines this thread has set, and which still live, from `start`
    // (called on any thread) until the pause goes; then each runs again with its whole bound. A
    // round trip handed to another thread (AnswerWait) stops its caller's once that thread's call
    // has ended, while the caller's thread still lets events through (a call one of them makes
    // runs under a bound of its own), until it returns to its caller. So each round trip waits
    // under its own bound, never under one that a call before it has used up.
    class Pause
    {
    public:
        Pause();
        ~Pause(); // on the thread that made it
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        // Once at most; a deadline that has already given its session up stays given up.
        void start();

    private:
        std::vector<std::shared_ptr<Watch>> watches_;
        std::vector<std::shared_ptr<Watch>> held_;
        std::chrono::steady_clock::time_point since_;
        bool started_ = false;
    };

private:
    std::shared_ptr<Watch> watch_;
    AnswerDeadline* outer_ = nullptr; // the thread's deadline that lived before this one
};
