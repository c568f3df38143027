#pragma once

#include <QLibrary>
#include <QString>

// A library's calls taken by name when first needed instead of linked, so that a program that
// never needs them never loads the library and what it brings. The library stays loaded for
// good once its calls are taken.
class LibraryCalls
{
public:
    // The table `Calls` of the library `name` (as QLibrary names it: "pq" for libpq.so.5) of the
    // major version given, filled by `take(calls, resolve)`, which calls
    // `resolve(calls.member, "symbol")` for each member; nullptr when the library is missing or
    // lacks one of them (why goes to standard error). The first call for a `Calls` fills its
    // table, once even when threads race; every later one returns that answer and runs nothing.
    template <typename Calls>
    static const Calls* load(const QString& name, int version, void (*take)(Calls&, LibraryCalls&))
    {
        static const Calls* const loaded = [&]() -> const Calls* {
            static QLibrary library(name, version);
            static Calls calls{};
            LibraryCalls resolve(library, name);
            take(calls, resolve);
            return resolve.complete() ? &calls : nullptr;
        }();
        return loaded;
    }

    template <typename Call>
    void operator()(Call& call, const char* symbol)
    {
        call = reinterpret_cast<Call>(m_library.resolve(symbol));
        m_complete = m_complete && call;
    }

private:
    LibraryCalls(QLibrary& library, const QString& name) : m_library(library), m_name(name) {}
    // Whether every call was found; says on standard error why not.
    bool complete() const;

    QLibrary& m_library;
    QString m_name;
    bool m_complete = true;
};
