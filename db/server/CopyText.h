#pragma once

#include <QString>

#include <string>
#include <vector>

struct sqlite3_stmt;

// One row of a PostgreSQL server's bulk copy in its text form (COPY … TO STDOUT: fields
// separated by tabs, \N for Null, backslash escapes, the row ending in a newline), bound to
// the parameters of an SQLite statement with the types the server's columns have, as Qt's
// drivers would have bound them one by one.
namespace CopyText {

enum class Kind {
    Integer, // bigint, integer, smallint
    Real,    // double precision, real
    Boolean, // boolean: 1 or 0
    Blob,    // bytea, in the server's hex output
    Text     // anything else, as its text
};

// The kind of a column of the server's type `engineType` (format_type's name).
Kind kindOf(const QString& engineType);

// Binds the fields of `row` (`length` bytes, the newline included) to the parameters 1, 2 … of
// `statement`, field i as kinds[i]. `scratch` keeps values that had to be unescaped or decoded
// until the statement has run; the row itself must live that long too. False when the row has
// another number of fields, or a field cannot be read as its kind.
bool bindRow(sqlite3_stmt* statement, const char* row, int length, const std::vector<Kind>& kinds,
             std::vector<std::string>& scratch);

} // namespace CopyText
