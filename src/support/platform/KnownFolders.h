#pragma once

#include "support/Scoped.h"

#include <QString>

// The folders the program keeps its settings and files in, and the path of
// its own executable. Every folder path ends with a separator; an empty text
// means the system cannot say.
enum class TSpecialFolder {
    RoamingAppData, // the user's settings: $XDG_CONFIG_HOME, else ~/.config
    CommonAppData,  // data shared by all users: first of $XDG_DATA_DIRS, else /usr/local/share
    Documents,      // the user's documents folder (xdg user dirs)
    Downloads,      // the user's downloads folder when it exists, else Documents
    Temp,           // $TMPDIR, else /tmp
    UserProfile,    // the home folder
    Cache,          // the user's private cache: $XDG_CACHE_HOME, else ~/.cache
};

QString SpecialFolder(TSpecialFolder id);
QString RoamingAppDataFolder();
QString CommonAppDataFolder();
QString DocumentsFolder();
QString DownloadsFolder();
QString TempFolder();
QString UserProfileFolder();

// The running program's executable, and its folder (with separator).
QString ExecutablePath();
QString ExecutableFolder();

// base + name + separator, created with all missing parents; an empty base
// means the documents folder. The caption is kept for callers that pass one
// and is not used.
QString MakeDataFolder(const QString &name, const QString &caption = QString(),
                       const QString &base = QString());

// Appends the separator unless the text is empty or already ends with one.
QString WithTrailingSeparator(const QString &folder);

// Test seams: a non-empty path replaces what the system says, an empty one
// restores it.
void SetSpecialFolderOverride(TSpecialFolder id, const QString &path);
void SetExecutablePathOverride(const QString &path);
// The paths in place of the system's; empty when there is none.
QString SpecialFolderOverride(TSpecialFolder id);
QString ExecutablePathOverride();

class TScopedSpecialFolder : public TScoped<QString>
{
public:
    TScopedSpecialFolder(TSpecialFolder id, const QString &path)
        : TScoped([id] { return SpecialFolderOverride(id); },
                  [id](const QString &p) { SetSpecialFolderOverride(id, p); }, path)
    {
    }
};

class TScopedExecutablePath : public TScoped<QString>
{
public:
    explicit TScopedExecutablePath(const QString &path)
        : TScoped(ExecutablePathOverride, SetExecutablePathOverride, path)
    {
    }
};
