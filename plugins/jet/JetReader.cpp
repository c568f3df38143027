// The previous version's Access (Jet) databases through libmdb, read-only.
#include "maintenance/PreviousDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSet>

#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

using T = PreviousValue::Type;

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
// the years 100 to 9999.
std::optional<QDateTime> jetDate(double days)
{
    constexpr double First = -657434.0;   // 1 January 100
    constexpr double AfterLast = 2958466.0; // 1 January 10000
    if (!std::isfinite(days) || days < First || days >= AfterLast)
        return std::nullopt;
    const double whole = std::trunc(days);
    const qint64 milliseconds = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(std::min<qint64>(milliseconds, 86400000 - 1000));
}

class JetPreviousDatabase final : public PreviousDatabase
{
public:
    // `image` keeps a file image alive while libmdb reads it; empty for a file on disk. `bytes`
    // is the file's size.
    JetPreviousDatabase(MdbHandle* mdb, QByteArray image, qint64 bytes, const PreviousJetTexts& texts)
        : mdb_(mdb), image_(std::move(image)), texts_(texts)
    {
        // A Jet file is whole pages: anything else was cut short.
        const qint64 pageSize = mdb_->fmt->pg_size;
        if (pageSize <= 0 || bytes % pageSize != 0) {
            mdb_close(mdb_);
            throw PreviousDatabaseError(texts_.damaged);
        }
        pages_ = bytes / pageSize;
        // The catalogue (its definition is always on page 2) is checked as every table is: a
        // page of it lost would pass for a table missing. Every object is read, so that its rows
        // can be counted against those its pages hold.
        MdbCatalogEntry systemObjects{};
        systemObjects.mdb = mdb_;
        systemObjects.object_type = MDB_TABLE;
        systemObjects.table_pg = 2;
        MdbTableDef* def = mdb_read_table(&systemObjects);
        const qint64 onPages = def && mdb_read_columns(def) ? rowsOnPages(def) : -1;
        if (def)
            mdb_free_tabledef(def);
        GPtrArray* catalogue = onPages < 0 ? nullptr : mdb_read_catalog(mdb_, MDB_ANY);
        if (!catalogue || qint64(mdb_->num_catalog) != onPages) {
            mdb_close(mdb_);
            throw PreviousDatabaseError(texts_.damaged);
        }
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
    ~JetPreviousDatabase() override { mdb_close(mdb_); }

    QStringList Tables() const override { return tables_; }

    QList<PreviousColumn> Columns(const QString& table) override
    {
        MdbTableDef* def = open(table);
        QList<PreviousColumn> columns;
        for (guint i = 0; i < def->num_cols; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            columns.append({QString::fromUtf8(column->name), typeOfJet(column->col_type)});
        }
        mdb_free_tabledef(def);
        return columns;
    }

    void Rows(const QString& table, PreviousRows rows,
              const std::function<bool(const QList<PreviousValue>&)>& visit) override
    {
        MdbTableDef* def = open(table);
        const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> owner(def, mdb_free_tabledef);
        // libmdb only warns on its standard error of a page its map names that is not one of
        // the table's, reads on past it, and skips a row it cannot take apart: every page is
        // checked and its rows counted before a row is read.
        const qint64 onPages = rowsOnPages(def);
        if (onPages < 0)
            throw PreviousDatabaseError(texts_.damaged);
        const int count = int(def->num_cols);
        std::vector<std::vector<char>> buffers(size_t(count), std::vector<char>(MDB_BIND_SIZE + 1));
        std::vector<int> lengths(size_t(count), 0);
        QList<PreviousColumn> columns;
        for (int i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(i)));
            columns.append({QString::fromUtf8(column->name), typeOfJet(column->col_type)});
            // Long values, binaries and dates are read from the row itself (whole, unclipped,
            // and from their day number).
            if (!readFromRow(column->col_type))
                mdb_bind_column(def, i + 1, buffers[size_t(i)].data(), &lengths[size_t(i)]);
        }
        const int course = CourseColumn(columns);
        mdb_rewind_table(def);
        QList<PreviousValue> row;
        qint64 read = 0;
        bool stopped = false;
        while (mdb_fetch_row(def)) {
            ++read;
            row.clear();
            for (int i = 0; i < count; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(i)));
                switch (column->col_type) {
                case MDB_MEMO:
                    row.append(memo(column));
                    break;
                case MDB_OLE:
                    row.append(bytesOf(longValue(column)));
                    break;
                case MDB_BINARY:
                    row.append(bytesOf(inRow(column)));
                    break;
                case MDB_DATETIME:
                    row.append(date(column, table, read));
                    break;
                default:
                    if (columns[i].type == T::Text && lengths[size_t(i)] <= 0 && holdsValue(def, column))
                        row.append({T::Text, QString(QLatin1String(""))});
                    else
                        row.append(value(columns[i].type, buffers[size_t(i)].data(), lengths[size_t(i)]));
                }
            }
            if (Selected(row, course, rows) && !visit(row)) {
                stopped = true;
                break;
            }
        }
        // Rows fewer than the table's pages hold, or than it declares, were lost on the way (a
        // row libmdb could not take apart, a declared count of none).
        if (!stopped && (read != onPages || read < qint64(def->num_rows)))
            throw PreviousDatabaseError(texts_.damaged);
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
            throw PreviousDatabaseError(texts_.damaged);
        }
        throw PreviousDatabaseError(texts_.tableMissing(table));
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

    // A long value (memo or OLE) whole, from the row's page and the long-value pages it
    // continues on, however long; null for none. Anything that does not add up is damage.
    std::optional<QByteArray> longValue(MdbColumn* column)
    {
        const int start = column->cur_value_start;
        const int size = column->cur_value_len;
        if (size <= 0)
            return std::nullopt;
        if (size < MDB_MEMO_OVERHEAD)
            throw PreviousDatabaseError(texts_.damaged);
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
                    throw PreviousDatabaseError(texts_.damaged);
                visited.insert(pageRow);
                const QByteArray piece = longValuePiece(pageRow);
                if (piece.size() < 4)
                    throw PreviousDatabaseError(texts_.damaged);
                raw.append(piece.constData() + 4, piece.size() - 4);
                if (quint64(raw.size()) > stored)
                    throw PreviousDatabaseError(texts_.damaged);
                pageRow = gint32(mdb_get_int32(const_cast<char*>(piece.constData()), 0));
            }
            break;
        }
        default:
            throw PreviousDatabaseError(texts_.damaged);
        }
        if (quint64(raw.size()) != stored)
            throw PreviousDatabaseError(texts_.damaged);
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
            throw PreviousDatabaseError(texts_.damaged);
        const char* bytes = static_cast<const char*>(buffer);
        if (bytes[0] != MDB_PAGE_DATA || std::memcmp(bytes + 4, "LVAL", 4) != 0)
            throw PreviousDatabaseError(texts_.damaged);
        return QByteArray(bytes + offset, qsizetype(length));
    }

    // A memo whole: Jet's text (two bytes a character, or its compressed form) to UTF-8, at most
    // three bytes for each stored byte.
    PreviousValue memo(MdbColumn* column)
    {
        const std::optional<QByteArray> raw = longValue(column);
        if (!raw)
            return {};
        std::vector<char> text(size_t(raw->size()) * 3 + 16);
        const int written = mdb_unicode2ascii(mdb_, raw->constData(), size_t(raw->size()), text.data(), text.size() - 1);
        if (written < 0 || size_t(written) >= text.size() - 1)
            throw PreviousDatabaseError(texts_.damaged);
        return {T::Text, QString::fromUtf8(text.data(), written)};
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

    static PreviousValue bytesOf(const std::optional<QByteArray>& bytes)
    {
        if (!bytes)
            return {};
        return {T::Bytes, *bytes};
    }

    // A date from its stored day number; one out of Jet's range is refused, named.
    PreviousValue date(MdbColumn* column, const QString& table, qint64 row)
    {
        if (column->cur_value_len <= 0)
            return {};
        if (column->cur_value_len != 8)
            throw PreviousDatabaseError(texts_.badDate(table, row, QString::fromUtf8(column->name)));
        const auto when = jetDate(mdb_get_double(mdb_->pg_buf, column->cur_value_start));
        if (!when)
            throw PreviousDatabaseError(texts_.badDate(table, row, QString::fromUtf8(column->name)));
        return {T::DateTime, *when};
    }

    static PreviousValue value(T type, const char* bound, int length)
    {
        if (length <= 0 && type != T::YesNo)
            return {};
        const QString text = QString::fromUtf8(bound, length);
        switch (type) {
        case T::YesNo:
            return {T::YesNo, text.trimmed() == QLatin1String("1")};
        case T::WholeNumber:
            return {T::WholeNumber, text.trimmed().toLongLong()};
        case T::Real:
            return {T::Real, text.trimmed().toDouble()};
        default:
            return {T::Text, text};
        }
    }

    MdbHandle* mdb_;
    QByteArray image_;
    PreviousJetTexts texts_;
    qint64 pages_ = 0;
    QStringList tables_;
};

class JetReader final : public QObject, public PreviousJetReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PreviousJetReader_iid)
    Q_INTERFACES(PreviousJetReader)

public:
    std::unique_ptr<PreviousDatabase> OpenFile(const QString& path, const PreviousJetTexts& texts) override
    {
        const QByteArray name = QFile::encodeName(path);
        MdbHandle* mdb = mdb_open(name.constData(), MDB_NOFLAGS);
        if (!mdb)
            throw PreviousDatabaseError(texts.unreadable);
        return std::make_unique<JetPreviousDatabase>(mdb, QByteArray(), QFileInfo(path).size(), texts);
    }

    std::unique_ptr<PreviousDatabase> OpenImage(const QByteArray& image, const PreviousJetTexts& texts) override
    {
        QByteArray copy = image;
        copy.detach();
        MdbHandle* mdb = mdb_open_buffer(copy.data(), size_t(copy.size()), MDB_NOFLAGS);
        if (!mdb)
            throw PreviousDatabaseError(texts.unreadable);
        return std::make_unique<JetPreviousDatabase>(mdb, copy, copy.size(), texts);
    }
};

} // namespace

#include "JetReader.moc"
