#pragma once

#include <QString>

class QSqlDatabase;

// Which language's database a file is: each language has its own database file in the data
// folder (the same tables, other courses), and a copy of one must never replace another. The
// build writes the mark, a one-row table holding the language's database file name; a
// database made before it gets its mark at open from its own file name.
namespace LanguageMark {

// The database files of the languages, Spanish first; their names are the marks.
inline constexpr const char* DatabaseNames[] = {"Pulsoria.MDB", "CATALA.MDB", "ENGLISH.MDB"};

// The mark a file name gives ("catala.mdb" gives "CATALA.MDB"); empty for any other name.
QString FromFileName(const QString& path);

// Whether two marks name the same language's database (file names, so case is ignored).
bool Same(const QString& a, const QString& b);

// The mark stored in a database, empty when it has none. Throws DatabaseError.
QString Read(const QSqlDatabase& db);

// Stores `mark` in a database that has none (the table made when missing), in one transaction.
// A database another workstation is writing is left unmarked for now: false, nothing changed.
bool WriteMissing(const QSqlDatabase& db, const QString& mark);

} // namespace LanguageMark
