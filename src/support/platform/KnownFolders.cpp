/*
 * Answers where the program's folders and its own executable are, letting an override win over
 * what the system says. SpecialFolder looks in the override table first and only then works the
 * path out from environment variables and Qt. The named folder functions all go through it, and so
 * does MakeDataFolder when it gets no base. The overrides are plain static data without a lock, so
 * setting one must not overlap with a look-up in another thread.
 */
#include "support/platform/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

// Keyed by the enum's integer value; a static inside the function is ready even for a caller that
// runs during static initialisation.
QHash<int, QString> &Overrides()
{
    static QHash<int, QString> overrides;
    return overrides;
}

QString &ExecutableOverride()
{
    static QString path;
    return path;
}

// XDG variables only count when they hold an absolute path.
QString AbsoluteEnv(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

QString Home()
{
    // QDir::homePath falls back to the root folder; an unknown home is
    // better reported as unknown than as "/".
    const QString home = AbsoluteEnv("HOME");
    return home.isEmpty() ? QString() : WithTrailingSeparator(QDir::cleanPath(home));
}

// Home() already ends with a separator, so the fixed parts are joined on directly: HOME=/home/u
// gives /home/u/.config/.
QString SystemFolder(TSpecialFolder id)
{
    switch (id) {
    case TSpecialFolder::RoamingAppData: {
        const QString config = AbsoluteEnv("XDG_CONFIG_HOME");
        if (!config.isEmpty())
            return WithTrailingSeparator(QDir::cleanPath(config));
        const QString home = Home();
        return home.isEmpty() ? QString() : home + QStringLiteral(".config/");
    }
    case TSpecialFolder::CommonAppData: {
        // Empty and relative entries are passed over: "share::/opt/share:/usr/share" gives
        // /opt/share/.
        const QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString &d : dirs) {
            if (QDir::isAbsolutePath(d))
                return WithTrailingSeparator(QDir::cleanPath(d));
        }
        return QStringLiteral("/usr/local/share/");
    }
    case TSpecialFolder::Documents: {
        // Qt would build the path on its root fallback when the home is unknown, so this is
        // checked before asking it.
        if (Home().isEmpty())
            return QString();
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return docs.isEmpty() ? QString() : WithTrailingSeparator(QDir::cleanPath(docs));
    }
    case TSpecialFolder::Downloads: {
        if (!Home().isEmpty()) {
            const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
            if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
                return WithTrailingSeparator(QDir::cleanPath(downloads));
        }
        // Goes back through SpecialFolder, so an override of Documents also serves a missing
        // downloads folder.
        return DocumentsFolder();
    }
    case TSpecialFolder::Temp:
        return WithTrailingSeparator(QDir::cleanPath(QDir::tempPath()));
    case TSpecialFolder::UserProfile:
        return Home();
    case TSpecialFolder::Cache: {
        const QString cache = AbsoluteEnv("XDG_CACHE_HOME");
        if (!cache.isEmpty())
            return WithTrailingSeparator(QDir::cleanPath(cache));
        const QString home = Home();
        return home.isEmpty() ? QString() : home + QStringLiteral(".cache/");
    }
    }
    return QString();
}

} // namespace

QString WithTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString SpecialFolder(TSpecialFolder id)
{
    // Overrides are stored as they were given and get their separator here, on the way out.
    const auto it = Overrides().constFind(int(id));
    if (it != Overrides().constEnd())
        return WithTrailingSeparator(*it);
    return SystemFolder(id);
}

QString RoamingAppDataFolder() { return SpecialFolder(TSpecialFolder::RoamingAppData); }
QString CommonAppDataFolder() { return SpecialFolder(TSpecialFolder::CommonAppData); }
QString DocumentsFolder() { return SpecialFolder(TSpecialFolder::Documents); }
QString DownloadsFolder() { return SpecialFolder(TSpecialFolder::Downloads); }
QString TempFolder() { return SpecialFolder(TSpecialFolder::Temp); }
QString UserProfileFolder() { return SpecialFolder(TSpecialFolder::UserProfile); }

QString ExecutablePath()
{
    if (!ExecutableOverride().isEmpty())
        return ExecutableOverride();
    // applicationFilePath needs the application object; before that exists, the kernel's link to
    // the running binary answers.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString ExecutableFolder()
{
    const QString exe = ExecutablePath();
    // absolutePath drops the file name: /opt/app/bin/tool gives /opt/app/bin/.
    return exe.isEmpty() ? QString() : WithTrailingSeparator(QFileInfo(exe).absolutePath());
}

QString MakeDataFolder(const QString &name, const QString &caption, const QString &base)
{
    Q_UNUSED(caption);
    const QString root = base.isEmpty() ? DocumentsFolder() : WithTrailingSeparator(base);
    if (root.isEmpty())
        return QString();
    // Base "/data" and name "Sets" give /data/Sets/; an empty name gives the root itself.
    const QString folder = WithTrailingSeparator(root + name);
    // A folder that cannot be made shows up later as files that cannot be
    // written; callers treat those as optional.
    QDir().mkpath(folder);
    return folder;
}

void SetSpecialFolderOverride(TSpecialFolder id, const QString &path)
{
    // The entry is removed, not stored empty: SpecialFolder goes by its presence and would return
    // the empty path instead of asking the system.
    if (path.isEmpty())
        Overrides().remove(int(id));
    else
        Overrides().insert(int(id), path);
}

QString SpecialFolderOverride(TSpecialFolder id)
{
    // Without an entry this is an empty text, which the setter takes as "remove", so a saved value
    // can be handed straight back to restore the earlier state.
    return Overrides().value(int(id));
}

QString ExecutablePathOverride()
{
    return ExecutableOverride();
}

void SetExecutablePathOverride(const QString &path)
{
    ExecutableOverride() = path;
}
