#pragma once

#include <QStringList>

// The stored form (Passwords::Hash) of many passwords at once. Each hash is slow by design, so
// the work is spread over `threads` threads (0: every core). Throws std::runtime_error when a
// hash cannot be made; nothing is then returned in clear.
QStringList hashPasswords(const QStringList& passwords, int threads = 0);
