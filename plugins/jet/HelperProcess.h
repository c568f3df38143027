#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

#include <optional>

// A helper program run apart from the program and read with bounds. It is started with
// posix_spawn (no fork of this threaded process), with no environment, no descriptor of the
// program's but its standard input (a given file) and two pipes; its standard output is read as
// records (each a 32-bit little-endian length, then that many bytes) and its standard error kept
// only in part (a library can write to it without end), then passed on to the program's.
class HelperProcess
{
public:
    // Starts `program`; false from started() when it could not be.
    HelperProcess(const QByteArray& program, const QList<QByteArray>& arguments, int input, qint64 waitMilliseconds);
    ~HelperProcess(); // a helper still running is killed; either way it is reaped
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // The next record: its kind byte and payload. None when the output has ended, when all the
    // waits together ran past their bound, or when the record would be longer than `longest`;
    // the helper is then stopped.
    std::optional<QByteArray> next(qint64 longest);

    // After its last record: whether the helper wrote nothing more and exited of itself with 0
    // within the wait left.
    bool endedWell();

    // The status the helper exited with of itself (once it has been reaped); none while it runs
    // or when it was killed.
    std::optional<int> exitCode() const { return exitCode_; }

private:
    // Waits at most the time left for something to read; false when none is left.
    bool wait();
    // Keeps the head of what the helper has written to its standard error, drops the rest.
    void readErrors();
    // Kills the helper if it still runs, and reaps it; one whose output has ended is given a
    // moment to exit of itself first.
    void stop();
    // Reaps the helper if it has ended; true when it has.
    bool reaped();

    pid_t pid_ = -1; // 0 once reaped
    std::optional<int> exitCode_;
    int output_ = -1;
    int errors_ = -1;
    qint64 waitLeft_; // nanoseconds
    QByteArray received_;
    QByteArray errorHead_;
    qint64 errorsDropped_ = 0;
    bool outputEnded_ = false;
};
