#pragma once

#include <QString>
#include <QStringList>

// Finds the institution directory ("fidir.txt") that an installed Quicken
// or QuickBooks keeps below its machine-wide data folder. Here those
// programs run under Wine, so that folder is "drive_c/ProgramData" of a
// Wine prefix; each base folder is searched in its "Intuit/Quicken*"
// folders, then its "Intuit/QuickBook*" ones.
//
// A search visits sub-folders depth first in name order, compares names
// without regard to case (the programs write "FIDIR.TXT" as readily as
// "fidir.txt") and never follows a symbolic link: a Wine prefix links its
// drive letters to "/" and to the home folder.
class TMyFileSearcher
{
public:
    struct TSettings
    {
        // The file the user chose by hand; tried first while it exists.
        QString ChosenFile;
        // Folders that play the part of the machine-wide data folder, in
        // the order they are searched.
        QStringList BaseFolders;
    };

    // The settings store key of the chosen file.
    static const QString ChosenFileKey;

    // The settings in effect, filled from the environment on first use;
    // tests assign their own and reset afterwards.
    static TSettings &Settings();
    static void ResetSettings();
    // The chosen file from the settings store, and the base folders:
    // $WINEPREFIX, ~/.wine, the bottles of CrossOver and Bottles and the
    // prefixes of PlayOnLinux (each at drive_c/ProgramData), then the
    // machine-wide data folder.
    static TSettings SettingsFromEnvironment();

    // Remembers a file the user chose, in the settings in effect and in
    // the settings store.
    static void RememberChosenFile(const QString &fileName);

    // The directory file by the settings, or empty. Every call searches
    // afresh.
    static QString FindFiDir(const TSettings &settings);
    static QString FindFiDir() { return FindFiDir(Settings()); }

    // Searches the folders below base that match each relative pattern
    // ("Intuit/Quicken*": names without regard to case, "*" at the end of
    // a name), pattern by pattern; the first file found wins.
    QString SearchForFile(const QString &base, const QStringList &DirectoriesToStart, const QString &aFileName);
    // Depth-first search of one folder tree: the folder's own file first,
    // then its sub-folders in name order.
    QString SearchForFileInDirectory(const QString &aDirectory, const QString &aFileName);

    // The folder the search entered last.
    QString LastEnteredDirectory() const { return FLastEnteredDirectory; }

private:
    void EnteredDirectory(const QString &FileName) { FLastEnteredDirectory = FileName; }

    QString FLastEnteredDirectory;
};
