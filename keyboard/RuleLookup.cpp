/*
 * Searches one rule set from front to back and returns the first match, or the caller's value when
 * nothing matches. The order of the rows therefore decides between rules for the same character.
 */
#include "keyboard/RuleLookup.h"

#include "keyboard/Cp1252.h"

namespace {

short fieldOf(const CharRule& rule, CharField field)
{
    switch (field) {
    case CharField::Key: return rule.key;
    case CharField::Row: return rule.row;
    case CharField::Hand: return rule.hand;
    case CharField::Finger: return rule.finger;
    }
    // Reached only by a value outside the enumerators; 0 reads as "no rule" in lookupCharRule.
    return 0;
}

bool isOneCharacter(const QString& text, char16_t character)
{
    // The size counts UTF-16 units, so a character stored as a surrogate pair has size 2 and never
    // matches.
    return text.size() == 1 && text.at(0).unicode() == character;
}

} // namespace

int lookupCharRule(const RuleSet& rules, CharField field, const QString& character, int fallback)
{
    // Must come before at(0) below, which needs at least one character.
    if (character.isEmpty())
        return fallback;
    // Code matching judges a longer text by its first character; a character that cp1252 lacks
    // becomes "?" on the way to its code, and so matches a rule for "?".
    const int code = cp1252CodeOrQuestion(character.at(0));
    for (const CharRule& rule : rules.chars) {
        const short value = fieldOf(rule, field);
        // Skipping before the comparison lets a later row for the same character supply a field
        // this one leaves at zero.
        if (value == 0)
            continue;
        // The rule's side uses the strict conversion: a rule character outside cp1252 gives -1,
        // which equals no argument code, while such an argument becomes 63.
        const bool matches = rules.match == MatchKind::FirstCharCode
                                 ? cp1252Code(QChar(rule.character)) == code
                                 : isOneCharacter(character, rule.character);
        if (matches)
            return value;
    }
    return fallback;
}

QString lookupLabel(const RuleSet& rules, int key, const QString& fallback)
{
    for (const LabelRule& rule : rules.labels) {
        if (rule.key == key)
            return QString(QChar(rule.label));
    }
    return fallback;
}

QString lookupSubstitute(const RuleSet& rules, const QString& character)
{
    // One pass: the substitute is never itself substituted again.
    for (const CharRule& rule : rules.chars) {
        if (rule.substitute != 0 && isOneCharacter(character, rule.character))
            return QString(QChar(rule.substitute));
    }
    return character;
}

QString lookupAccentless(const RuleSet& rules, const QString& character)
{
    for (const AccentRule& rule : rules.accents) {
        if (isOneCharacter(character, rule.character))
            return QString(QChar(rule.plain));
    }
    return character;
}
