#pragma once

#include <QString>
#include <QStringList>

// Where the program's shipped data (user guide, icons, language files that
// come as files, man page) lives. An installed program finds it under its
// prefix: <prefix>/bin/fenwray reads <prefix>/share/fenwray/. A program run
// from the build tree falls back to the source tree's data/ folder, so
// developers see the same files without installing.
//
// Every folder ends with a separator; only folders that exist are listed,
// installed data first.
QStringList AppDataFolders();

// The first existing file `relative` (for example "guide/index.html") in
// AppDataFolders(), or an empty text.
QString FindAppDataFile(const QString &relative);

// Test seam: a non-empty list replaces the folders above, an empty one
// restores them.
void SetAppDataFoldersOverride(const QStringList &folders);
