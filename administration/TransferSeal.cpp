#include "administration/TransferSeal.h"

#include "administration/TransferKey.h"
#include "db/Cliente.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace TransferSeal {

namespace {

bool hasTable(Cliente& file, const QString& table)
{
    const QStringList tables = file.TableNames();
    return std::any_of(tables.cbegin(), tables.cend(),
                       [&](const QString& name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
}

bool hasColumn(Cliente& file, const QString& table, const QString& column)
{
    Recordset rs = file.ObrirRecordset(
        QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE"), {table, column});
    return rs.Fields(0).toInt() > 0;
}

// One value, typed and length-prefixed, so no two different rows encode alike.
void encode(QByteArray& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "N;";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        out += 'I' + QByteArray::number(value.toLongLong()) + ';';
        return;
    case QMetaType::Double:
        out += 'R' + QByteArray::number(value.toDouble(), 'g', 17) + ';';
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out += 'B' + QByteArray::number(bytes.size()) + ':' + bytes;
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        out += 'T' + QByteArray::number(text.size()) + ':' + text;
        return;
    }
    }
}

// What is sealed: each table's name, its columns and its rows, in file order.
QByteArray canonical(Cliente& file, const QStringList& tables)
{
    QByteArray out;
    for (const QString& table : tables) {
        // `table` is one of the program's own table names.
        Recordset rs = file.ObrirRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        encode(out, table);
        const QStringList names = rs.FieldNames();
        out += 'C' + QByteArray::number(names.size()) + ';';
        for (const QString& name : names)
            encode(out, name.toUpper());
        out += 'R' + QByteArray::number(rs.RecordCount()) + ';';
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < names.size(); ++i)
                encode(out, rs.Fields(i).Value());
    }
    return out;
}

QByteArray mac(const QByteArray& key, const QByteArray& data)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    crypto_auth_hmacsha256_final(&state, out);
    return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
}

bool sameMac(const QByteArray& stored, const QByteArray& expected)
{
    return stored.size() == expected.size() && sodium_memcmp(stored.constData(), expected.constData(), size_t(expected.size())) == 0;
}

} // namespace

QByteArray Mac(Cliente& file, const QStringList& tables, const QByteArray& key)
{
    return mac(key, canonical(file, tables));
}

void Write(Cliente& file, const QStringList& tables, const QByteArray& key)
{
    // Table is the program's own constant.
    file.Execute(QStringLiteral("INSERT INTO %1 (MAC, CODIGO) VALUES (?, ?)").arg(Table),
                 {QString::fromLatin1(Mac(file, tables, key)), TransferKey::CheckCode(key)});
}

Verdict Check(Cliente& main, Cliente& file, const QStringList& tables, QString* fileCode)
{
    if (!hasTable(file, Table))
        return Verdict::Unsealed;
    const bool withCode = hasColumn(file, Table, QStringLiteral("CODIGO"));
    // Table is the program's own constant.
    Recordset seal = file.ObrirRecordset(withCode ? QStringLiteral("SELECT MAC, CODIGO FROM %1").arg(Table)
                                                  : QStringLiteral("SELECT MAC FROM %1").arg(Table));
    if (seal.RecordCount() != 1)
        return Verdict::Modified;
    const QByteArray stored = seal.Fields(0).toString().toLatin1();
    *fileCode = withCode ? seal.Fields(1).toString().trimmed() : QString();
    if (!fileCode->isEmpty()) {
        const QByteArray school = TransferKey::School(main);
        if (school.isEmpty())
            return Verdict::NoSchoolKey;
        if (*fileCode != TransferKey::CheckCode(school))
            return Verdict::OtherKey;
        return sameMac(stored, Mac(file, tables, school)) ? Verdict::Verified : Verdict::Modified;
    }
    // A file of an earlier version: only the database that sealed it can tell, and only while the
    // school has no key. A secret taken in before the school set its key may be one a student put
    // into the database then: once there is a key, the teacher is asked about such a file, as
    // about any file the key does not vouch for.
    const bool schoolKeySet = !TransferKey::SchoolCode(main).isEmpty() || !TransferKey::School(main).isEmpty();
    const QByteArray own = schoolKeySet ? QByteArray() : TransferKey::Own(main);
    if (!own.isEmpty() && sameMac(stored, Mac(file, tables, own)))
        return Verdict::Verified;
    return Verdict::EarlierVersion;
}

} // namespace TransferSeal
