#pragma once

#include <QByteArray>
#include <QString>

// The transfer keys this workstation seals and verifies with: a file of its user's settings,
// "ClaveTraspaso.INI" beside "Pulsoria.INI", that only that user can read or write (mode 0600).
// Never in the shared database, never in a backup of it.
namespace WorkstationKey {

struct Keys
{
    QByteArray school; // the school's key typed here (32 bytes), or empty
    QByteArray own;    // a database's own secret of earlier versions taken over here, or empty
};

// The file's path: the folder of the user's settings.
QString Path();
// The keys kept; empty ones when the file is missing or holds nothing usable. A file another
// user could read is made private again first.
Keys Read();
// Replaces the file whole: written to a temporary file that is private from its creation,
// synced, then renamed over the old one, so a failure leaves the old one. False when it could
// not be written.
bool Write(const Keys& keys);

} // namespace WorkstationKey
