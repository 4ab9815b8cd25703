#pragma once

#include <QFileInfo>
#include <QString>

#include <algorithm>

// A name that is there and is a file, not a folder.
inline bool IsExistingFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The folder part of a path as the user typed it, with its last slash;
// empty when there is none.
inline QString FolderPart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The name after the folder part.
inline QString NamePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}
