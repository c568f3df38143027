#include "exercise/FigureFormats.h"

#include <QLocale>

QString formatDecimals(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // A negative zero would print as "-0".
    if (value == 0.0)
        value = 0.0;
    return locale.toString(value, 'f', decimals);
}

QString formatCount(double value) { return formatDecimals(value, 0); }
QString formatRate(double value) { return formatDecimals(value, 1); }
QString formatShare(double value) { return formatDecimals(value, 2); }
QString formatCoefficient(double value) { return formatDecimals(value, 2) + QStringLiteral(" %"); }

double readFigure(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return value;
    const double plain = text.trimmed().toDouble(&ok);
    return ok ? plain : 0.0;
}
