#include "db/NameCollation.h"

namespace NameCollation {

QString name()
{
    return QStringLiteral("PULSORIA_NOMBRES");
}

QString orderBy(const QString& column)
{
    return column + QStringLiteral(" COLLATE ") + name();
}

QLocale defaultLocale()
{
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

} // namespace NameCollation
