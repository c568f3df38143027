#pragma once

// The keyboard data, as generated from keyboard/layouts/ by keyboard/tools/generate_layouts.py.

#include <span>

// How a rule set's key, row, hand and finger rules recognise their character.
enum class MatchKind {
    FirstCharCode, // the Windows-1252 code of the argument's first character
    WholeString,   // the argument is exactly the rule's one character
};

// One row of a rule set. A zero field means that list has no rule for the character, so the
// caller's value stands. Substitution and accent rules always match the whole string.
struct CharRule {
    char16_t character;
    short key;
    short row;
    short hand;
    short finger;
    char16_t substitute;
};

struct LabelRule {
    short key;
    char16_t label;
};

struct AccentRule {
    char16_t character;
    char16_t plain;
};

struct RuleSet {
    const char* name; // the data file's name, without extension
    MatchKind match;
    std::span<const CharRule> chars; // in test order: the first matching rule answers
    std::span<const LabelRule> labels;
    std::span<const AccentRule> accents;
    bool lacksKey607;
    bool lacksKey609;
    std::span<const int> keyboards;
};

struct KeyboardEntry {
    const char* name;      // UTF-8
    const char* windowsId; // 8 hexadecimal digits, or empty
    const RuleSet* rules;  // nullptr for the reference keyboard
};

// A key of the Spanish reference keyboard and the row, hand and finger of its typing chart.
struct ReferenceKey {
    short key;
    char16_t character; // given unshifted
    short row;
    short hand;
    short finger;
};

struct XkbLayoutId {
    const char* layout;
    const char* variant;   // empty: the layout's default, and any variant not listed
    const char* windowsId;
};

std::span<const ReferenceKey> referenceKeys();
std::span<const RuleSet> ruleSets();
std::span<const KeyboardEntry> keyboardTable();
std::span<const XkbLayoutId> xkbLayoutIds();
