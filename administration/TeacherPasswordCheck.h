#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QWidget;

// Whether a teacher password is already some student's: a student with the teacher's password
// would always log in with teacher rights. Each stored password is a slow hash by design, so
// the check is spread over the machine's cores and starts as soon as the password is typed.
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

// A check started ahead, when the teacher leaves the password field, so that Aceptar waits
// only for what is left of it. A new password cancels the check of the one before.
class Check
{
public:
    Check();
    ~Check(); // a check still running is cancelled
    Check(const Check&) = delete;
    Check& operator=(const Check&) = delete;

    // Starts checking `typed` against the students' passwords of the open database, unless it
    // is already being checked (or blank).
    void start(const QString& typed);
    // The password being checked or checked last (empty: none).
    QString started() const;
    // The answer for `typed`: at once when its check has finished, else once it finishes (it
    // is started here when it was not), with a progress dialog over `parent` and its Cancel.
    Outcome finish(const QString& typed, QWidget* parent);

private:
    struct Run;
    void stop();
    std::unique_ptr<Run> run_;
};

// For tests: the verification of one hash used instead of the real one (nullptr: the real
// one again), so that a check can be held in progress for as long as a test needs. It runs on
// threads of this process, never in the worker processes.
using Verifier = bool (*)(const QString& typed, const QString& hash);
void setVerifier(Verifier verifier);

// A check started and finished at once: AnyMatches over the students' passwords with a
// progress dialog over `parent`; the event loop keeps running meanwhile, and the dialog's
// Cancel gives Cancelled.
Outcome CheckWithProgress(const QString& typed, QWidget* parent);

} // namespace TeacherPasswordCheck
