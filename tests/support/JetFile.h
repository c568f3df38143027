#pragma once

// An Access 2000 (Jet 4) database written from scratch for the tests: no Access writer exists on
// this platform, and the reader of the previous version's files is only proven on files made to
// its format. It holds just what a reader of plain tables needs, all little-endian in 4096-byte
// pages:
//   page 0     the file's header (Jet 4, not encrypted)
//   page 1     the file's own page map (not read by a reader of tables)
//   page 2     the catalogue's (MSysObjects') definition; pages 3… each table's definition
//   then       the pages holding every table's two page maps (used pages, pages with room)
//   then       each table's data pages in turn, with the long-value pages of its memo and OLE
//              values that do not fit in their row
// Tables have no indexes. A memo or OLE value up to 256 bytes is kept in its row, one up to 4000
// bytes on one long-value page, a longer one on a chain of them.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace JetFile {

constexpr int PageSize = 4096;

enum class Type : quint8 {
    YesNo = 0x01,
    Byte = 0x02,
    Integer = 0x03, // 16 bits
    Long = 0x04,    // 32 bits
    Double = 0x07,
    DateTime = 0x08,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
};

struct Column
{
    QString name;
    Type type;
};

// A row's values in column order: a null QVariant for Null; bool, a whole number, a double, a
// QString (Text, Memo), a QByteArray (Ole); a date-time as a QDateTime, or as the day number
// stored (a double), to write what no calendar date gives.
struct Table
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
    // The table's properties as the catalogue's LvProp holds them (a KKD or MR2 block); none
    // when empty.
    QByteArray properties = {};
};

struct File
{
    QByteArray bytes;
    QHash<QString, QList<int>> dataPages; // by table: its data pages, in order
    QHash<QString, int> definitionPage;   // by table

    int pages() const { return int(bytes.size() / PageSize); }
    void zeroPage(int page) { bytes.replace(qsizetype(page) * PageSize, PageSize, QByteArray(PageSize, '\0')); }
};

// Jet's day number of a date-time: days since 30 December 1899, the fraction the time of day,
// counted away from that day for days before it (-1.25 is 29 December 1899, 06:00).
inline double dayNumber(const QDateTime& when)
{
    const double days = double(QDate(1899, 12, 30).daysTo(when.date()));
    const double time = when.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + time : days - time;
}

namespace detail {

inline void put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline QByteArray le16(quint32 v)
{
    QByteArray b(2, '\0');
    put16(b, 0, v);
    return b;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}

inline QByteArray ucs2(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
        out += le16(c.unicode());
    return out;
}

// The size a fixed column takes in its row; -1 for a column of variable length.
inline int fixedSize(Type type)
{
    switch (type) {
    case Type::YesNo:
        return 0; // kept in the row's null mask
    case Type::Byte:
        return 1;
    case Type::Integer:
        return 2;
    case Type::Long:
        return 4;
    case Type::Double:
    case Type::DateTime:
        return 8;
    default:
        return -1;
    }
}

inline QByteArray fixedValue(Type type, const QVariant& value)
{
    switch (type) {
    case Type::Byte:
        return QByteArray(1, char(value.toLongLong() & 0xFF));
    case Type::Integer:
        return le16(quint32(value.toLongLong()));
    case Type::Long:
        return le32(quint32(value.toLongLong()));
    case Type::Double:
    case Type::DateTime: {
        const double number = (type == Type::DateTime && value.metaType().id() == QMetaType::QDateTime)
                                  ? dayNumber(value.toDateTime())
                                  : value.toDouble();
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &number, 8);
        return b;
    }
    default:
        return {};
    }
}

