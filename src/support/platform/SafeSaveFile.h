#pragma once

#include <QFile>
#include <QString>

// A file written beside the one it replaces and renamed over it once every
// byte is on the disk, so a failed save leaves the old file as it was. The
// rules it keeps for the name it is given:
//
// - A symbolic link is written through (its target is replaced) only when
//   every link on the way and the target belong to the user and no link
//   lies in a folder that others may write to and that has the sticky bit
//   (as the system's temporary folder does): there another user may plant a
//   link to a file of the user's. A link to nothing is refused too: writing
//   would create a file where the link's owner chose.
// - A file with more than one hard link is refused: replacing it would cut
//   it off from its other names, and writing into it in place would lose
//   it on a failed save.
// - A file of another user is replaced with its owner, group and mode kept
//   when root writes it; anyone else is refused, since the new file would
//   be theirs.
// - Only regular files are replaced; a folder, FIFO or device is refused.
//
// Errors are the system's words ("No space left on device", "Permission
// denied", "Read-only file system"), with the folder or file they concern.
class TSafeSaveFile : public QFile
{
    Q_OBJECT
public:
    explicit TSafeSaveFile(const QString &name);
    // Removes the new file unless it was committed.
    ~TSafeSaveFile() override;

    // Checks the name and opens the new file for writing; false with
    // errorString() saying why.
    bool OpenForWriting();
    // Syncs the new file, gives it the old file's owner and mode and puts
    // it in the old file's place; false, with the old file untouched and
    // errorString() saying why, when any step fails.
    bool Commit();
    // Drops the new file.
    void Cancel();

    // The file that will be replaced: the name itself, or where its links lead.
    QString TargetPath() const { return FTarget; }

protected:
    // Writes everything or fails with the system's words: a write that
    // stops part way (the disk is full) is tried again for its error.
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool Refuse(const QString &why);
    bool CheckName();

    QString FName;
    QString FTarget;
    QString FTemporary;
    bool FReplacing = false;
    uint FOwner = 0;
    uint FGroup = 0;
    uint FMode = 0;
};
