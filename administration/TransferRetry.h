#pragma once

#include "administration/StudentTransfer.h"

#include <QObject>

#include <functional>

// Runs an export or import and, when it fails in a way that may pass (a locked file, a volume
// not ready yet), runs it again after a pause, on a queued timer so the screen stays alive;
// after the last try the failure is handed on.
class TransferRetry : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRetries = 3;

    TransferRetry(StudentTransfer::Error::Kind retryOn, int delayMs, QObject* parent = nullptr);

    // The work (throws StudentTransfer::Error), then what follows success or the final failure.
    std::function<void()> job;
    std::function<void()> succeeded;
    std::function<void(const StudentTransfer::Error&)> failed;

    void start();

    // Pauses of the screens: 5 s after a refused permission, 2.5 s after a missing file.
    static int permissionDelayMs();
    static int notFoundDelayMs();
    // Tests shorten them; 0 or below restores the defaults.
    static void setDelays(int permissionMs, int notFoundMs);

private:
    void attempt();

    StudentTransfer::Error::Kind retryOn_;
    int delayMs_;
    int retries_ = 0;
};
