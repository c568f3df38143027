/*
 * Checks for Qt's SQLite driver and words its absence for the user and for standard error.
 */
#include "app/MissingDriver.h"

#include "localisation/OwnMessages.h"

#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>

namespace {

const char* const DriverName = "QSQLITE";
const char* const DriverPackage = "libqt6sql6-sqlite";

} // namespace

bool SqliteDriverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QLatin1String(DriverName));
}

QString MissingDriverText(int idioma)
{
    return MsgTextIn(idioma, Msg::MissingSqliteDriver, QLatin1String(DriverPackage));
}

void LogMissingDriver()
{
    // An empty list is printed as "none" below, so the line stays readable.
    const QString drivers = QSqlDatabase::drivers().join(QLatin1String(", "));
    // The temporary 8-bit copy lives until fprintf returns, which keeps its constData() pointer
    // valid.
    std::fprintf(stderr, "pulsoria: the Qt SQL driver %s is not available (drivers found: %s); "
                         "it comes with the package %s\n",
                 DriverName, drivers.isEmpty() ? "none" : drivers.toLocal8Bit().constData(), DriverPackage);
}
