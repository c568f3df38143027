/*
 * Finds a numbered message by binary search and fills the two placeholders of its texts.
 */
#include "localisation/MessageCatalogue.h"

#include <QLatin1StringView>

#include <algorithm>

const CatalogueMessage* findCatalogueMessage(int code)
{
    const auto messages = messageCatalogue();
    // Needs the messages in ascending order of code. The search stops at the first code not below
    // the wanted one: with codes 3 and 7, looking for 5 lands on 7, which the equality test then
    // rejects.
    const auto it = std::lower_bound(messages.begin(), messages.end(), code,
                                     [](const CatalogueMessage& m, int c) { return m.code < c; });
    return it != messages.end() && it->code == code ? &*it : nullptr;
}

QString expandCatalogueText(const char* text, const QString& insert1, const QString& nomMdb)
{
    static const QString argumentToken = QStringLiteral("{1}");
    static const QString databaseToken = QStringLiteral("{Nom_MDB}");
    const QString source = QString::fromUtf8(text);
    QString result;
    result.reserve(source.size() + insert1.size());
    for (qsizetype i = 0; i < source.size();) {
        // Only the source is scanned, never the result, so an insert containing "{1}" is copied
        // literally.
        if (QStringView(source).sliced(i).startsWith(argumentToken)) {
            result += insert1;
            i += argumentToken.size();
        } else if (QStringView(source).sliced(i).startsWith(databaseToken)) {
            result += nomMdb;
            i += databaseToken.size();
        } else {
            result += source.at(i++);
        }
    }
    return result;
}
