#pragma once

#include <QString>

// The folder rules of the program's data: where the database path, the backups, the updates
// and the dictation audio sit relative to one another. Start-up derives the folders from the
// database path with them, and the settings rules use them for the first-run audio folder.
namespace FolderRules {

// The folder of a database path: the text before its last separator ("\" counts as one).
QString FolderOf(const QString& path);
// The folder the updates and the dictation audio hang from: the backup folder without
// "/CURSOS/COPIASEG" (any case; a backslash counts as a separator).
QString ProgramFolder(const QString& backupFolder);
// The update folder of a backup folder: the program folder plus "/Actualiza".
QString UpdateFolder(const QString& backupFolder);

// The default data folder of this user (first start lays the school installation out in it):
// $XDG_DATA_HOME/pulsoria; its databases sit in its "CURSOS" folder.
QString DefaultDataFolder();
QString DefaultDatabaseFolder();

} // namespace FolderRules
