/*
 * Turns one line of COPY text into the bound parameters of an SQLite statement. bindRow cuts the
 * line at raw tabs and hands each piece to bindField, which checks for Null and then converts by
 * the Kind that kindOf chose for the column. Texts and blobs are bound as SQLITE_STATIC, so SQLite
 * keeps pointers into the row or into scratch, and both must stay unchanged until the statement
 * has been stepped.
 */
#include "db/server/CopyText.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace CopyText {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The field's text with COPY's escapes undone.
void unescape(const char* begin, const char* end, std::string& out)
{
    out.clear();
    // Undoing an escape never lengthens the text, so the input's length is enough.
    out.reserve(std::size_t(end - begin));
    for (const char* p = begin; p < end; ++p) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (*p != '\\' || p + 1 == end) {
            out += *p;
            continue;
        }
        const char c = *++p;
        switch (c) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        // One or two hex digits make a byte: \x41 gives 4 * 16 + 1 = 65, 'A'. With no digit after
        // it, the x stands for itself.
        case 'x': {
            int value = 0, digits = 0;
            while (digits < 2 && p + 1 < end && hexDigit(p[1]) >= 0) {
                value = value * 16 + hexDigit(*++p);
                ++digits;
            }
            out += digits > 0 ? char(value) : 'x';
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                // Up to three octal digits, the first already read: \101 goes 1, 8, 65, which is
                // 'A'.
                int value = c - '0', digits = 1;
                while (digits < 3 && p + 1 < end && p[1] >= '0' && p[1] <= '7') {
                    value = value * 8 + (*++p - '0');
                    ++digits;
                }
                out += char(value);
            } else {
                out += c; // "\\" and any other escaped character stand for themselves
            }
        }
    }
}

// The server's hex form of a bytea ("\x" and two digits a byte) as bytes.
bool decodeHex(const std::string& text, std::string& out)
{
    // The bare prefix passes and yields no bytes, which is an empty bytea; an odd length would
    // leave half a byte.
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += char(high * 16 + low);
    }
    return true;
}

bool bindField(sqlite3_stmt* statement, int index, Kind kind, const char* begin, const char* end,
               std::string& scratch)
{
    // Compared before any unescaping, which would turn the Null mark into a plain N. A real text
    // of backslash and N arrives with its backslash doubled, three characters long, and so is not
    // mistaken for Null.
    if (end - begin == 2 && begin[0] == '\\' && begin[1] == 'N')
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (kind) {
    case Kind::Integer: {
        std::int64_t value = 0;
        const auto read = std::from_chars(begin, end, value);
        // The whole field has to be consumed: "12a" stops at the a and is refused, as are an empty
        // field and a number beyond 64 bits.
        return read.ec == std::errc() && read.ptr == end && sqlite3_bind_int64(statement, index, value) == SQLITE_OK;
    }
    case Kind::Real: {
        double value = 0;
        const auto read = std::from_chars(begin, end, value);
        return read.ec == std::errc() && read.ptr == end && sqlite3_bind_double(statement, index, value) == SQLITE_OK;
    }
    case Kind::Boolean:
        return end - begin == 1 && (*begin == 't' || *begin == 'f')
               && sqlite3_bind_int(statement, index, *begin == 't' ? 1 : 0) == SQLITE_OK;
    case Kind::Blob: {
        // Two layers come off: COPY doubles the backslash, so \\x4142 becomes \x4142 here, and
        // decodeHex then makes the bytes "AB" in scratch, which outlives this call.
        std::string text;
        unescape(begin, end, text);
        return decodeHex(text, scratch)
               && sqlite3_bind_blob64(statement, index, scratch.data(), scratch.size(), SQLITE_STATIC) == SQLITE_OK;
    }
    case Kind::Text:
        // Most texts hold no escape: bound where they lie.
        if (std::find(begin, end, '\\') == end)
            return sqlite3_bind_text64(statement, index, begin, sqlite3_uint64(end - begin), SQLITE_STATIC, SQLITE_UTF8)
                   == SQLITE_OK;
        unescape(begin, end, scratch);
        return sqlite3_bind_text64(statement, index, scratch.data(), scratch.size(), SQLITE_STATIC, SQLITE_UTF8)
               == SQLITE_OK;
    }
    return false;
}

} // namespace

Kind kindOf(const QString& engineType)
{
    if (engineType == QLatin1String("bigint") || engineType == QLatin1String("integer")
        || engineType == QLatin1String("smallint"))
        return Kind::Integer;
    if (engineType == QLatin1String("double precision") || engineType == QLatin1String("real"))
        return Kind::Real;
    if (engineType == QLatin1String("boolean"))
        return Kind::Boolean;
    if (engineType == QLatin1String("bytea"))
        return Kind::Blob;
    return Kind::Text;
}

bool bindRow(sqlite3_stmt* statement, const char* row, int length, const std::vector<Kind>& kinds,
             std::vector<std::string>& scratch)
{
    if (length < 1 || row[length - 1] != '\n')
        return false;
    // Sized before the first bind, because growing the vector later could move strings whose
    // characters SQLite already points at.
    scratch.resize(kinds.size());
    const char* end = row + length - 1;
    const char* field = row;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // A tab inside a value is always escaped: the next raw tab ends the field.
        const char* fieldEnd = std::find(field, end, '\t');
        // Only the last field may run to the row's end. With three kinds, a row of two fields
        // fails at its second, and a row of four fails at its third, which ends at a tab.
        if ((fieldEnd == end) != (i + 1 == kinds.size()))
            return false;
        if (!bindField(statement, int(i) + 1, kinds[i], field, fieldEnd, scratch[i]))
            return false;
        // After the last field this points just past the newline, and the loop ends before it is
        // read.
        field = fieldEnd + 1;
    }
    return true;
}

} // namespace CopyText
