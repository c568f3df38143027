#pragma once

// Another workstation's program in a process of its own: the test executable started again with
// the database file's path and the server in its environment. The child opens the data and says
// "inside" (or "error <number>") on its standard output, a line each; the test reads its lines.
// Header-only: any test includes "support/OtherWorkstationProcess.h".

#include "db/Cliente.h"
#include "db/DatabaseError.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTextStream>

namespace OtherWorkstationProcess {

// In the child: opens the database named by the environment's `pathVariable` on the server
// named by `serverVariable`, and says "inside", or "error <number>" and false.
inline bool enter(Cliente& cliente, QTextStream& out, const char* serverVariable, const char* pathVariable)
{
    Cliente::setServidor(qEnvironmentVariable(serverVariable));
    try {
        cliente.ObrirBD(qEnvironmentVariable(pathVariable));
    } catch (const DatabaseError& e) {
        out << "error " << e.Number() << Qt::endl;
        return false;
    }
    out << "inside" << Qt::endl;
    return true;
}

// In the test: the child's next line, within `ms` (at once once the child has ended: it says
// nothing more).
inline QString nextLine(QProcess& program, int ms = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!program.canReadLine() && program.state() != QProcess::NotRunning && waited.elapsed() < ms)
        program.waitForReadyRead(500);
    return QString::fromLocal8Bit(program.readLine()).trimmed();
}

} // namespace OtherWorkstationProcess
