/*
 * Turns the lookups' combined result into load's answer, printing the library's error on failure.
 */
#include "db/LibraryCalls.h"

#include <cstdio>

bool LibraryCalls::complete() const
{
    if (!m_complete)
        std::fprintf(stderr, "Pulsoria: lib%s not loaded: %s\n", qPrintable(m_name), qPrintable(m_library.errorString()));
    return m_complete;
}
