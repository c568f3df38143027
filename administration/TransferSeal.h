#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Cliente;

// The seal of a student's transfer file: a keyed MAC (HMAC-SHA-256, in hex) of the tables it
// covers, columns and rows in file order, each value typed and length-prefixed so that no two
// different files give the same text to seal; kept in the file's own table beside the check
// code of the key that made it (TransferKey). Only the verdict is told here; what the user is
// told of it is the transfer file's (StudentTransfer).
namespace TransferSeal {

// How a file's seal compares with this workstation's keys.
enum class Verdict {
    Verified,       // sealed with the school's key (or, for a file of an earlier version, with
                    // this database's own secret) and unchanged since
    Modified,       // changed after it was sealed
    Unsealed,       // written where there was no school key: taken as it is where there is none
                    // either, asked for where there is one
    OtherKey,       // sealed with another school transfer key
    NoSchoolKey,    // sealed with a school key, and this workstation has none to compare
    EarlierVersion, // sealed by an earlier version with another database's own secret
};

// The seal's table: one row, the MAC and the key's check code. The files of earlier versions
// have no CODIGO (sealed with their database's own secret), the earliest no table at all.
inline const QString Table = QStringLiteral("KX_FIRMA");
inline const QString TableStatement = QStringLiteral("CREATE TABLE KX_FIRMA (MAC TEXT, CODIGO TEXT)");

// The MAC of `tables` of the open file under `key`. The table names are the program's own.
QByteArray Mac(Cliente& file, const QStringList& tables, const QByteArray& key);

// Seals `tables` of the open file with `key`: its Table, made empty by TableStatement, gets the
// MAC and the key's check code (in the caller's transaction, if any).
void Write(Cliente& file, const QStringList& tables, const QByteArray& key);

// What the file's seal says of `tables` under this workstation's keys: the school's
// (TransferKey::School) for a file carrying a check code, else this database's own secret of
// earlier versions (TransferKey::Own), which vouches only while the school has no key (none
// here, no check code in the database). `fileCode` gets the check code the file carries.
Verdict Check(Cliente& main, Cliente& file, const QStringList& tables, QString* fileCode);

} // namespace TransferSeal
