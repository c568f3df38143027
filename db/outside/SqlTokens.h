#pragma once

#include <QString>
#include <QStringList>

// The tokens of an SQL text as the engine splits it (its own rules for blanks, comments, quotes,
// words and literals), each in one form that compares as the engine reads it: a keyword as
// "K:WORD", a name as "I:NAME" whether quoted or not (a quoted keyword is a name), both with
// ASCII letters upper-cased as the engine ignores their case; a text literal "S:'…'", a blob
// "X:'…'", a number "N:…", a parameter "V:…" as written; any other character "P:c", one each.
// Two definitions with the same tokens are one definition, however spaced, commented or quoted;
// a character the engine would refuse gives "?:c", which no definition of the program holds.
namespace SqlTokens {

QStringList of(const QString& sql);

// The text of a name token ("I:NAME", "K:WORD" or "S:'name'"), upper-cased; empty for others.
QString nameOf(const QString& token);

} // namespace SqlTokens
