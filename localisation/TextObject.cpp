/*
 * Answers text properties by name or index from the object's class table, in the language last
 * set; unknown names give "".
 */
#include "localisation/TextObject.h"

TextObject::~TextObject() = default;

void TextObject::setIdioma(int nIdioma)
{
    m_idioma = nIdioma;
}

QString TextObject::byName(QStringView property) const
{
    const int index = m_class->indexOf(property);
    return index < 0 ? QString() : textAt(index);
}

QString TextObject::textAt(int index) const
{
    return textForLanguage(m_class->properties[index], m_idioma);
}
