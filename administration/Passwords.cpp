#include "administration/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace {

// sodium_init() is safe to call more than once and from several threads.
void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// Argon2id at 19 MiB and two passes, the usual minimum for stored passwords: a login stays
// quick, and checking a new teacher password against a whole school's students (one
// verification each) takes seconds rather than tens of seconds. Hashes made with other limits
// (the older 64 MiB ones) still verify and are renewed at the next good login.
constexpr unsigned long long HashPasses = 2;
constexpr size_t HashMemoryBytes = size_t(19) * 1024 * 1024;

} // namespace

namespace Passwords {

QString Hash(const QString& password)
{
    ensureSodium();
    const QByteArray plain = password.trimmed().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          HashPasses, HashMemoryBytes)
        != 0)
        throw std::runtime_error("password hashing failed");
    return QString::fromLatin1(out);
}

bool IsHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
           && stored.size() < crypto_pwhash_STRBYTES;
}

bool NeedsRehash(const QString& stored)
{
    if (!IsHash(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    // -1 (not a hash of this algorithm) counts as nothing to upgrade: Verify refused it anyway.
    return crypto_pwhash_str_needs_rehash(hash.constData(), HashPasses, HashMemoryBytes)
           == 1;
}

bool Verify(const QString& typed, const QString& stored)
{
    if (!IsHash(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray plain = typed.trimmed().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size()))
           == 0;
}

} // namespace Passwords
