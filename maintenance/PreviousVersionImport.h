#pragma once

#include "db/Cliente.h"
#include "maintenance/PreviousDatabase.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

// The import of the previous version's database (5.0) into a database of this program: a source
// over MaxSourceBytes is refused unread; the thirteen tables of ImportTables emptied and filled
// from the source in one transaction on the target, each row checked before it is written
// (ImportedRows: one bad value refuses the whole import), the teacher's own courses
// re-indexed, the uncopied per-student rows remapped, and the settings row given the teacher
// password of the database in use and fixed values.
// Plain work with no widget: the screen runs it on a worker thread.
struct PreviousVersionImport
{
    QString source;
    QString target;
    // CONFIG Clave of the database in use (a hash), written into the target's settings.
    QVariant teacherPassword;
    int busyTimeoutMs = Cliente::BusyTimeoutMs;
    // Threads that hash the students' passwords (0: every core).
    int hashThreads = 0;

    // Runs the import on connections of its own (call it from the thread that is to own them).
    // `step` is told 0 while the passwords are hashed, then 1 to 13 as each table starts.
    // Throws ImportFailure; the target is then as it was.
    void Run(const std::function<void(int)>& step = {}) const;

    static constexpr int Steps = 13;
    // The largest source read (an Access database cannot be larger).
    static constexpr qint64 MaxSourceBytes = PreviousDatabase::MaxFileBytes;
};

// Why an import did not happen, in words for the teacher, in the program's language.
class ImportFailure : public std::runtime_error
{
public:
    explicit ImportFailure(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString Description() const { return message_; }

private:
    QString message_;
};
