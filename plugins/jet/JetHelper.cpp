// pulsoria-jet-reader: the previous version's Access (Jet) file read with libmdb, apart from the
// program and bounded (JetRecords.h says why and what it writes). Its standard input is the
// file's image, a sealed memory file; it bounds itself before it reads a byte of it.
#include "JetRecords.h"
#include "maintenance/PreviousDatabase.h"

#include <QBuffer>
#include <QDate>
#include <QSet>
#include <QStringList>

#include <mdbtools.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

using JetRecords::Failure;
using JetRecords::Kind;
using JetRecords::Tag;
using T = PreviousValue::Type;

// What cannot be read: told to the plug-in as a Failure record.
struct Refusal
{
    Failure failure;
    QString table = {};
    qint64 row = 0;
    QString field = {};
};

class Records
{
public:
    Records() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }

    void write(Kind kind, const QByteArray& payload = {})
    {
        const quint32 length = quint32(payload.size()) + 1;
        unsigned char header[JetRecords::Header];
        for (int i = 0; i < 4; ++i)
            header[i] = static_cast<unsigned char>((length >> (8 * i)) & 0xFF);
        header[4] = static_cast<unsigned char>(kind);
        if (std::fwrite(header, 1, sizeof header, stdout) != sizeof header
            || std::fwrite(payload.constData(), 1, size_t(payload.size()), stdout) != size_t(payload.size()))
            std::_Exit(3); // the plug-in has stopped reading
    }

    void finish()
    {
        if (std::fflush(stdout) != 0)
            std::_Exit(3);
    }
};

// A record's payload, written with the stream version both sides read.
class Payload
{
public:
    Payload() : buffer_(&bytes_)
    {
        buffer_.open(QIODevice::WriteOnly);
        stream_.setDevice(&buffer_);
        stream_.setVersion(JetRecords::StreamVersion);
    }
    QDataStream& operator*() { return stream_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QDataStream stream_;
};

T typeOfJet(int jetType)
{
    switch (jetType) {
    case MDB_BOOL:
        return T::YesNo;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return T::WholeNumber;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return T::Real;
    case MDB_DATETIME:
        return T::DateTime;
    case MDB_BINARY:
    case MDB_OLE:
        return T::Bytes;
    default:
        return T::Text;
    }
}

// Jet keeps a date as days since 30 December 1899 (a double): the whole part counts the days,
// the fraction's size the time of that day, for days before the epoch too. Jet's own range is
// the years 100 to 9999. Given as the Julian day and the milliseconds into it.
std::optional<std::pair<qint64, qint64>> jetDate(double days)
{
    constexpr double First = -657434.0;     // 1 January 100
    constexpr double AfterLast = 2958466.0; // 1 January 10000
    if (!std::isfinite(days) || days < First || days >= AfterLast)
        return std::nullopt;
    const double whole = std::trunc(days);
    const qint64 milliseconds = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    return std::make_pair(date.toJulianDay(), std::min<qint64>(milliseconds, 86400000 - 1000));
}

class JetDatabase
{
public:
    // `image` is the file's whole image, `bytes` long.
    JetDatabase(void* image, qint64 bytes)
        : handle_(mdb_open_buffer(image, size_t(bytes), MDB_NOFLAGS), mdb_close), mdb_(handle_.get())
    {
        if (!mdb_)
            throw Refusal{Failure::Unreadable};
        // A Jet file is whole pages: anything else was cut short.
        const qint64 pageSize = mdb_->fmt->pg_size;
        if (pageSize <= 0 || bytes % pageSize != 0)
            throw Refusal{Failure::Damaged};
        pages_ = bytes / pageSize;
        // The catalogue (its definition is always on page 2) is checked as every table is: a
        // page of it lost would pass for a table missing, and libmdb follows a chain of its long
        // values (each object's properties) that comes back on itself until memory runs out.
        // Every object is read, so that its rows can be counted against those its pages hold.
        MdbCatalogEntry systemObjects{};
        systemObjects.mdb = mdb_;
        systemObjects.object_type = MDB_TABLE;
        systemObjects.table_pg = 2;
        qint64 onPages = -1;
        if (MdbTableDef* def = mdb_read_table(&systemObjects)) {
            const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(def, mdb_free_tabledef);
            onPages = mdb_read_columns(def) ? rowsOnPages(def) : -1;
            if (onPages >= 0 && !longValuesWhole(def, onPages))
                onPages = -1;
        }
        GPtrArray* catalogue = onPages < 0 ? nullptr : mdb_read_catalog(mdb_, MDB_ANY);
        if (!catalogue || qint64(mdb_->num_catalog) != onPages)
            throw Refusal{Failure::Damaged};
        for (guint i = 0; i < mdb_->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (entry->object_type != MDB_TABLE)
                continue;
            const QString name = QString::fromUtf8(entry->object_name);
            // Jet's own system tables are not the program's.
            if (!name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
                tables_ << name;
        }
    }

    // Every table with its columns.
    void describe(Records& out)
    {
        for (const QString& table : tables_) {
            Payload name;
            *name << table;
            out.write(Kind::Table, name.bytes());
            MdbTableDef* def = nullptr;
            try {
                def = open(table);
            } catch (const Refusal& refusal) {
                if (refusal.failure != Failure::Damaged)
                    throw;
                out.write(Kind::TableDamaged);
                continue;
            }
            for (guint i = 0; i < def->num_cols; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
                Payload payload;
                *payload << QString::fromUtf8(column->name) << quint8(typeOfJet(column->col_type));
                out.write(Kind::Column, payload.bytes());
            }
            mdb_free_tabledef(def);
        }
    }

    void rows(const QString& table, Records& out)
    {
        MdbTableDef* def = open(table);
        const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(def, mdb_free_tabledef);
        // libmdb only warns on its standard error of a page its map names that is not one of
        // the table's, reads on past it, and skips a row it cannot take apart: every page is
        // checked and its rows counted before a row is read.
        const qint64 onPages = rowsOnPages(def);
        if (onPages < 0)
            throw Refusal{Failure::Damaged};
        const int count = int(def->num_cols);
        std::vector<std::vector<char>> buffers(size_t(count), std::vector<char>(MDB_BIND_SIZE + 1));
        std::vector<int> lengths(size_t(count), 0);
        std::vector<T> types;
        for (int i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(i)));
            types.push_back(typeOfJet(column->col_type));
            // Long values, binaries and dates are read from the row itself (whole, unclipped,
            // and from their day number).
            if (!readFromRow(column->col_type))
                mdb_bind_column(def, i + 1, buffers[size_t(i)].data(), &lengths[size_t(i)]);
        }
        mdb_rewind_table(def);
        qint64 read = 0;
        while (mdb_fetch_row(def)) {
            ++read;
            Payload row;
            for (int i = 0; i < count; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(i)));
                switch (column->col_type) {
                case MDB_MEMO:
                    memo(*row, column);
                    break;
                case MDB_OLE:
                    bytes(*row, longValue(column));
                    break;
                case MDB_BINARY:
                    bytes(*row, inRow(column));
                    break;
                case MDB_DATETIME:
                    date(*row, column, table, read);
                    break;
                default:
                    if (types[size_t(i)] == T::Text && lengths[size_t(i)] <= 0 && holdsValue(def, column))
                        *row << quint8(Tag::Text) << QByteArray();
                    else
                        value(*row, types[size_t(i)], buffers[size_t(i)].data(), lengths[size_t(i)]);
                }
            }
            out.write(Kind::Row, row.bytes());
        }
        // Rows fewer than the table's pages hold, or than it declares, were lost on the way (a
        // row libmdb could not take apart, a declared count of none).
        if (read != onPages || read < qint64(def->num_rows))
            throw Refusal{Failure::Damaged};
    }

