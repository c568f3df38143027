#pragma once

// A session of a test's own on the test process's server (another program's, or one that
// watches the server), ended as the program ends its own (tearDownConnection), whatever the
// test does meanwhile. No QSqlDatabase or query of it may outlive it.
// Header-only: any test includes "support/ServerSession.h".

#include "support/FixtureDatabase.h"
#include "db/ConnectionTeardown.h"
#include "db/server/ServerConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QUuid>

class ServerSession
{
public:
    // With the tables of `schema` first in its search path, and `answerBoundMs` the bound on
    // every answer of the server; on the test server, or the same reached at `server`.
    explicit ServerSession(const QString& schema, int answerBoundMs = ServerConnection::AnswerBoundMs,
                           const QString& server = FixtureDatabase::testServer())
        : name_(QStringLiteral("test-session-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        try {
            ServerConnection(server).Open(name_, schema, 5000, answerBoundMs);
        } catch (...) {
            tearDownConnection(name_); // a session whose set-up failed is still known to Qt
            throw;
        }
    }
    ~ServerSession() { tearDownConnection(name_); }
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};
