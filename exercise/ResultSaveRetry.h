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

// A result stored through saveWithRetry by `save`, which runs one Transaction of `cliente`, at
// most once: a save whose COMMIT got no answer (a server silent or gone in the middle of it) is
// told as one that may have been kept, and its Retry asks the server whether it was before saving
// again; Cancel then leaves whatever the server kept.
bool saveOnceWithRetry(Cliente& cliente, const std::function<void()>& save, const QString& title);

// An exercise attempt stored through saveOnceWithRetry.
bool saveExerciseResultWithRetry(Cliente& cliente, const ExerciseResult& result, int studentCode,
                                    const QString& title);
