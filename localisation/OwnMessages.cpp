/*
 * Finds the program's own messages by row and language and fills in their numbered inserts. Who
 * knows the running language is installed from outside as a function, asked again at each call.
 */
#include "localisation/OwnMessages.h"

namespace {

int (*languageSource)() = nullptr;

} // namespace

int runningLanguage()
{
    return languageSource ? languageSource() : 0;
}

void setRunningLanguageSource(int (*source)())
{
    languageSource = source;
}

QString ownMessageText(int language, int index, std::span<const QString> inserts)
{
    const auto messages = ownMessages();
    if (index < 0 || std::size_t(index) >= messages.size())
        return QString();
    const int column = language == 1 || language == 2 ? language : 0;
    const QString source = QString::fromUtf8(messages[std::size_t(index)].text[column]);
    QString result;
    result.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // Only a single digit from 1 to 9 between braces counts; "{0}" and "{12}" are copied as
        // they stand.
        if (c == QLatin1Char('{') && i + 2 < source.size() && source.at(i + 2) == QLatin1Char('}')
            && source.at(i + 1) >= QLatin1Char('1') && source.at(i + 1) <= QLatin1Char('9')) {
            const std::size_t n = std::size_t(source.at(i + 1).unicode() - '1');
            // A number beyond the inserts drops its placeholder: with one insert, "{2}" gives n =
            // 1 and adds nothing.
            if (n < inserts.size())
                result += inserts[n];
            i += 2;
            continue;
        }
        result += c;
    }
    return result;
}
