#pragma once

#include <QString>

#include <functional>

class Cliente;
struct ExerciseResult;

// Stores a finished attempt without losing it to a passing fault (read-only folder, full disk,
// a database locked by another workstation): while `save` throws DatabaseError the user is
// told, in the program's language, what failed (never the engine's text) and offered Retry or
// Cancel; the attempt stays in memory with the caller until it is stored (true) or the student
// gives it up (false). `title` is the box's title.
bool saveWithRetry(const std::function<void()>& save, const QString& title);

// An exercise attempt stored through saveWithRetry. A Retry after a COMMIT that got no answer
// (a server silent or gone in the middle of the save) asks the server whether that save was kept
// before saving again: the result is stored once.
bool saveExerciseResultWithRetry(Cliente& cliente, const ExerciseResult& result, int studentCode,
                                    const QString& title);
