#pragma once

#include <QLocale>
#include <QString>

// The order in which people read lists of names (students, classes, courses, lessons): the
// database's language's own alphabet ("Ana, Ángela, Nuria, Ñandú" in Spanish), where SQLite's
// NOCASE folds ASCII only. The collation lives in the program and is registered on each
// connection; it never appears in the schema, so other tools still open the file.
namespace NameCollation {

// The collation's name in SQL texts. An engine of another dialect maps this one name to a
// collation of its own.
QString name();

// The collation of a language on a PostgreSQL server: ICU's own for that language, which the
// server has from its installation ("es-x-icu"), quoted for SQL text.
QString serverCollation(const QLocale& locale);

// A column ordered by the collation, for an ORDER BY: "NOMBRE COLLATE <name>".
QString orderBy(const QString& column);

// The language the names of a database are sorted in when none is given: the program's
// first language.
QLocale defaultLocale();

} // namespace NameCollation
