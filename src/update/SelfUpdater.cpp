#include "update/SelfUpdater.h"

// Self-update is not built yet: both steps report failure, so a "setup"
// command line starts the program normally.
bool TSelfUpdater::CopyMe(const QString &, const QString &)
{
    return false;
}

bool TSelfUpdater::StartMe(const QString &)
{
    return false;
}
