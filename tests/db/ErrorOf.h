#pragma once

#include "db/DatabaseError.h"

#include <functional>

// The number of the DatabaseError `action` throws; 0 when it throws none.
inline int errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.Number();
    }
    return 0;
}
