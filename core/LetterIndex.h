#pragma once

#include "core/Collections.h"

#include <QList>
#include <QString>

#include <utility>

class Cliente;
class QSqlDatabase;

// The letter index (table indletras): for every exercise, how often each character occurs in
// its model text, so the targeted practice can pick the exercises that train given letters.
// Plain functions over a Cliente: the database-building tool calls them as well as the screens.

// Exercise key of the index: course x 10000 + lesson x 100 + exercise.
int letterIndexKey(int course, int lesson, int exercise);

// Writes (adds or overwrites) the index rows of one exercise from its text. Characters are
// lower-cased; line feed, carriage return, code 7, other control characters, the blank and
// characters outside Windows-1252 are not indexed. Rows of characters the text no longer holds
// stay as they were. All rows of the exercise are written in one transaction.
void Indexar_Lletres(int course, int lesson, int exercise, const QString& text);
void Indexar_Lletres(Cliente& cliente, int course, int lesson, int exercise, const QString& text);
// The same on a plain connection, for the tool that builds the shipped databases. Throws
// std::runtime_error when the database refuses a write (nothing of the exercise is written).
void Indexar_Lletres(QSqlDatabase& database, int course, int lesson, int exercise,
                     const QString& text);
// The (character, count) rows Indexar_Lletres writes for a text, in character-code order.
QList<std::pair<QString, int>> letterIndexRows(const QString& text);

// Fills list rows 1..n with (exercise key, count) of the exercises holding the letter, most
// occurrences first, and returns n. With no such exercise returns 0 and leaves list as it was.
// The index holds lower-case characters, so the letter is looked up lower-cased.
int Exercicis_Lletra(const QString& letter, NumberTable& list);
int Exercicis_Lletra(Cliente& cliente, const QString& letter, NumberTable& list);
