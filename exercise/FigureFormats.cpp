#include "exercise/FigureFormats.h"

#include <QLocale>

namespace {

QString formatted(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // A negative zero would print as "-0".
    if (value == 0.0)
        value = 0.0;
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString formatCount(double value) { return formatted(value, 0); }
QString formatRate(double value) { return formatted(value, 1); }
QString formatShare(double value) { return formatted(value, 2); }
QString formatCoefficient(double value) { return formatted(value, 2) + QStringLiteral(" %"); }

double readFigure(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return value;
    const double plain = text.trimmed().toDouble(&ok);
    return ok ? plain : 0.0;
}
