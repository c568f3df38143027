#pragma once

// Answers of one rule set: the first matching rule gives the value, otherwise the caller's.

#include "keyboard/LayoutTables.h"

#include <QString>

// Which column of a rule row an operation reads.
enum class CharField { Key, Row, Hand, Finger };

int lookupCharRule(const RuleSet& rules, CharField field, const QString& character, int fallback);
QString lookupLabel(const RuleSet& rules, int key, const QString& fallback);
QString lookupSubstitute(const RuleSet& rules, const QString& character);
QString lookupAccentless(const RuleSet& rules, const QString& character);
