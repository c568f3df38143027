#pragma once

#include <QByteArray>
#include <QString>

class Cliente;

// The key that seals the students' transfer files. A school shares it: the teacher types the
// same "clave de traspaso del centro" in the settings of every workstation, and a file written
// on one verifies on any other. A school without one moves its files unsealed.
//
// What seals stays on the workstation where it was typed, in a file of its user's settings that
// only that user can read (WorkstationKey); the shared database keeps only the key's check
// code, so that the settings of every workstation can show which key the school uses, and
// reading the database or a backup of it is not enough to seal a file. The typed text is kept
// nowhere.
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
// screen shows it and every sealed transfer file carries it, so a refusal can tell a file of
// another key from a modified one. Empty for an empty key.
QString CheckCode(const QByteArray& key);

// This workstation's school key; empty when none was typed here. Takes over first what an
// earlier version kept in the database (MoveOutOfDatabase).
QByteArray School(Cliente& cliente);
// The database's own secret of earlier versions, which verifies only the files that database
// sealed; kept on the workstation that took it over. Empty when none.
QByteArray Own(Cliente& cliente);
// The check code of the school's key as the database shows it (the last key stored on any
// workstation); empty when none was ever stored.
QString SchoolCode(Cliente& cliente);

// Keeps `key` on this workstation and its check code in the database: both or neither (the
// database part is a transaction, nested in the caller's where there is one). Throws
// DatabaseError, or std::runtime_error when the settings file cannot be written.
void Store(Cliente& cliente, const QByteArray& key);

// An earlier version kept the keys themselves in the database (table CLAVE_TRASPASO, Centro 1
// the school's key, Centro 0 the database's own secret). At the first use of such a database
// they move into this workstation's settings (unless it holds its own already; the own secret
// never beside a school key it holds), and the database keeps only the school key's check
// code, its table marked (KeyFile) so that nothing moves from it again; the rows are
// overwritten, not merely freed. Only from such a database, a shared file: one made by a release
// with key files, or holding a school key's check code, and a server's data (which no version
// kept keys in) have no keys of their own, and a key row put into them is taken by nobody (nor
// used in its place by School and Own). The settings file is
// written first, so a failure leaves the keys where they were. Never throws: a failure is
// logged and the move is tried again at the next use.
void MoveOutOfDatabase(Cliente& cliente);

} // namespace TransferKey
