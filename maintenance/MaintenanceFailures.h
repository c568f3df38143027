#pragma once

#include <QString>

class DatabaseError;

// What a maintenance task says when the database refuses it, in the user's language. The
// message catalogue has no number for these.
enum class MaintenanceTask {
    NewSchoolYear,           // the reset of the students' work, rolled back
    CompactionAfterReset,    // the reset is done, the compaction failed
    Compaction,              // the compaction alone
    AdministrativeTestPurge, // the purge, rolled back
};

// The text for a failure of `task` in `language` (0 Spanish, 1 Catalan, 2 English): another
// workstation inside gets its own text; any other failure has the database's cause after it
// (what happened and what to do, never the engine's text).
QString MaintenanceFailureText(MaintenanceTask task, const DatabaseError& error, int language);

// Shows that text (critical icon) in the current language under `title`; the engine's text goes
// to standard error.
void ReportMaintenanceFailure(MaintenanceTask task, const DatabaseError& error,
                              const QString& title);
