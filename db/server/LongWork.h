#pragma once

// While a LongWork lives, this thread's waits for a server's answer are those of a job whose time
// grows with the data (a compaction, the new school year, the purge, a restore, a backup, the
// owner's schema update): past the connection's bound the server is asked, on a session of its
// own, whether it still works on the statement, and the wait goes on while it does, up to
// `boundMs` in all (AnswerDeadline::LongWait). Every other statement keeps the connection's short
// bound. Made by Cliente::LongJob, which sizes the bound by the data; a bound of 0 (a file, whose
// engine answers in this process) changes nothing. Scopes nest: work inside other work ends within
// both bounds.
class LongWork
{
public:
    explicit LongWork(int boundMs);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // The whole bound of this thread's long work; 0 outside one.
    static int currentBoundMs();

private:
    int boundMs_;
    LongWork* outer_;
};
