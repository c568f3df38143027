#pragma once

// The longest texts the program's text boxes take where a column has no stated size: a classic
// text column's 50 characters for names and short texts, 255 for paths and longer texts. A
// longer text would only widen screens and listings.
namespace FieldLengths {

inline constexpr int ShortText = 50;
inline constexpr int LongText = 255;

} // namespace FieldLengths
