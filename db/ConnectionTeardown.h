#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSqlDatabase;
namespace OutsideFile {
class WorkLimit;
}

// How a connection's owner wants it ended (tearDownConnection).
struct Teardown
{
    // A work limit hooked on the engine's handle (a file from outside): let go first.
    std::unique_ptr<OutsideFile::WorkLimit>* workLimit = nullptr;
    // The bound on the server's answers while the connection's statements are let go and
    // beforeClose runs; 0: the connection's own bound.
    int answerBoundMs = 0;
    // Runs on the connection just before it closes (Cliente rolls back an open transaction).
    std::function<void(QSqlDatabase&)> beforeClose;
};

// Ends the connection `name`, on either engine, in the one order that is safe: the work limit
// lets go of the engine's handle; then, within the bound on the server's answers, the
// statements kept for the connection are let go (on a server a round trip each) and beforeClose
// runs; then the connection closes and Qt forgets its name. A name Qt does not know is left
// alone. The caller holds no QSqlDatabase of the name any more. No descriptor is touched here:
// the engine closes its own.
void tearDownConnection(const QString& name, const Teardown& how = {});
