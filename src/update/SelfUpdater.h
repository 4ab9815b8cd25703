#pragma once

#include <QString>

// Installs a downloaded update over the installed program.
class TSelfUpdater
{
public:
    // Copies the running program over the installed one.
    static bool CopyMe(const QString &source, const QString &dest);
    // Starts the installed program.
    static bool StartMe(const QString &location);
};
