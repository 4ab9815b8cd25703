/*
 * Looks for the institution directory on disk. The settings, filled once from the store and the
 * environment, give a hand-chosen file and a list of base folders. FindFiDir takes the chosen file
 * if it is there, else narrows each base folder by the patterns and searches the matching trees
 * depth first, stopping at the first hit.
 */
#include "fidir/MyFileSearcher.h"

#include "support/Storage.h"
#include "support/platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

const QString kFiDirName = QStringLiteral("fidir.txt");

// Entries of a folder in name order, links left out.
QFileInfoList EntriesOf(const QString &folder, QDir::Filters kinds)
{
    // Hidden entries count too. "." and ".." must stay out, and so must links, or the recursive
    // search could climb or circle without end. A folder that does not exist gives an empty list,
    // so callers need not check first.
    return QDir(folder).entryInfoList(kinds | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                                      QDir::Name | QDir::IgnoreCase);
}

// The sub-folders of folder whose names match one pattern part ("Intuit",
// "Quicken*") without regard to case.
QStringList MatchingFolders(const QString &folder, const QString &part)
{
    // The converted wildcard is anchored at both ends, so the whole name has to match: "Intuit"
    // takes "INTUIT" but not "Intuit Old".
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(part),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QFileInfo &info : EntriesOf(folder, QDir::Dirs)) {
        if (pattern.match(info.fileName()).hasMatch())
            found << info.filePath();
    }
    return found;
}

// Each Wine prefix kept in one folder (bottles, PlayOnLinux prefixes).
QStringList PrefixesIn(const QString &folder)
{
    QStringList prefixes;
    for (const QFileInfo &info : EntriesOf(folder, QDir::Dirs))
        prefixes << info.filePath();
    return prefixes;
}

// Empty until Settings fills it and again after ResetSettings, which makes the next use read the
// environment afresh. A reference got from Settings must not be kept across a reset.
std::optional<TMyFileSearcher::TSettings> &StoredSettings()
{
    static std::optional<TMyFileSearcher::TSettings> settings;
    return settings;
}

} // namespace

const QString TMyFileSearcher::ChosenFileKey = QStringLiteral("fidirfile");

TMyFileSearcher::TSettings &TMyFileSearcher::Settings()
{
    std::optional<TSettings> &settings = StoredSettings();
    if (!settings)
        settings = SettingsFromEnvironment();
    return *settings;
}

void TMyFileSearcher::ResetSettings()
{
    StoredSettings().reset();
}

TMyFileSearcher::TSettings TMyFileSearcher::SettingsFromEnvironment()
{
    TSettings settings;
    settings.ChosenFile = AppStorage().ReadString(ChosenFileKey);

    QStringList prefixes;
    const QString winePrefix = qEnvironmentVariable("WINEPREFIX");
    if (!winePrefix.isEmpty())
        prefixes << winePrefix;
    // The dot names below are appended directly, so home has to end with a separator.
    const QString home = UserProfileFolder();
    if (!home.isEmpty()) {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (dataHome.isEmpty())
            dataHome = home + QStringLiteral(".local/share");
        prefixes << home + QStringLiteral(".wine");
        prefixes << PrefixesIn(home + QStringLiteral(".cxoffice"));
        prefixes << PrefixesIn(WithTrailingSeparator(dataHome) + QStringLiteral("bottles/bottles"));
        prefixes << PrefixesIn(home + QStringLiteral(".var/app/com.usebottles.bottles/data/bottles/bottles"));
        prefixes << PrefixesIn(home + QStringLiteral(".PlayOnLinux/wineprefix"));
    }
    // Cleaning the path and adding one separator gives equal folders equal spelling, which
    // removeDuplicates needs: "/home/u/.wine" and "/home/u/.wine/" both become
    // "/home/u/.wine/drive_c/ProgramData/".
    for (const QString &prefix : std::as_const(prefixes))
        settings.BaseFolders << WithTrailingSeparator(QDir::cleanPath(prefix)) + QStringLiteral("drive_c/ProgramData/");
    const QString common = CommonAppDataFolder();
    if (!common.isEmpty())
        settings.BaseFolders << common;
    // $WINEPREFIX is often ~/.wine itself.
    settings.BaseFolders.removeDuplicates();
    return settings;
}

void TMyFileSearcher::RememberChosenFile(const QString &fileName)
{
    // Settings is filled from the store on first use, so both places are written: the first serves
    // later searches in this run, the second the next run.
    Settings().ChosenFile = fileName;
    AppStorage().WriteString(ChosenFileKey, fileName);
}

QString TMyFileSearcher::FindFiDir(const TSettings &settings)
{
    // A chosen file that is gone, or is now a folder, falls through to the search. A link to a
    // file is accepted here, though the search itself skips links.
    if (!settings.ChosenFile.isEmpty() && QFileInfo(settings.ChosenFile).isFile())
        return settings.ChosenFile;
    static const QStringList patterns = {QStringLiteral("Intuit/Quicken*"), QStringLiteral("Intuit/QuickBook*")};
    // Both patterns are tried in one base before the next, so a QuickBooks file in the first base
    // wins over a Quicken file in the second.
    for (const QString &base : settings.BaseFolders) {
        TMyFileSearcher searcher;
        const QString found = searcher.SearchForFile(base, patterns, kFiDirName);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString TMyFileSearcher::SearchForFile(const QString &base, const QStringList &DirectoriesToStart,
                                       const QString &aFileName)
{
    for (const QString &pattern : DirectoriesToStart) {
        QStringList folders = {base};
        // Narrows the folders one name at a time: "Intuit/Quicken*" goes from base to its Intuit
        // folders, then to the Quicken folders inside those. A part without a match leaves the
        // list empty and the pattern finds nothing.
        for (const QString &part : pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            QStringList next;
            for (const QString &folder : std::as_const(folders))
                next << MatchingFolders(folder, part);
            folders = next;
        }
        for (const QString &folder : std::as_const(folders)) {
            const QString found = SearchForFileInDirectory(folder, aFileName);
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

QString TMyFileSearcher::SearchForFileInDirectory(const QString &aDirectory, const QString &aFileName)
{
    // Noted before the folder is read, so after a hit LastEnteredDirectory is the folder that
    // holds the file.
    EnteredDirectory(aDirectory);
    for (const QFileInfo &info : EntriesOf(aDirectory, QDir::Files)) {
        if (info.fileName().compare(aFileName, Qt::CaseInsensitive) == 0)
            return info.filePath();
    }
    for (const QFileInfo &info : EntriesOf(aDirectory, QDir::Dirs)) {
        const QString found = SearchForFileInDirectory(info.filePath(), aFileName);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
