/*
 * Reads lWin2000 afresh on each call, so nothing is cached.
 */
#include "exercise/NextCharacterMark.h"

#include "core/ProgramState.h"

bool nextCharacterMarked()
{
    return lWin2000;
}
