#pragma once

#include <QString>

// The program folder: where the installation keeps the shipped databases, the installed copy of
// the settings file and the sounds. It is found from the folder the program runs from, never
// from where it was built, so an installation works wherever its prefix lies:
//   1. the installed data folder, reached from the program's folder by the relative path between
//      the two install folders (bin/ -> share/pulsoria);
//   2. "data" beside the program: a program run from its build tree;
//   3. none (an empty text): start-up then asks where the database is.
// A folder counts when it holds the shipped Spanish database "Pulsoria.MDB".
namespace ProgramFolder {

QString From(const QString& programFolder);

// The installed data folder relative to the program's folder, as the build set it.
QString InstalledRelativePath();

// The running program's: From(QCoreApplication::applicationDirPath()).
QString Current();

} // namespace ProgramFolder
