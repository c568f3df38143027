#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

class QWidget;

// Whether a teacher password is already some student's: a student with the teacher's password
// would always log in with teacher rights. Each stored password is a slow hash by design, so
// the check is spread over the machine's cores and runs once, when the settings are accepted.
namespace TeacherPasswordCheck {

// True when `typed` (trimmed, not empty) is the password behind any of `hashes`. `threads` 0
// uses every core. `checked`, when given, counts the hashes checked so far (read from another
// thread for a progress display); `cancel`, when set, stops the work early (the answer is
// then false).
bool AnyMatches(const QString& typed, const QStringList& hashes, int threads = 0,
                std::atomic<int>* checked = nullptr, const std::atomic<bool>* cancel = nullptr);

// The students' stored passwords (ALUMNOS CLAVE) of the open database.
QStringList StudentHashes();

enum Outcome { Free, Taken, Cancelled };

// AnyMatches over the students' passwords with a progress dialog over `parent`; the event loop
// keeps running meanwhile, and the dialog's Cancel gives Cancelled.
Outcome CheckWithProgress(const QString& typed, QWidget* parent);

} // namespace TeacherPasswordCheck
