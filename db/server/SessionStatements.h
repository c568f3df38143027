#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

// The statements a session of the server keeps prepared (ServerDriver's, one per session, so a
// session made again after a reconnect starts with none). A statement text with values is run
// unnamed the first time (parsed and planned for that one execution, as most of the program's
// one-off questions are); run again on the session, it is prepared there once under a name of
// its own and from then on only executed with its values, as the saves' statements are, run at
// every save. Each is known by its text and the types its values are sent with (the server fixes
// them when it prepares it).
//
// A guard bounds what a session keeps (the texts are the program's own): once MaxKept are kept,
// no more are named until the session lets them all go, which it does between two transactions
// (letGoAllSql).
class SessionStatements
{
public:
    static constexpr int MaxKept = 256;
    // What lets every statement of the session go.
    static constexpr const char* letGoAllSql = "DEALLOCATE ALL";

    // The name of the statement kept for `key`; empty when none is.
    QByteArray nameOf(const QByteArray& key) const { return kept_.value(key); }
    // Counts a run of `key` unnamed; true when it has been run before on the session (it is
    // then worth preparing).
    bool runBefore(const QByteArray& key);
    // Whether another may be kept.
    bool full() const { return kept_.size() >= MaxKept; }
    // A new name for `key` (never one the session has used), to keep once the server has
    // prepared it.
    QByteArray newName();
    void keep(const QByteArray& key, const QByteArray& name) { kept_.insert(key, name); }
    // The statement of `key` no longer used (the server let it go, or it must be made again).
    void forget(const QByteArray& key) { kept_.remove(key); }
    // Every statement let go on the server.
    void letAllGo() { kept_.clear(); runOnce_.clear(); }

private:
    QHash<QByteArray, QByteArray> kept_;
    QSet<QByteArray> runOnce_; // statements run once, unnamed
    quint64 named_ = 0;
};
