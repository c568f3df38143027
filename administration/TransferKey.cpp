#include "administration/TransferKey.h"

#include "administration/WorkstationKey.h"
#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "core/OffThread.h"

#include "db/Cliente.h"
#include "db/DatabaseEngine.h"
#include "db/Transaction.h"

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

// What a row of CLAVE_TRASPASO holds, by its Centro: the keys themselves (earlier versions,
// moved out at first use) and the check code of the school's key.
enum Kind { OldOwnSecret = 0, OldSchoolKey = 1, SchoolKeyCode = 2 };

bool hasTable(const Cliente& cliente)
{
    return cliente.TableNames().contains(QStringLiteral("CLAVE_TRASPASO"), Qt::CaseInsensitive);
}

bool hasColumn(const Cliente& cliente, const char* name)
{
    const QList<TableColumn> columns = cliente.ColumnsOf(QStringLiteral("CLAVE_TRASPASO"));
    return std::any_of(columns.begin(), columns.end(), [name](const TableColumn& column) {
        return column.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

bool hasKindColumn(const Cliente& cliente)
{
    return hasColumn(cliente, "Centro");
}

// A database of an earlier version has no table, or a table without Centro whose one row is
// that database's own secret (Centro 0 by the column's default), or one without KeyFile, whose
// presence marks a table whose keys are in the workstations' key files.
void bringTableUpToDate(Cliente& cliente)
{
    if (!hasTable(cliente)) {
        cliente.ExecuteDefinition(QStringLiteral("CREATE TABLE CLAVE_TRASPASO (Secreto BLOB NOT NULL, "
                                                 "Centro INTEGER NOT NULL DEFAULT 0, KeyFile INTEGER)"));
        return;
    }
    if (!hasKindColumn(cliente))
        cliente.ExecuteDefinition(QStringLiteral("ALTER TABLE CLAVE_TRASPASO ADD COLUMN Centro INTEGER NOT NULL DEFAULT 0"));
}

// Marks the table as one whose keys are in key files, in a savepoint of the caller's
// transaction. Where this login may not change the table (a server's: its schema made by this
// release has the column already) it stays as it is: false.
bool markKeyFile(Cliente& cliente)
{
    if (hasColumn(cliente, "KeyFile"))
        return true;
    try {
        Transaction marking(cliente);
        cliente.ExecuteDefinition(QStringLiteral("ALTER TABLE CLAVE_TRASPASO ADD COLUMN KeyFile INTEGER"));
        marking.Commit();
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

// The value of a row of that kind; a table without Centro has only the own secret.
QByteArray stored(Cliente& cliente, Kind kind)
{
    if (!hasTable(cliente))
        return {};
    Recordset rs = hasKindColumn(cliente)
                       ? cliente.ObrirRecordset(QStringLiteral("SELECT Secreto FROM CLAVE_TRASPASO WHERE Centro=?"), {int(kind)})
                       : cliente.ObrirRecordset(kind == OldOwnSecret ? QStringLiteral("SELECT Secreto FROM CLAVE_TRASPASO")
                                                                     : QStringLiteral("SELECT Secreto FROM CLAVE_TRASPASO WHERE 0"));
    return rs.Eof() ? QByteArray() : rs.Fields(0).Value().toByteArray();
}

// Whether the key rows of the database are an earlier version's own: a shared file's table made
// before the keys moved to the workstations' key files (no KeyFile), holding no check code of a
// school key (which only a release with key files stores). Rows of keys anywhere else were put
// there by someone, never by the program: nobody's keys. No version that kept keys in the
// database made a server's data, and every workstation's account may write rows there (before
// its owner's open adds the guard of check codes, any row): a server's are nobody's.
bool leftByEarlierVersion(Cliente& cliente)
{
    if (cliente.ClientServidor() || !hasTable(cliente) || hasColumn(cliente, "KeyFile"))
        return false;
    return stored(cliente, SchoolKeyCode).isEmpty();
}

// A key an earlier version left in the database; none anywhere else.
QByteArray oldKey(Cliente& cliente, Kind kind)
{
    if (!leftByEarlierVersion(cliente))
        return {};
    const QByteArray key = stored(cliente, kind);
    return key.size() == KeyBytes ? key : QByteArray();
}

// Whether the database still holds a key of an earlier version (any row but a check code).
bool holdsOldKeys(Cliente& cliente)
{
    if (!hasTable(cliente))
        return false;
    Recordset rs = hasKindColumn(cliente)
                       ? cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CLAVE_TRASPASO WHERE Centro<>?"), {int(SchoolKeyCode)})
                       : cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CLAVE_TRASPASO"));
    return rs.Fields(0).toInt() > 0;
}

// Overwritten in the file, not merely freed: a copy of the database made later holds no key.
void eraseOldKeys(Cliente& cliente)
{
    cliente.ExecuteErasing(QStringLiteral("DELETE FROM CLAVE_TRASPASO WHERE Centro<>?"), {int(SchoolKeyCode)});
}

void storeCode(Cliente& cliente, const QByteArray& key)
{
    cliente.Execute(QStringLiteral("DELETE FROM CLAVE_TRASPASO WHERE Centro=?"), {int(SchoolKeyCode)});
    cliente.Execute(QStringLiteral("INSERT INTO CLAVE_TRASPASO (Secreto, Centro) VALUES (?, ?)"),
                    {TransferKey::CheckCode(key).toLatin1(), int(SchoolKeyCode)});
}

// A database without keys of its own at its first use by this release (made by a release with
// key files before the table was marked) is marked so, so that a key row put into it later is
// taken by nobody. Where this login may not change the table (a server's workstations' login;
// its owner's login may), it stays as it is, tried once a run: the key rows of such a server
// are the owner's to write.
void markWithoutKeys(Cliente& cliente)
{
    static bool refused = false;
    if (refused || !hasTable(cliente) || hasColumn(cliente, "KeyFile"))
        return;
    try {
        Transaction transaction(cliente);
        bringTableUpToDate(cliente);
        refused = !markKeyFile(cliente);
        transaction.Commit();
    } catch (const DatabaseError& error) {
        // Another workstation writing, or a session holding the table: tried again at the next use.
        refused = error.Number() != DatabaseError::RecordLocked && error.Number() != DatabaseError::DatabaseInUse
                  && error.Number() != DatabaseError::LockHeldOutside;
    }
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
    RunOffThread([&] { key = Derive(typed); }, QEventLoop::ExcludeUserInputEvents);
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
    MoveOutOfDatabase(cliente);
    const QByteArray key = WorkstationKey::Read().school;
    // A move that could not be made yet leaves the key where it was: it still seals.
    return !key.isEmpty() ? key : oldKey(cliente, OldSchoolKey);
}

QByteArray Own(Cliente& cliente)
{
    MoveOutOfDatabase(cliente);
    const QByteArray key = WorkstationKey::Read().own;
    return !key.isEmpty() ? key : oldKey(cliente, OldOwnSecret);
}

QString SchoolCode(Cliente& cliente)
{
    MoveOutOfDatabase(cliente);
    const QByteArray old = oldKey(cliente, OldSchoolKey);
    if (!old.isEmpty())
        return CheckCode(old);
    return QString::fromLatin1(stored(cliente, SchoolKeyCode));
}

void Store(Cliente& cliente, const QByteArray& key)
{
    Transaction transaction(cliente);
    // An earlier version's own secret is taken over here only by a workstation without a school
    // key, and read before the table is marked as one whose keys are in key files.
    const QByteArray own = oldKey(cliente, OldOwnSecret);
    bringTableUpToDate(cliente);
    WorkstationKey::Keys keys = WorkstationKey::Read();
    const WorkstationKey::Keys previous = keys;
    if (keys.own.isEmpty() && keys.school.isEmpty())
        keys.own = own;
    keys.school = key;
    eraseOldKeys(cliente);
    storeCode(cliente, key);
    if (!WorkstationKey::Write(keys))
        throw std::runtime_error("the transfer key could not be written to the settings file");
    try {
        transaction.Commit();
    } catch (...) {
        WorkstationKey::Write(previous);
        throw;
    }
}

void MoveOutOfDatabase(Cliente& cliente)
{
    try {
        // Only the keys an earlier version left: a row of a key in a database of this release
        // (or in one whose keys moved out already) is nobody's, and stays out of every key file.
        if (!cliente.IsOpen())
            return;
        if (!holdsOldKeys(cliente)) {
            markWithoutKeys(cliente);
            return;
        }
        if (!leftByEarlierVersion(cliente))
            return;
        const QByteArray school = oldKey(cliente, OldSchoolKey);
        const QByteArray own = oldKey(cliente, OldOwnSecret);
        WorkstationKey::Keys keys = WorkstationKey::Read();
        const bool takeSchool = keys.school.isEmpty() && !school.isEmpty();
        // Never an own secret beside a school key this workstation holds already.
        const bool takeOwn = keys.own.isEmpty() && keys.school.isEmpty() && !own.isEmpty();
        if (takeSchool)
            keys.school = school;
        if (takeOwn)
            keys.own = own;
        // The workstation's copy first: a failure here leaves the database as it was.
        if ((takeSchool || takeOwn) && !WorkstationKey::Write(keys))
            return;
        // Once: the table is marked as one whose keys are in key files, in the same transaction.
        Transaction transaction(cliente);
        bringTableUpToDate(cliente);
        markKeyFile(cliente);
        if (!school.isEmpty())
            storeCode(cliente, school);
        eraseOldKeys(cliente);
        transaction.Commit();
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
    } catch (const std::exception& error) {
        LogFailureDetail(QStringLiteral("transfer key"), QString::fromLocal8Bit(error.what()));
    }
}

} // namespace TransferKey
