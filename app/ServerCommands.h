#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class CIdioma;

// The command-line jobs of client/server mode, run without a window on the server named by the
// settings key SERVIDOR:
//   pulsoria --server-setup [--replace]         the schema of every language, filled with the
//                                               shipped courses (as the build fills the files)
//   pulsoria --server-import FILE [--replace]   a school's database file of this version copied
//                                               into its language's schema
// Both work in one transaction, print what they did (tables and rows) to `out` and fail with a
// clear message on `err` in the user's language, leaving the server as it was; a server that
// already holds data is refused unless --replace is given. Lines end in newlines.
// Returns the exit code, or nothing when no argument (the program's name left out) starts with
// --server-; another --server- option or a wrong combination gets the usage on `err` and 2.
std::optional<int> RunServerCommand(const QStringList& arguments, const QString& shippedFolder,
                                    QTextStream& out, QTextStream& err);

// The name of the language's database file ("Pulsoria.MDB", "CATALA.MDB", "ENGLISH.MDB").
QString LanguageDatabaseName(CIdioma& idioma);
