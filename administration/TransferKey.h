#pragma once

#include <QByteArray>
#include <QString>

class Cliente;

// The key that seals the students' transfer files. A school shares it: the teacher types the
// same "clave de traspaso del centro" in the settings of every workstation, and a file written
// on one verifies on any other. Only the derived key is kept (table CLAVE_TRASPASO), never the
// typed text. A database may also hold its own random secret of earlier versions, which only
// verifies the files it sealed itself.
namespace TransferKey {

// The shortest transfer key accepted (blanks around it do not count).
inline constexpr int MinLength = 10;

// The school's key for a typed transfer key: Argon2id of the trimmed text (Unicode composed
// form, so accents typed either way agree) with the program's fixed salt and limits: the same
// text gives the same key on every workstation. Slow by design (a good part of a second). Throws
// std::runtime_error when the machine lacks the memory.
QByteArray Derive(const QString& typed);
// Derive on a worker thread; the caller's event loop runs meanwhile (screens stay painted).
QByteArray DeriveInBackground(const QString& typed);

// The short code that tells keys apart without giving them away: "ABCD-EFGH". The settings
// screen shows it and every transfer file carries it, so a refusal can tell a file of another
// key from a modified one. Empty for an empty key.
QString CheckCode(const QByteArray& key);

// The school's key kept in the open database; empty when none was stored.
QByteArray School(Cliente& cliente);
// The database's own secret of earlier versions; empty when it has none.
QByteArray Own(Cliente& cliente);
// Keeps `key` as the school's key, replacing an earlier one. Throws DatabaseError.
void Store(Cliente& cliente, const QByteArray& key);

} // namespace TransferKey
