#pragma once

#include <QString>

// Teacher and student passwords (CONFIG Clave, ALUMNOS Clave) are kept only as Argon2id
// hashes. A password is compared without its leading and trailing blanks, as it always was
// typed and checked; letter case counts.
namespace Passwords {

// The stored form of a password: an Argon2id hash of the trimmed text, in the encoded form
// that carries its own salt and cost. Throws std::runtime_error when hashing fails (out of
// memory), so a password is never stored in clear by accident.
QString Hash(const QString& password);

// True when `typed` (trimmed) is the password behind `stored`. A Null or empty stored value,
// anything that is not such a hash, and a hash beyond WithinLimits match nothing.
bool Verify(const QString& typed, const QString& stored);

// True when a hash's own cost is within what this program's hashes ever took (at most 256 MiB,
// three passes, one lane): a hash from outside (a transfer file) names its own cost, and checking
// a password against a larger one would take the workstation's memory or time.
bool WithinLimits(const QString& stored);

// True when a stored hash was made with other limits than Hash() uses today (such as the
// older 64 MiB ones): the next good login stores a new hash of the typed password.
bool NeedsRehash(const QString& stored);

// True when the stored value has the form of a hash made by Hash().
bool IsHash(const QString& stored);

// The settings key holding the teacher password proposed on a first run.
inline constexpr auto InitialKey = "CLAVE_INICIAL";

} // namespace Passwords