private:
    static bool readFromRow(int jetType)
    {
        return jetType == MDB_MEMO || jetType == MDB_OLE || jetType == MDB_BINARY || jetType == MDB_DATETIME;
    }

    MdbTableDef* open(const QString& table)
    {
        for (const QString& name : tables_) {
            if (name.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            QByteArray utf8 = name.toUtf8();
            MdbTableDef* def = mdb_read_table_by_name(mdb_, utf8.data(), MDB_TABLE);
            if (def && mdb_read_columns(def))
                return def;
            if (def)
                mdb_free_tabledef(def);
            // In the catalogue, yet its definition cannot be read: the file is damaged or cut.
            throw Refusal{Failure::Damaged};
        }
        throw Refusal{Failure::TableMissing, table};
    }

    // The rows libmdb will give of the table's pages (those not marked deleted), or -1 when a
    // page its usage map names lies past the end of the file or is not a data page of that
    // table.
    qint64 rowsOnPages(MdbTableDef* def)
    {
        const long owner = long(def->entry->table_pg);
        const int countAt = mdb_->fmt->row_count_offset;
        qint64 rows = 0;
        guint32 page = 0;
        for (;;) {
            const gint32 next = mdb_map_find_next(mdb_, def->usage_map, guint(def->map_sz), page);
            if (next == 0)
                return rows;
            if (next < 0) // a map libmdb cannot walk, and would read the file blind
                return -1;
            if (guint32(next) <= page || next >= pages_ || mdb_read_pg(mdb_, gulong(next)) != mdb_->fmt->pg_size)
                return -1;
            const unsigned char* bytes = mdb_->pg_buf;
            if (bytes[0] != MDB_PAGE_DATA || mdb_get_int32(mdb_->pg_buf, 4) != owner)
                return -1;
            const int count = mdb_get_int16(mdb_->pg_buf, countAt);
            if (countAt + 2 + 2 * count > mdb_->fmt->pg_size)
                return -1;
            for (int i = 0; i < count; ++i)
                if (!(mdb_get_int16(mdb_->pg_buf, countAt + 2 + 2 * i) & 0x4000))
                    ++rows;
            page = guint32(next);
        }
    }

    // Whether every row of the table is there (`onPages` of them) and each of its long values
    // adds up.
    bool longValuesWhole(MdbTableDef* def, qint64 onPages)
    {
        mdb_rewind_table(def);
        qint64 read = 0;
        while (mdb_fetch_row(def)) {
            ++read;
            for (guint i = 0; i < def->num_cols; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
                if (column->col_type == MDB_MEMO || column->col_type == MDB_OLE)
                    longValue(column);
            }
        }
        return read == onPages;
    }

    // A long value (memo or OLE) whole, from the row's page and the long-value pages it
    // continues on, however long; null for none. Anything that does not add up is damage.
    std::optional<QByteArray> longValue(MdbColumn* column)
    {
        const int start = column->cur_value_start;
        const int size = column->cur_value_len;
        if (size <= 0)
            return std::nullopt;
        if (size < MDB_MEMO_OVERHEAD)
            throw Refusal{Failure::Damaged};
        // The row's page stays in pg_buf while the value's pages are read into the other buffer.
        const unsigned char* page = mdb_->pg_buf;
        const auto header = quint32(mdb_get_int32(mdb_->pg_buf, start));
        const quint32 stored = header & 0x3FFFFFFFu;
        QByteArray raw;
        switch (header >> 30) {
        case 2: // in the row
            raw = QByteArray(reinterpret_cast<const char*>(page) + start + MDB_MEMO_OVERHEAD, size - MDB_MEMO_OVERHEAD);
            break;
        case 1: // one row of a long-value page
            raw = longValuePiece(gint32(mdb_get_int32(mdb_->pg_buf, start + 4)));
            break;
        case 0: { // a chain of them, each naming the next
            gint32 pageRow = gint32(mdb_get_int32(mdb_->pg_buf, start + 4));
            QSet<gint32> visited; // a chain that comes back on itself (with empty pieces) would never end
            while (pageRow >> 8) {
                if (visited.contains(pageRow))
                    throw Refusal{Failure::Damaged};
                visited.insert(pageRow);
                const QByteArray piece = longValuePiece(pageRow);
                if (piece.size() < 4)
                    throw Refusal{Failure::Damaged};
                raw.append(piece.constData() + 4, piece.size() - 4);
                if (quint64(raw.size()) > stored)
                    throw Refusal{Failure::Damaged};
                pageRow = gint32(mdb_get_int32(const_cast<char*>(piece.constData()), 0));
            }
            break;
        }
        default:
            throw Refusal{Failure::Damaged};
        }
        if (quint64(raw.size()) != stored)
            throw Refusal{Failure::Damaged};
        return raw;
    }

    // One row of a long-value page of the file.
    QByteArray longValuePiece(gint32 pageRow)
    {
        const qint64 pageNumber = quint32(pageRow) >> 8;
        void* buffer = nullptr;
        int offset = 0;
        size_t length = 0;
        if (pageNumber <= 0 || pageNumber >= pages_ || mdb_find_pg_row(mdb_, pageRow, &buffer, &offset, &length) != 0)
            throw Refusal{Failure::Damaged};
        const char* bytes = static_cast<const char*>(buffer);
        if (bytes[0] != MDB_PAGE_DATA || std::memcmp(bytes + 4, "LVAL", 4) != 0)
            throw Refusal{Failure::Damaged};
        return QByteArray(bytes + offset, qsizetype(length));
    }

    // A memo whole: Jet's text (two bytes a character, or its compressed form) to UTF-8, at most
    // three bytes for each stored byte.
    void memo(QDataStream& row, MdbColumn* column)
    {
        std::optional<QByteArray> raw = longValue(column);
        if (!raw) {
            row << quint8(Tag::Null);
            return;
        }
        std::vector<char> text(size_t(raw->size()) * 3 + 16);
        const int written = mdb_unicode2ascii(mdb_, raw->constData(), size_t(raw->size()), text.data(), text.size() - 1);
        if (written < 0 || size_t(written) >= text.size() - 1)
            throw Refusal{Failure::Damaged};
        raw.reset();
        row << quint8(Tag::Text);
        row.writeBytes(text.data(), uint(written));
    }

    // Whether the row just read holds a value, maybe empty, in the column: libmdb gives an empty
    // text and a Null alike, the row's null mask (a bit set: a value) tells them apart.
    bool holdsValue(MdbTableDef* def, MdbColumn* column) const
    {
        int start = 0;
        size_t length = 0;
        if (def->cur_row == 0 || mdb_find_row(mdb_, int(def->cur_row - 1), &start, &length) != 0)
            return false;
        start &= 0x1FFF;
        const int count = mdb_get_int16(mdb_->pg_buf, start);
        const int maskSize = (count + 7) / 8;
        const int byte = column->col_num / 8;
        if (byte >= maskSize || size_t(maskSize) + 2 > length)
            return false;
        return mdb_->pg_buf[start + int(length) - maskSize + byte] & (1 << (column->col_num % 8));
    }

    // A value's bytes as the row holds them (a binary column, unclipped at its first zero).
    std::optional<QByteArray> inRow(MdbColumn* column) const
    {
        if (column->cur_value_len <= 0)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(mdb_->pg_buf) + column->cur_value_start, column->cur_value_len);
    }

    static void bytes(QDataStream& row, const std::optional<QByteArray>& bytes)
    {
        if (bytes)
            row << quint8(Tag::Bytes) << *bytes;
        else
            row << quint8(Tag::Null);
    }

    // A date from its stored day number; one out of Jet's range is refused, named.
    void date(QDataStream& row, MdbColumn* column, const QString& table, qint64 read)
    {
        if (column->cur_value_len <= 0) {
            row << quint8(Tag::Null);
            return;
        }
        const auto when = column->cur_value_len == 8 ? jetDate(mdb_get_double(mdb_->pg_buf, column->cur_value_start))
                                                     : std::nullopt;
        if (!when)
            throw Refusal{Failure::BadDate, table, read, QString::fromUtf8(column->name)};
        row << quint8(Tag::DateTime) << when->first << when->second;
    }

    static void value(QDataStream& row, T type, const char* bound, int length)
    {
        if (length <= 0 && type != T::YesNo) {
            row << quint8(Tag::Null);
            return;
        }
        const QString text = QString::fromUtf8(bound, std::max(length, 0));
        switch (type) {
        case T::YesNo:
            row << quint8(Tag::YesNo) << (text.trimmed() == QLatin1String("1"));
            break;
        case T::WholeNumber:
            row << quint8(Tag::WholeNumber) << qint64(text.trimmed().toLongLong());
            break;
        case T::Real:
            row << quint8(Tag::Real) << text.trimmed().toDouble();
            break;
        default:
            row << quint8(Tag::Text) << QByteArray(bound, length);
        }
    }

    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> handle_;
    MdbHandle* mdb_;
    qint64 pages_ = 0;
    QStringList tables_;
};

