#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// A small directory: two header lines (the second holds "CHASE", so a
// search for it shows they are never rows), three shown institutions and
// an inactive one between them.
inline const QByteArray kFiDirFixture =
    "FIDIR\t2\n"
    "FIID\t\t\tNAME CHASE\t\t\t\tSTATUS\tSUPPORTS\n"
    "3101\t\t\tChase Bank\t\t\t\tACTIVE\t&WEB-CONNECT\n"
    "3102\t\t\tOld Chase Branch\t\t\t\tINACTIVE\t&WEB-CONNECT\n"
    "4410\t\t\tRiver Credit Union\t\t\t\tActive\n"
    "5520\t\t\tJPMorgan CHASE\t\t\t\tACTIVE\t&Web-Connect\n";

// Writes the fixture as fidir.txt into folder; its path, or empty when it
// cannot be written.
inline QString WriteFiDirFixture(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fidir.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(kFiDirFixture) != kFiDirFixture.size())
        return QString();
    return path;
}
