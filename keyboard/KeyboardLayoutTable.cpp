/*
 * Answers questions about the national keyboards from two sources: the keyboard table, searched by
 * index, name or layout id, and the rule set of the current keyboard number in m_teclat. That
 * number is stored unchecked, so the queries that depend on it test its range themselves. A query
 * finds the rule set, hands it to the lookups of RuleLookup with the caller's value as fallback,
 * and so gets back either the rule's answer or that value.
 */
#include "keyboard/KeyboardLayoutTable.h"

#include "keyboard/ActiveLayout.h"
#include "keyboard/Cp1252.h"
#include "keyboard/LayoutTables.h"
#include "keyboard/RuleLookup.h"

namespace {

// The table holds 51 entries; the last three are always empty.
constexpr int kTableEntries = 51;


// Only blanks are trimmed, as a name typed in the keyboard list may hold nothing else.
QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// A null result covers both the reference keyboard and a number outside the table, so a caller
// that must answer differently for the two has to ask isKnownKeyboard first.
const RuleSet* rulesOf(int keyboard)
{
    const auto table = keyboardTable();
    if (keyboard < 1 || keyboard >= int(table.size()))
        return nullptr;
    return table[keyboard].rules;
}

bool isKnownKeyboard(int keyboard)
{
    return keyboard >= 0 && keyboard < int(keyboardTable().size());
}

// Answers of the character operations: the caller's value on the reference keyboard, the
// rule set's on keyboards 1 to 47, 0 on any other number.
int charAnswer(int keyboard, CharField field, const QString& character, int fallback)
{
    // This test must precede rulesOf, whose null would otherwise make an unknown number look like
    // the reference keyboard: with fallback 5, keyboard 0 answers 5 but keyboard -1 answers 0.
    if (!isKnownKeyboard(keyboard))
        return 0;
    const RuleSet* rules = rulesOf(keyboard);
    return rules ? lookupCharRule(*rules, field, character, fallback) : fallback;
}

} // namespace

KeyboardLayoutTable::KeyboardLayoutTable() = default;

int KeyboardLayoutTable::Num_Teclats() const
{
    return int(keyboardTable().size());
}

QString KeyboardLayoutTable::Nom_Teclat(int nIndex) const
{
    // The second bound protects the access below: an index inside the 51 entries but past the
    // stored table gives an empty name instead of reading beyond the span.
    if (nIndex < 0 || nIndex >= kTableEntries || nIndex >= Num_Teclats())
        return {};
    return QString::fromUtf8(keyboardTable()[nIndex].name);
}

QString KeyboardLayoutTable::Index_Windows_Teclat(int nIndex) const
{
    if (nIndex < 0 || nIndex >= kTableEntries || nIndex >= Num_Teclats())
        return {};
    return QString::fromLatin1(keyboardTable()[nIndex].windowsId);
}

int KeyboardLayoutTable::Codi_Teclat(QString& cNomTeclat) const
{
    // Both sides of the comparison go through the same upper-casing, so a letter it leaves alone,
    // such as "ß", still compares equal.
    cNomTeclat = upperEachCharacter(trimSpaces(cNomTeclat));
    // Entry 0 is not searched: the reference keyboard is what "no match" means.
    for (int i = 1; i < Num_Teclats(); ++i) {
        if (upperEachCharacter(Nom_Teclat(i)) == cNomTeclat)
            return i;
    }
    return 0;
}

int KeyboardLayoutTable::Teclat() const
{
    return m_teclat;
}

void KeyboardLayoutTable::setTeclat(int nNewTeclat)
{
    m_teclat = nNewTeclat;
}

int KeyboardLayoutTable::Teclat_Windows() const
{
    QString id = ActiveLayout::instance().windowsLayoutId();
    // NULs go first because trimSpaces stops at any character but a blank: a trailing NUL would
    // keep the blanks before it and spoil the exact comparison.
    id.remove(QChar(u'\0'));
    id = upperEachCharacter(trimSpaces(id));
    // No id means no layout could be read; it must not match the keyboards without an id.
    if (id.isEmpty())
        return 0;
    for (int i = 1; i < Num_Teclats(); ++i) {
        // Only the active id was upper-cased, so hexadecimal letters in the table's ids have to be
        // capitals to match.
        if (Index_Windows_Teclat(i) == id)
            return i;
    }
    return 0;
}

int KeyboardLayoutTable::Lletra(const QString& cLletra, int nCodiLletra) const
{
    return charAnswer(m_teclat, CharField::Key, cLletra, nCodiLletra);
}

QString KeyboardLayoutTable::Dibuix_Tecla(int nCodiLletra, const QString& cLletra) const
{
    if (!isKnownKeyboard(m_teclat))
        return {};
    const RuleSet* rules = rulesOf(m_teclat);
    // With a rule set the fallback is capitalised too: with no label rule for the key, "a" comes
    // back as "A", while the reference keyboard returns "a".
    return rules ? upperEachCharacter(lookupLabel(*rules, nCodiLletra, cLletra)) : cLletra;
}

bool KeyboardLayoutTable::Visible_Major() const
{
    const RuleSet* rules = rulesOf(m_teclat);
    // The key counts as visible unless a rule set says it is lacking, so the reference keyboard
    // and unknown numbers answer true.
    return !(rules && rules->lacksKey609);
}

bool KeyboardLayoutTable::Visible_CTRencada() const
{
    const RuleSet* rules = rulesOf(m_teclat);
    return !(rules && rules->lacksKey607);
}

int KeyboardLayoutTable::Fila(const QString& cLletra, int nFila) const
{
    return charAnswer(m_teclat, CharField::Row, cLletra, nFila);
}

int KeyboardLayoutTable::Ma(const QString& cLletra, int nMa) const
{
    return charAnswer(m_teclat, CharField::Hand, cLletra, nMa);
}

int KeyboardLayoutTable::Dit(const QString& cLletra, int nDit) const
{
    return charAnswer(m_teclat, CharField::Finger, cLletra, nDit);
}

QString KeyboardLayoutTable::Susbtitucio_Accents(const QString& cLletra) const
{
    const RuleSet* rules = rulesOf(m_teclat);
    return rules ? lookupAccentless(*rules, cLletra) : cLletra;
}

QString KeyboardLayoutTable::Substitucio_Lletra(const QString& cLletra) const
{
    const RuleSet* rules = rulesOf(m_teclat);
    return rules ? lookupSubstitute(*rules, cLletra) : cLletra;
}
