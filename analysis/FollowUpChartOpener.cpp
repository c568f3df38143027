/*
 * Keeps two installed functions for the whole program; a request is forwarded only when both are
 * set and the first accepts the screen name, and is otherwise dropped.
 */
#include "analysis/FollowUpChartOpener.h"

namespace {

FollowUpChartOpener::Exists& installedExists()
{
    // Built on first use, so install works even during static initialisation.
    static FollowUpChartOpener::Exists exists;
    return exists;
}

FollowUpChartOpener::Opener& installedOpener()
{
    static FollowUpChartOpener::Opener opener;
    return opener;
}

} // namespace

namespace FollowUpChartOpener {

void install(Exists exists, Opener opener)
{
    installedExists() = std::move(exists);
    installedOpener() = std::move(opener);
}

bool exists(const QString& screen)
{
    return installedExists() && installedOpener() && installedExists()(screen);
}

void open(const FollowUpChartRequest& request)
{
    if (exists(request.screen))
        installedOpener()(request);
}

} // namespace FollowUpChartOpener
