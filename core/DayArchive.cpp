/*
 * Decides whether a zip is a day backup already recorded in the database. A candidate file is
 * reduced to a print (name, sizes and checksum), and that print is compared with the rows of
 * DAY_BACKUPS. Recording and reading both look for the table first, so a database without it
 * records nothing and yields no prints, which makes every archive count as unrecorded.
 */
#include "core/DayArchive.h"

#include "core/ZIP.h"
#include "db/Cliente.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Table = QStringLiteral("DAY_BACKUPS");

// How a database of this program begins: the engine's header, and the program's application id
// at byte 68 of it (data/schema/pulsoria.sql).
constexpr char EngineHeader[] = "SQLite format 3";
constexpr int ApplicationIdAt = 68;
constexpr quint32 ProgramApplicationId = 0x50554C53;
constexpr int HeadBytes = 100;

// Both marks must match, so another program's database made with the same engine is refused. The
// id is put together high byte first: bytes 50 55 4C 53 from position 68 give 0x50554C53.
bool isProgramDatabase(const QByteArray& head)
{
    // The size test comes first so that the reads at 68 to 71 stay inside the array. sizeof counts
    // the closing zero, so 16 bytes are compared.
    if (head.size() < HeadBytes || !head.startsWith(QByteArray(EngineHeader, sizeof(EngineHeader))))
        return false;
    // Through quint8 first: where char is signed, a byte from 0x80 up would otherwise spread its
    // sign over the higher bytes of the id.
    const auto byte = [&head](int at) { return quint32(quint8(head[at])); };
    const quint32 id = byte(ApplicationIdAt) << 24 | byte(ApplicationIdAt + 1) << 16 | byte(ApplicationIdAt + 2) << 8
                       | byte(ApplicationIdAt + 3);
    return id == ProgramApplicationId;
}

bool hasTable(Cliente& cliente)
{
    return cliente.TableNames().contains(Table, Qt::CaseInsensitive);
}

} // namespace

bool DayArchivePrint::sameArchive(const DayArchivePrint& other) const
{
    return name.compare(other.name, Qt::CaseInsensitive) == 0 && bytes == other.bytes
           && entryBytes == other.entryBytes && entryCrc == other.entryCrc;
}

std::optional<DayArchivePrint> DayArchivePrintOf(const QString& archive)
{
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps a pipe under this name from
    // holding the caller until a writer comes. The checks below then ask the open descriptor, not
    // the path, so they describe the very file that is read.
    const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status{};
    // No archive of the day is larger than what the restore unpacks.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > BackupZipLimits.total) {
        ::close(fd);
        return std::nullopt;
    }
    const QFileInfo name(archive);
    std::optional<ZIP::SoleEntry> entry;
    try {
        // The entry's name follows from the archive's: 020226.zip must hold 020226.mdb. HeadBytes
        // is also the least isProgramDatabase accepts, so a shorter entry is refused there.
        entry = ZIP::SoleEntryOf(fd, name.completeBaseName() + QStringLiteral(".mdb"), BackupZipLimits, HeadBytes);
    } catch (const ZipError&) {
        return std::nullopt;
    }
    if (!entry || !isProgramDatabase(entry->head))
        return std::nullopt;
    return DayArchivePrint{name.fileName(), qint64(status.st_size), entry->size, entry->crc, QDate()};
}

QList<DayArchivePrint> RecordedDayArchives(Cliente& cliente, const QString& name)
{
    QList<DayArchivePrint> prints;
    if (!hasTable(cliente))
        return prints;
    // The table's name is the program's own.
    const QString columns = QStringLiteral("SELECT Archive, Bytes, EntryBytes, EntryCrc, Made FROM DAY_BACKUPS");
    Recordset rs = name.isEmpty() ? cliente.ObrirRecordset(columns + QStringLiteral(" ORDER BY Made"))
                                  : cliente.ObrirRecordset(columns + QStringLiteral(" WHERE Archive = ? ORDER BY Made"),
                                                           {name});
    // Fields are taken by position, so this order must stay that of the SELECT and of the struct's
    // members. The checksum goes through 64 bits because values above 2147483647 do not fit a
    // signed int. Made holds date and time; its first ten characters are the date.
    for (; !rs.Eof(); rs.MoveNext())
        prints.append({rs.Fields(0).Value().toString(), rs.Fields(1).Value().toLongLong(),
                       rs.Fields(2).Value().toLongLong(), quint32(rs.Fields(3).Value().toLongLong()),
                       QDate::fromString(rs.Fields(4).Value().toString().left(10), Qt::ISODate)});
    rs.Close();
    return prints;
}

void RecordDayArchive(Cliente& cliente, const DayArchivePrint& print, const QDateTime& when)
{
    if (!hasTable(cliente))
        return;
    cliente.Execute(QStringLiteral("INSERT INTO DAY_BACKUPS (Archive, Bytes, EntryBytes, EntryCrc, Made) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {print.name, print.bytes, print.entryBytes, qint64(print.entryCrc),
                     when.toString(Qt::ISODate)});
}

bool IsRecordedDayArchive(const QString& archive, const QList<DayArchivePrint>& recorded)
{
    // With nothing recorded the answer is known without opening the archive.
    if (recorded.isEmpty())
        return false;
    const std::optional<DayArchivePrint> print = DayArchivePrintOf(archive);
    if (!print)
        return false;
    for (const DayArchivePrint& one : recorded)
        if (one.sameArchive(*print))
            return true;
    return false;
}
