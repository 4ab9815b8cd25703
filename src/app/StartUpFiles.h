#pragma once

#include <QString>

class TStorage;

// The start-up steps that write files. The window and the quiet conversion
// both take them, so a machine used only from the command line records its
// first start and has the maker's folders like any other.

// Writes "installed" (the day of the first start) when the store has none;
// true when this start is the first.
bool RecordFirstStart(TStorage &store);

// Creates the maker's folders beside the shared settings file: the language
// files folder and the mapping profiles folder. Returns the profiles
// folder, with a trailing separator.
QString MakeMakerFolders();

// The folder of the conversion history, inside the program's data folder
// beside the shared settings file (made when missing); empty when there
// is no settings folder.
QString HistoryFolder();