// The key stream Jet 4 masks part of its header page with (RC4, a fixed key).
inline QByteArray headerMask(int length)
{
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(length, '\0');
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

inline QByteArray headerPage()
{
    QByteArray page(PageSize, '\0');
    page[1] = 0x01;
    std::memcpy(page.data() + 4, "Standard Jet DB", 15);
    page[0x14] = 0x01; // Jet 4
    // Masked: all zero underneath, so no database key (pages not encrypted) and no password.
    page.replace(0x18, 128, headerMask(128));
    return page;
}

// A page of rows (a data page, a long-value page, a page of page maps), filled from its end.
struct RowPage
{
    QByteArray bytes = QByteArray(PageSize, '\0');
    int rows = 0;
    int end = PageSize;

    explicit RowPage(const QByteArray& owner) // the definition page's number, or "LVAL"
    {
        bytes[0] = 0x01;
        bytes[1] = 0x01;
        bytes.replace(4, 4, owner);
        put16(bytes, 2, quint32(end - 14));
    }
    bool fits(qsizetype size) const { return 14 + 2 * (rows + 1) + size <= end; }
    int add(const QByteArray& row)
    {
        end -= int(row.size());
        bytes.replace(end, row.size(), row);
        put16(bytes, 14 + 2 * rows, quint32(end));
        ++rows;
        put16(bytes, 12, quint32(rows));
        put16(bytes, 2, quint32(end - 14 - 2 * rows));
        return rows - 1;
    }
};

inline quint32 pageRow(int page, int row) { return (quint32(page) << 8) | quint32(row); }

class Writer
{
public:
    explicit Writer(const QList<Table>& tables, int mapPages)
        : mapPages_(mapPages)
    {
        Table catalogue{QStringLiteral("MSysObjects"),
                        {{QStringLiteral("Id"), Type::Long},
                         {QStringLiteral("Name"), Type::Text},
                         {QStringLiteral("Type"), Type::Integer},
                         {QStringLiteral("Flags"), Type::Long},
                         {QStringLiteral("LvProp"), Type::Ole}},
                        {}};
        for (int i = 0; i < tables.size(); ++i)
            catalogue.rows.append({3 + i, tables[i].name, 1, 0,
                                   tables[i].properties.isEmpty() ? QVariant() : QVariant(tables[i].properties)});
        tables_ = QList<Table>{catalogue} + tables;
        pages_.resize(2 + tables_.size() + mapPages);
        pages_[0] = headerPage();
        pages_[1] = QByteArray(PageSize, '\0');
        pages_[1][0] = 0x05;
        pages_[1][1] = 0x01;
        for (int t = 0; t < tables_.size(); ++t)
            owned_.append(dataPages(t));
    }

    // The map pages needed for the pages written.
    int mapPagesNeeded() const
    {
        const qsizetype mapRow = 5 + (pages_.size() + 7) / 8;
        const qsizetype perPage = std::clamp<qsizetype>((PageSize - 14) / (mapRow + 2), 1, 255);
        return int((2 * tables_.size() + perPage - 1) / perPage);
    }

    File finish()
    {
        // Every table's map of used pages and its map of pages with room (none: the file is full).
        const int bitmapBytes = int((pages_.size() + 7) / 8);
        QList<quint32> usedMap, freeMap;
        int mapPage = 2 + int(tables_.size());
        RowPage maps(le32(0));
        const auto addMap = [&](const QByteArray& row) {
            if (!maps.fits(row.size()) || maps.rows == 255) { // a row's place holds its number in one byte
                pages_[mapPage++] = maps.bytes;
                maps = RowPage(le32(0));
            }
            return pageRow(mapPage, maps.add(row));
        };
        for (int t = 0; t < tables_.size(); ++t) {
            QByteArray used(5 + bitmapBytes, '\0');
            for (int page : owned_[t])
                used[5 + page / 8] = char(used[5 + page / 8] | (1 << (page % 8)));
            usedMap.append(addMap(used));
            freeMap.append(addMap(QByteArray(5 + bitmapBytes, '\0')));
        }
        pages_[mapPage] = maps.bytes;
        if (mapPage >= 2 + tables_.size() + mapPages_)
            throw std::logic_error("JetFile: page maps outgrew their pages");

        File file;
        for (int t = 0; t < tables_.size(); ++t) {
            pages_[2 + t] = definition(tables_[t], t == 0, usedMap[t], freeMap[t]);
            file.dataPages.insert(tables_[t].name, owned_[t]);
            file.definitionPage.insert(tables_[t].name, 2 + t);
        }
        for (const QByteArray& page : pages_)
            file.bytes += page.isEmpty() ? QByteArray(PageSize, '\0') : page;
        return file;
    }

private:
    QList<int> dataPages(int t)
    {
        const Table& table = tables_[t];
        QList<int> owned;
        RowPage page(le32(quint32(2 + t)));
        for (const QVariantList& values : table.rows) {
            if (values.size() != table.columns.size())
                throw std::logic_error("JetFile: a row of " + table.name.toStdString() + " has the wrong number of values");
            const QByteArray bytes = row(table, values);
            if (bytes.size() > PageSize - 16)
                throw std::logic_error("JetFile: a row of " + table.name.toStdString() + " does not fit a page");
            if (!page.fits(bytes.size())) {
                owned.append(int(pages_.size()));
                pages_.append(page.bytes);
                page = RowPage(le32(quint32(2 + t)));
            }
            page.add(bytes);
        }
        if (page.rows > 0) {
            owned.append(int(pages_.size()));
            pages_.append(page.bytes);
        }
        return owned;
    }

    // A memo's or OLE value's 12 bytes in its row (and the value itself when it fits there).
    QByteArray longValue(const QByteArray& raw)
    {
        const auto size = quint32(raw.size());
        if (raw.size() <= 256)
            return le32(size | 0x80000000u) + le32(0) + le32(0) + raw;
        if (raw.size() <= 4000) {
            RowPage page(QByteArrayLiteral("LVAL"));
            const int row = page.add(raw);
            pages_.append(page.bytes);
            return le32(size | 0x40000000u) + le32(pageRow(int(pages_.size()) - 1, row)) + le32(0);
        }
        // A chain: each piece is preceded by the place of the next one (none on the last).
        constexpr int Piece = 4000;
        const int first = int(pages_.size());
        const int count = int((raw.size() + Piece - 1) / Piece);
        for (int i = 0; i < count; ++i) {
            RowPage page(QByteArrayLiteral("LVAL"));
            const quint32 next = i + 1 < count ? pageRow(first + i + 1, 0) : 0;
            page.add(le32(next) + raw.mid(qsizetype(i) * Piece, Piece));
            pages_.append(page.bytes);
        }
        return le32(size) + le32(pageRow(first, 0)) + le32(0);
    }

    // A Jet 4 row: column count, fixed columns, variable columns, end of their data, their
    // offsets (last first), their count, the null mask (a set bit: not null, or Yes).
    QByteArray row(const Table& table, const QVariantList& values)
    {
        const int count = int(table.columns.size());
        QByteArray fixed;
        QList<QByteArray> variable;
        QByteArray mask((count + 7) / 8, '\0');
        for (int i = 0; i < count; ++i) {
            const Type type = table.columns[i].type;
            const QVariant& value = values[i];
            const bool null = value.isNull() || (type == Type::YesNo && !value.toBool());
            if (!null)
                mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
            if (fixedSize(type) >= 0) {
                fixed += null ? QByteArray(fixedSize(type), '\0') : fixedValue(type, value);
            } else if (null) {
                variable.append(QByteArray());
            } else if (type == Type::Text) {
                variable.append(ucs2(value.toString()));
            } else if (type == Type::Memo) {
                variable.append(longValue(ucs2(value.toString())));
            } else {
                variable.append(longValue(value.toByteArray()));
            }
        }
        QByteArray out = le16(quint32(count)) + fixed;
        QList<int> offsets;
        for (const QByteArray& data : variable) {
            offsets.append(int(out.size()));
            out += data;
        }
        out += le16(quint32(out.size()));
        for (qsizetype i = offsets.size() - 1; i >= 0; --i)
            out += le16(quint32(offsets[i]));
        out += le16(quint32(variable.size()));
        return out + mask;
    }

    static QByteArray definition(const Table& table, bool system, quint32 usedMap, quint32 freeMap)
    {
        QByteArray page(PageSize, '\0');
        page[0] = 0x02;
        page[1] = 0x01;
        const int count = int(table.columns.size());
        int variable = 0;
        for (const Column& column : table.columns)
            variable += fixedSize(column.type) < 0 ? 1 : 0;
        put32(page, 12, 1625);
        put32(page, 16, quint32(table.rows.size()));
        page[40] = char(system ? 0x53 : 0x4E);
        put16(page, 41, quint32(count));
        put16(page, 43, quint32(variable));
        put16(page, 45, quint32(count));
        put32(page, 47, 0); // logical indexes
        put32(page, 51, 0); // index entries
        put32(page, 55, usedMap);
        put32(page, 59, freeMap);
        int at = 63;
        int fixedOffset = 0;
        int variableIndex = 0;
        for (int i = 0; i < count; ++i) {
            const Type type = table.columns[i].type;
            const int size = fixedSize(type);
            page[at] = char(type);
            put32(page, at + 1, 1625);
            put16(page, at + 5, quint32(i));                            // number in the row
            put16(page, at + 7, quint32(size < 0 ? variableIndex++ : 0)); // slot among variable ones
            put16(page, at + 9, quint32(i));                            // id
            page[at + 15] = char((size >= 0 ? 0x01 : 0x00) | 0x02);     // fixed, updatable
            put16(page, at + 21, quint32(size >= 0 ? fixedOffset : 0));
            put16(page, at + 23, quint32(size >= 0 ? size : type == Type::Text ? 510 : 0));
            fixedOffset += std::max(size, 0);
            at += 25;
        }
        for (const Column& column : table.columns) {
            const QByteArray name = ucs2(column.name);
            put16(page, at, quint32(name.size()));
            page.replace(at + 2, name.size(), name);
            at += 2 + int(name.size());
        }
        if (at >= PageSize - 8)
            throw std::logic_error("JetFile: the definition of " + table.name.toStdString() + " does not fit a page");
        put32(page, 8, quint32(at - 8));
        put16(page, 2, quint32(PageSize - at - 8));
        return page;
    }

    int mapPages_;
    QList<Table> tables_;
    QList<QByteArray> pages_;
    QList<QList<int>> owned_;
};

} // namespace detail

// The whole file.
inline File write(const QList<Table>& tables)
{
    int mapPages = 1;
    for (;;) {
        detail::Writer writer(tables, mapPages);
        if (writer.mapPagesNeeded() <= mapPages)
            return writer.finish();
        mapPages = writer.mapPagesNeeded();
    }
}

} // namespace JetFile
