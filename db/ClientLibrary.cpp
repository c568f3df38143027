/*
 * Loads libpq at the first call of get() and settles the outcome once, so later calls return the
 * same table or the same nullptr and a failed load is not tried again.
 */
#include "db/ClientLibrary.h"

#include <QLibrary>

#include <cstdio>

const ClientLibrary* ClientLibrary::get()
{
    static const ClientLibrary* const loaded = []() -> const ClientLibrary* {
        // Loaded for good: the functions are kept.
        static QLibrary library(QStringLiteral("pq"), 5);
        static ClientLibrary calls{};
        // resolve loads the library when needed and returns null for a missing library or name, so
        // one test below covers both.
        const auto resolve = [](const char* name) { return library.resolve(name); };
        calls.conninfoParse = reinterpret_cast<decltype(calls.conninfoParse)>(resolve("PQconninfoParse"));
        calls.conninfoFree = reinterpret_cast<decltype(calls.conninfoFree)>(resolve("PQconninfoFree"));
        calls.freemem = reinterpret_cast<decltype(calls.freemem)>(resolve("PQfreemem"));
        calls.ping = reinterpret_cast<decltype(calls.ping)>(resolve("PQping"));
        if (!calls.conninfoParse || !calls.conninfoFree || !calls.freemem || !calls.ping) {
            std::fprintf(stderr, "Pulsoria: libpq not loaded: %s\n", qPrintable(library.errorString()));
            return nullptr;
        }
        return &calls;
    }();
    return loaded;
}
