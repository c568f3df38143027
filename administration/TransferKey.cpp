#include "administration/TransferKey.h"

#include "db/Cliente.h"
#include "db/SqlDialect.h"
#include "db/Transaction.h"

#include <QEventLoop>
#include <QThread>

#include <sodium.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// Fixed for good: changing any of them changes every school's key, and files written before
// would no longer verify. Argon2id at 64 MiB and three passes makes guessing a key from a
// transfer file slow.
constexpr unsigned char Salt[crypto_pwhash_SALTBYTES] = {'P', 'u', 'l', 's', 'o', 'r', 'i', 'a',
                                                         '-', 'K', 'X', '-', 'C', 'e', 'n', '1'};
constexpr unsigned long long Passes = 3;
constexpr size_t MemoryBytes = size_t(64) * 1024 * 1024;
constexpr int KeyBytes = 32;

// Letters and digits that cannot be taken for one another when read aloud or copied.
constexpr char CodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr unsigned char CodeContext[] = "Pulsoria transfer key check code";

void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

bool hasTable(const Cliente& cliente)
{
    return cliente.Taules().contains(QStringLiteral("CLAVE_TRASPASO"), Qt::CaseInsensitive);
}

bool hasKindColumn(const Cliente& cliente)
{
    const QList<SqlDialect::Column> columns = cliente.Columnes(QStringLiteral("CLAVE_TRASPASO"));
    return std::any_of(columns.begin(), columns.end(), [](const SqlDialect::Column& column) {
        return column.name.compare(QLatin1String("Centro"), Qt::CaseInsensitive) == 0;
    });
}

// A database of an earlier version has no table, or a table without Centro whose one row is
// that database's own secret (Centro 0 by the column's default).
void bringTableUpToDate(Cliente& cliente)
{
    if (!hasTable(cliente))
        cliente.ExecuteDefinition(QStringLiteral("CREATE TABLE CLAVE_TRASPASO (Secreto BLOB NOT NULL, "
                                       "Centro INTEGER NOT NULL DEFAULT 0)"));
    else if (!hasKindColumn(cliente))
        cliente.ExecuteDefinition(QStringLiteral("ALTER TABLE CLAVE_TRASPASO ADD COLUMN Centro INTEGER NOT NULL DEFAULT 0"));
}

QByteArray stored(Cliente& cliente, int centro)
{
    if (!hasTable(cliente))
        return {};
    // A table of an earlier version has no Centro column: its one row is the database's own.
    Recordset rs = hasKindColumn(cliente)
                       ? cliente.ObrirRecordset(QStringLiteral("SELECT Secreto FROM CLAVE_TRASPASO WHERE Centro=?"), {centro})
                       : cliente.ObrirRecordset(centro == 0 ? QStringLiteral("SELECT Secreto FROM CLAVE_TRASPASO")
                                                            : QStringLiteral("SELECT Secreto FROM CLAVE_TRASPASO WHERE 0"));
    const QByteArray key = rs.Eof() ? QByteArray() : rs.Fields(0).Value().toByteArray();
    return key.size() == KeyBytes ? key : QByteArray();
}

} // namespace

namespace TransferKey {

QByteArray Derive(const QString& typed)
{
    ensureSodium();
    const QByteArray text = typed.trimmed().normalized(QString::NormalizationForm_C).toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), KeyBytes, text.constData(),
                      static_cast<unsigned long long>(text.size()), Salt, Passes, MemoryBytes,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("transfer key derivation failed (out of memory)");
    return key;
}

QByteArray DeriveInBackground(const QString& typed)
{
    QByteArray key;
    std::exception_ptr failure;
    QThread* worker = QThread::create([&] {
        try {
            key = Derive(typed);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    if (failure)
        std::rethrow_exception(failure);
    return key;
}

QString CheckCode(const QByteArray& key)
{
    if (key.isEmpty())
        return {};
    ensureSodium();
    unsigned char digest[5];
    crypto_generichash(digest, sizeof digest, CodeContext, sizeof CodeContext - 1,
                       reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    quint64 bits = 0;
    for (unsigned char byte : digest)
        bits = (bits << 8) | byte;
    QString code;
    for (int i = 7; i >= 0; --i) {
        code += QLatin1Char(CodeAlphabet[(bits >> (5 * i)) & 31]);
        if (i == 4)
            code += QLatin1Char('-');
    }
    return code;
}

QByteArray School(Cliente& cliente)
{
    return stored(cliente, 1);
}

QByteArray Own(Cliente& cliente)
{
    return stored(cliente, 0);
}

void Store(Cliente& cliente, const QByteArray& key)
{
    Transaction transaction(cliente);
    bringTableUpToDate(cliente);
    cliente.Execute(QStringLiteral("DELETE FROM CLAVE_TRASPASO WHERE Centro=?"), {1});
    cliente.Execute(QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, ?)"), {key, 1});
    transaction.Commit();
}

} // namespace TransferKey
