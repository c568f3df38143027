#pragma once

#include <QString>
#include <QStringView>

#include <span>

// The tables behind the text objects: every class has its properties in interface order, each
// with its Catalan and English text (UTF-8). They are generated from texts.tsv and
// shared_texts.tsv.
struct TextProperty
{
    const char* name;
    const char* catalan;
    const char* english;
};

struct TextClass
{
    const char* name;
    std::span<const TextProperty> properties;

    // Index of the property named `name` without regard to letter case, -1 when there is none.
    int indexOf(QStringView name) const;
};

// The text rule shared by every text property: Catalan for language 1, English for 2, and ""
// for every other value (Spanish texts stay in the screens themselves).
QString textForLanguage(const TextProperty& property, int language);

// The 60 per-screen text classes, in the order in which their objects are created.
std::span<const TextClass* const> screenTextClasses();
// One of them by name (without regard to letter case), nullptr when unknown.
const TextClass* findScreenTextClass(QStringView name);
