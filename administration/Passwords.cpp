#include "administration/Passwords.h"

#include <QRegularExpression>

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

// The largest cost a stored hash may name: libsodium's moderate limits (256 MiB, three passes),
// above every hash this program has made (19 MiB today, 64 MiB before).
constexpr qint64 MostMemoryKiB = qint64(crypto_pwhash_MEMLIMIT_MODERATE / 1024);
constexpr qint64 MostPasses = qint64(crypto_pwhash_OPSLIMIT_MODERATE);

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

bool WithinLimits(const QString& stored)
{
    static const QRegularExpression cost(QStringLiteral(R"(^\$argon2id\$v=19\$m=(\d{1,10}),t=(\d{1,10}),p=(\d{1,3})\$)"));
    const QRegularExpressionMatch match = cost.match(stored);
    if (!IsHash(stored) || !match.hasMatch())
        return false;
    const qint64 memory = match.captured(1).toLongLong();
    const qint64 passes = match.captured(2).toLongLong();
    return memory >= 8 && memory <= MostMemoryKiB && passes >= 1 && passes <= MostPasses
           && match.captured(3) == QLatin1String("1");
}

bool Verify(const QString& typed, const QString& stored)
{
    if (!IsHash(stored) || !WithinLimits(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray plain = typed.trimmed().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size()))
           == 0;
}

} // namespace Passwords
