/*
 * Stores one code per QChar of the text, so lookups take the same 1-based positions as the string.
 */
#include "exercise/ModelText.h"

#include "keyboard/Cp1252.h"

void ModelText::setText(const QString& text)
{
    m_text = text;
    m_codes.clear();
    m_codes.reserve(text.size());
    for (QChar c : text)
        m_codes.push_back(cp1252CodeOrQuestion(c));
}

int ModelText::codeAt(int position) const
{
    if (position < 1 || position > length())
        return 0;
    return m_codes[position - 1];
}

int ModelText::previous() const
{
    if (m_codes.empty())
        return 0;
    // At position 5 this reads code 4; beyond length() + 1, codeAt gives 0.
    return m_position - 1 < 1 ? m_codes.front() : codeAt(m_position - 1);
}
