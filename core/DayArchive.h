#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Cliente;

// What tells an archive of the backup of the day as this school's own. Its print is what the
// archive's central directory says of the database it holds (size and checksum) with the
// archive's own size: read cheaply, never inflating the database, so the question can be asked
// at every exit on a slow share. The school's data records the print of each archive as it is
// put in place (the table DAY_BACKUPS), so a file somebody else put under the day's name, even
// a whole archive of a changed copy of the school, is told from the school's own.
struct DayArchivePrint
{
    QString name;           // the archive's file name ("020226.zip")
    qint64 bytes = 0;       // the archive's size
    qint64 entryBytes = 0;  // the database it holds: its size
    quint32 entryCrc = 0;   // and its checksum
    QDate made;             // when it was recorded (invalid for a print read from a file)

    // The same archive (the day it was made aside).
    bool sameArchive(const DayArchivePrint& other) const;
};

// The print of `archive` when it is a whole backup of the day of the program's: a file of its
// own (not a link), bounded as the restore bounds an archive (BackupZipLimits), holding one
// entry, the archive's name with ".mdb", that begins as a database of this program. Reads the
// central directory and the entry's first bytes only. std::nullopt for anything else. Any
// thread.
std::optional<DayArchivePrint> DayArchivePrintOf(const QString& archive);

// The prints the school's data records, of the archive named `name` (every one when empty),
// oldest first; none where the database lacks the table (a server schema its owner has not
// opened since the table came). On the client's thread.
QList<DayArchivePrint> RecordedDayArchives(Cliente& cliente, const QString& name = QString());

// Records `print` of an archive just put in place, made at `when`, where the database has the
// table. Part of the caller's transaction.
void RecordDayArchive(Cliente& cliente, const DayArchivePrint& print, const QDateTime& when);

// Whether `archive` is there as one of the archives `recorded` describes.
bool IsRecordedDayArchive(const QString& archive, const QList<DayArchivePrint>& recorded);
