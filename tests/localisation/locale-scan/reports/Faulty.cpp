// Every form the locale scan refuses, one a line, and forms it lets pass.
QString figure(double value) { return QLocale().toString(value, 'f', 2); }
QString date(const QDate& day) { return QLocale::system().toString(day, QLocale::ShortFormat); }
QString plain(double value) { return QString::number(value, 'f', 1); }
QString month(const QDate& day) { return day.toString(QStringLiteral("d MMMM yyyy")); }
QString stamp(const QDate& day) { return day.toString(Qt::TextDate); }
void local() { const QLocale locale; }
void other()
{
    QLocale plainLocal;
}
// Allowed: the program's language, a locale given outright, a stored form, a comment's QLocale().
QString shown(double value) { return programLocale().toString(value, 'f', 2); }
QString stored(const QDate& day) { return QLocale::c().toString(day, QStringLiteral("dd/MM/yy")); }
QString number(int value) { return QString::number(value); }
QLocale spanish() { return QLocale(QLocale::Spanish, QLocale::Spain); }
