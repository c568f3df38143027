#pragma once

#include "localisation/TextTable.h"

#include <QString>
#include <QStringView>

// Common form of every per-screen text object: it holds a language and answers each of its
// properties from its class's table. Typed accessors of the generated classes call `textAt`;
// `byName` serves callers that name a property in data (letter case ignored, as the screens
// spell names freely).
class TextObject
{
public:
    virtual ~TextObject();
    TextObject(const TextObject&) = delete;
    TextObject& operator=(const TextObject&) = delete;

    // Stores the language: 1 Catalan, 2 English; any other value makes every property "".
    // Composites also create their missing children and pass the language on.
    virtual void setIdioma(int nIdioma);

    QString byName(QStringView property) const;
    const TextClass& textClass() const { return *m_class; }

protected:
    explicit TextObject(const TextClass& table) : m_class(&table) {}
    QString textAt(int index) const;
    int language() const { return m_idioma; }

private:
    const TextClass* m_class;
    int m_idioma = 0;
};
