#include "db/server/SessionStatements.h"

namespace {

// The texts remembered as run once are bounded too.
constexpr int MaxRunOnce = 4 * SessionStatements::MaxKept;

} // namespace

bool SessionStatements::runBefore(const QByteArray& key)
{
    if (runOnce_.remove(key))
        return true;
    if (runOnce_.size() >= MaxRunOnce)
        runOnce_.clear();
    runOnce_.insert(key);
    return false;
}

QByteArray SessionStatements::newName()
{
    return "pulsoria_kept_" + QByteArray::number(++named_);
}
