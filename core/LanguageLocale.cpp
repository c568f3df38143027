/*
 * Formats and reads numbers and dates through one locale picked by the program's language number.
 * The locale is asked for anew at each call, so a change of language counts from the next call on.
 */
#include "core/LanguageLocale.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

QLocale languageLocale(int idioma)
{
    switch (idioma) {
    case 1:
        return QLocale(QLocale::Catalan, QLocale::Spain);
    case 2:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    default:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    }
}

QLocale programLocale()
{
    return languageLocale(oIdioma ? oIdioma->Idioma() : 0);
}

QString shownNumber(double value, int decimals)
{
    // A negative zero would show as "-0".
    if (value == 0.0)
        value = 0.0;
    return programLocale().toString(value, 'f', decimals);
}

QString shownNumber(qint64 value)
{
    return programLocale().toString(value);
}

double readShownNumber(const QString& text, bool* ok)
{
    const QLocale locale = programLocale();
    // In Spanish "11.172,50" loses its point here and is then read as 11172.5.
    QString plain = text.trimmed();
    // Grouped or not, wherever a separator was put.
    if (!locale.groupSeparator().isEmpty())
        plain.remove(locale.groupSeparator());
    bool read = false;
    const double value = locale.toDouble(plain, &read);
    // A caller that passes no ok cannot tell a written 0 from an unreadable text.
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

QString shownDate(const QDate& date)
{
    return programLocale().toString(date, QLocale::ShortFormat);
}