// A bound set soft and hard alike (`hard` past `soft`, for processor time: the soft bound stops
// the helper, the hard one a second later kills it), so that nothing here can raise it again;
// lower where the session's own bound is lower.
bool bound(int resource, rlim_t soft, rlim_t hard)
{
    rlimit current{};
    if (getrlimit(resource, &current) != 0)
        return false;
    const rlimit lowered{std::min(soft, current.rlim_max), std::min(hard, current.rlim_max)};
    return setrlimit(resource, &lowered) == 0;
}

// The bounds, set before a byte of the file is read (and no core file of a helper stopped).
bool bound(qint64 fileSize)
{
    const auto memory = rlim_t(JetRecords::memoryBound(fileSize));
    const auto seconds = rlim_t(JetRecords::processorSeconds(fileSize));
    return bound(RLIMIT_CORE, 0, 0) && bound(RLIMIT_AS, memory, memory) && bound(RLIMIT_CPU, seconds, seconds + 1);
}

void fail(Records& out, const Refusal& refusal)
{
    Payload payload;
    *payload << quint8(refusal.failure);
    if (refusal.failure == Failure::BadDate || refusal.failure == Failure::TableMissing)
        *payload << refusal.table << refusal.row << refusal.field;
    out.write(Kind::Failure, payload.bytes());
}

} // namespace

int main(int argc, char** argv)
{
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode) || !bound(input.st_size))
        return 2;
    const QString command = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    if (!(command == QLatin1String("tables") && argc == 2) && !(command == QLatin1String("rows") && argc == 3))
        return 2;
    Records out;
    const qint64 size = input.st_size;
    void* image = size > 0 ? mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0) : MAP_FAILED;
    try {
        if (image == MAP_FAILED)
            throw Refusal{Failure::Unreadable};
        JetDatabase database(image, size);
        if (command == QLatin1String("tables"))
            database.describe(out);
        else
            database.rows(QString::fromUtf8(argv[2]), out);
        out.write(Kind::End);
    } catch (const Refusal& refusal) {
        fail(out, refusal);
    }
    out.finish();
    return 0;
}
