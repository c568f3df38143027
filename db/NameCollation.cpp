/*
 * Builds the SQL text that sorts names, from one fixed collation name.
 */
#include "db/NameCollation.h"

namespace NameCollation {

QString name()
{
    return QStringLiteral("PULSORIA_NOMBRES");
}

QString serverCollation(const QLocale& locale)
{
    // The hyphens need the quotes: bare, SQL would read them as minus signs.
    return QLatin1Char('"') + QLocale::languageToCode(locale.language()) + QStringLiteral("-x-icu\"");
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
