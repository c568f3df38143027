#include "db/ConnectionTeardown.h"

#include "db/DatabaseEngine.h"
#include "db/outside/OutsideFile.h"
#include "db/Statements.h"

#include <QSqlDatabase>

void tearDownConnection(const QString& name, const Teardown& how)
{
    if (!QSqlDatabase::contains(name))
        return;
    if (how.workLimit)
        how.workLimit->reset(); // before its connection closes
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        {
            // Past the bound the session is dropped, and the server ends its work itself. (The
            // bound goes before the connection closes its socket.)
            const AnswerDeadline bound = DatabaseEngine::of(db).answerDeadline(db.driver(), how.answerBoundMs);
            Statements::forget(name);
            if (how.beforeClose)
                how.beforeClose(db);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
