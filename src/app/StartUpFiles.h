#pragma once

#include <QString>

class TStorage;

// The start-up steps that write files. The window and the quiet conversion
// both record the first start; only the window makes the maker's folders,
// so a conversion from the command line leaves the settings folder as it was
// but for that record.

// Writes "installed" (the day of the first start) when the store has none;
// true when this start is the first.
bool RecordFirstStart(TStorage &store);

// Creates the maker's folders beside the shared settings file: the language
// files folder and the mapping profiles folder. Returns the profiles
// folder, with a trailing separator.
QString MakeMakerFolders();
// Where MakeMakerFolders puts the profiles folder, without making anything;
// empty when there is no settings folder.
QString MakerProfilesFolder();
// The same before the stores have their files (InitStorages): found from
// the settings folder, for the command line taken apart first thing.
QString ProfilesFolder();

// The folder of the conversion history, inside the program's data folder
// beside the shared settings file, without making anything; empty when
// there is no settings folder.
QString HistoryFolder();
