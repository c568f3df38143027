/*
 * Ties a connection to its engine by keeping the engine object's address as a property on the Qt
 * driver, where each lookup ends.
 */
#include "db/DatabaseEngine.h"

#include <QSqlDriver>

namespace {

// The mark a connection's driver carries from the moment it opened: which engine serves it.
constexpr char EngineProperty[] = "pulsoriaEngine";

} // namespace

void DatabaseEngine::attach(QSqlDatabase& db) const
{
    // Only the address is kept, so the engine object must outlive the connection.
    if (db.isValid())
        db.driver()->setProperty(EngineProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

const DatabaseEngine& DatabaseEngine::of(const QSqlDatabase& db)
{
    return of(db.isValid() ? db.driver() : nullptr);
}

const DatabaseEngine& DatabaseEngine::of(const QSqlDriver* driver)
{
    // An unmarked driver gives 0 and falls through to the file engine.
    if (driver)
        if (const auto marked = driver->property(EngineProperty).value<quintptr>())
            return *reinterpret_cast<const DatabaseEngine*>(marked);
    return file();
}

const DatabaseEngine& DatabaseEngine::of(const QString& connectionName)
{
    // False keeps the lookup from opening a closed connection.
    return of(QSqlDatabase::database(connectionName, false));
}
