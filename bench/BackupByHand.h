#pragma once

// The yardstick of the backup benchmarks: what an administrator runs by hand for the backup the
// program makes of a database file, the same work done by the engine's and zip's own tools.
// The engine's shell compacts the database into a copy (VACUUM INTO, as the program's
// compaction does), then zip packs the copy at the program's deflate level.
#include "core/ZIP.h"

#include <QString>
#include <QStringList>

namespace backupbyhand {

// sqlite3's arguments that compact `database` into the new file `copy`.
inline QStringList compactArguments(const QString& database, const QString& copy)
{
    return {database, QStringLiteral("VACUUM INTO '%1'").arg(copy)};
}

// zip's arguments that pack `file` into `archive`.
inline QStringList zipArguments(const QString& archive, const QString& file)
{
    return {QStringLiteral("-q"), QStringLiteral("-%1").arg(ZIP::NivellCompressio), archive, file};
}

} // namespace backupbyhand
