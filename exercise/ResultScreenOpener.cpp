/*
 * Holds one program-wide pointer to the installed opener; since it is not owned, its installer
 * must pass nullptr before destroying the object.
 */
#include "exercise/ResultScreenOpener.h"

namespace {
ResultScreenOpener* installedOpener = nullptr;
}

ResultScreenOpener::~ResultScreenOpener() = default;

ResultScreenOpener* ResultScreenOpener::current()
{
    return installedOpener;
}

void ResultScreenOpener::install(ResultScreenOpener* opener)
{
    installedOpener = opener;
}

bool ResultScreenOpener::available(ResultScreen screen)
{
    return installedOpener && installedOpener->exists(screen);
}
