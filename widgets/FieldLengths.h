#pragma once

#include "core/ValueRules.h"

// The longest texts the program's text boxes take where a column has no stated size: a classic
// text column's 50 characters for names and short texts, 255 for paths and longer texts. A
// longer text would only widen screens and listings, and no import would take it back: these
// are the value rules' own lengths.
namespace FieldLengths {

inline constexpr int ShortText = ValueRules::ShortText;
inline constexpr int LongText = ValueRules::LongText;

} // namespace FieldLengths
