#pragma once

#include <atomic>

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
// The session's socket stays open while its deadline lives.
class AnswerDeadline
{
public:
    AnswerDeadline() = default; // watches nothing (a file's connection)
    AnswerDeadline(int socket, int boundMs);
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // Whether a deadline this thread has set, and which still lives, has passed (its session
    // dropped): the failure being reported is the server's silence.
    static bool passedInThisThread();

private:
    friend class AnswerWatchdog;
    int socket_ = -1;
    std::atomic<bool> passed_{false};
    AnswerDeadline* outer_ = nullptr; // the thread's deadline that lived before this one
};
