/*
 * Searches the generated text tables by linear scan and picks a property's text for a language.
 */
#include "localisation/TextTable.h"

int TextClass::indexOf(QStringView name) const
{
    for (int i = 0; i < int(properties.size()); ++i) {
        // The first match wins, so of two names that differ in letter case alone the later one is
        // never found.
        if (name.compare(QLatin1StringView(properties[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString textForLanguage(const TextProperty& property, int language)
{
    switch (language) {
    case 1:
        return QString::fromUtf8(property.catalan);
    case 2:
        return QString::fromUtf8(property.english);
    default:
        return QString();
    }
}

const TextClass* findScreenTextClass(QStringView name)
{
    for (const TextClass* textClass : screenTextClasses()) {
        if (name.compare(QLatin1StringView(textClass->name), Qt::CaseInsensitive) == 0)
            return textClass;
    }
    // Callers must test for this before using the result.
    return nullptr;
}
