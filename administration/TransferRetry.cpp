/*
 * Runs a job at once and, while it throws the one error kind chosen at construction, again after a
 * fixed pause; one of two optional callbacks then gets the outcome.
 */
#include "administration/TransferRetry.h"

#include <QTimer>

namespace {

int permissionMs = 5000;
int notFoundMs = 2500;

} // namespace

TransferRetry::TransferRetry(StudentTransfer::Error::Kind retryOn, int delayMs, QObject* parent)
    : QObject(parent), retryOn_(retryOn), delayMs_(delayMs)
{
}

void TransferRetry::start()
{
    retries_ = 0;
    attempt();
}

void TransferRetry::attempt()
{
    try {
        job();
    } catch (const StudentTransfer::Error& error) {
        // With MaxRetries at 3 the job runs at most four times, with three pauses: 15 s in all at
        // 5000 ms.
        if (error.kind() == retryOn_ && retries_ < MaxRetries) {
            ++retries_;
            QTimer::singleShot(delayMs_, this, &TransferRetry::attempt);
            return;
        }
        if (failed)
            failed(error);
        return;
    }
    if (succeeded)
        succeeded();
}

int TransferRetry::permissionDelayMs()
{
    return permissionMs;
}

int TransferRetry::notFoundDelayMs()
{
    return notFoundMs;
}

void TransferRetry::setDelays(int permission, int notFound)
{
    permissionMs = permission > 0 ? permission : 5000;
    notFoundMs = notFound > 0 ? notFound : 2500;
}
