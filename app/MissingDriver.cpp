#include "app/MissingDriver.h"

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
    static const char* const texts[] = {
        "Pulsoria no puede abrir sus datos: falta un componente del programa.\n\n"
        "Pida a quien administra este equipo que instale el paquete \"%1\" y vuelva a iniciar "
        "Pulsoria. Sus datos no se han tocado.",
        "Pulsoria no pot obrir les seves dades: falta un component del programa.\n\n"
        "Demani a qui administra aquest equip que instal·li el paquet \"%1\" i torni a iniciar "
        "Pulsoria. Les seves dades no s'han tocat.",
        "Pulsoria cannot open its data: a component of the program is missing.\n\n"
        "Ask whoever administers this computer to install the package \"%1\", then start "
        "Pulsoria again. Your data has not been touched."};
    const int language = idioma >= 0 && idioma <= 2 ? idioma : 0;
    return QString::fromUtf8(texts[language]).arg(QLatin1String(DriverPackage));
}

void LogMissingDriver()
{
    const QString drivers = QSqlDatabase::drivers().join(QLatin1String(", "));
    std::fprintf(stderr, "pulsoria: the Qt SQL driver %s is not available (drivers found: %s); "
                         "it comes with the package %s\n",
                 DriverName, drivers.isEmpty() ? "none" : drivers.toLocal8Bit().constData(), DriverPackage);
}
