/*
 * Finds shipped data by trying a short list of folders in order. The list is built anew on each
 * call unless an override is set.
 */
#include "support/platform/AppPaths.h"

#include "support/platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

QStringList &Override()
{
    static QStringList folders;
    return folders;
}

void AddIfFolder(QStringList &list, const QString &path)
{
    if (path.isEmpty())
        return;
    // Cleaning resolves ".." in the text, so "/opt/bin/../share/fenwray" becomes
    // "/opt/share/fenwray/" and a folder spelled two ways is listed once.
    const QString folder = WithTrailingSeparator(QDir::cleanPath(path));
    if (QFileInfo(folder).isDir() && !list.contains(folder))
        list << folder;
}

} // namespace

QStringList AppDataFolders()
{
    // Override entries are returned unchecked; each must end with a separator, since
    // FindAppDataFile appends the relative name directly.
    if (!Override().isEmpty())
        return Override();
    QStringList folders;
    const QString exeFolder = ExecutableFolder();
    if (!exeFolder.isEmpty())
        AddIfFolder(folders, exeFolder + QStringLiteral("../share/fenwray"));
#ifdef FENWRAY_SOURCE_DATA_DIR
    AddIfFolder(folders, QStringLiteral(FENWRAY_SOURCE_DATA_DIR));
#endif
    return folders;
}

QString FindAppDataFile(const QString &relative)
{
    for (const QString &folder : AppDataFolders()) {
        const QString candidate = folder + relative;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void SetAppDataFoldersOverride(const QStringList &folders)
{
    Override() = folders;
}
