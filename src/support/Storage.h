#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class TIniDocument;

// A settings store over one INI file. All values live in the section "main";
// a string list under key K keeps its count in main/K and its items under
// "0", "1", ... in the section "main_" + K. Keys and sections compare without
// regard to case, as INI files on Windows do.
//
// Every write goes to disk at once (atomically, through a temporary file).
// A file that cannot be read gives the defaults; one that cannot be written
// loses the change without a message. Without a file (before AssignFile)
// reads give the default and writes do nothing.
class TStorage
{
public:
    TStorage();
    explicit TStorage(const QString &fileName);
    ~TStorage();
    TStorage(const TStorage &) = delete;
    TStorage &operator=(const TStorage &) = delete;

    // Writes out the current file, then reads the named one (which need not exist).
    void AssignFile(const QString &fileName);
    // Writes out the current file, then reads settings text instead of a
    // file: reads answer from it, writes stay in memory (until AssignFile).
    void LoadFromBytes(const QByteArray &bytes);
    QString FileName() const { return FIniFileName; }
    // The folder of the file, with a trailing separator.
    QString StorageFolder() const;

    QString ReadString(const QString &key, const QString &defaultValue = QString());
    void WriteString(const QString &key, const QString &value);
    int ReadInteger(const QString &key, int defaultValue = 0);
    void WriteInteger(const QString &key, int value);
    // Stored as "1"/"0"; any integer other than 0 reads as true.
    bool ReadBoolean(const QString &key, bool defaultValue = false);
    void WriteBoolean(const QString &key, bool value);
    // Day numbers since 30 December 1899 (the model's TDate); stored as the
    // date only, in the user's short date format.
    double ReadDate(const QString &key, double defaultValue = 0.0);
    void WriteDate(const QString &key, double value);
    // Stored with the user's decimal separator.
    double ReadFloat(const QString &key, double defaultValue = 0.0);
    void WriteFloat(const QString &key, double value);

    // Empties list and appends the stored items (a missing item reads as empty).
    void ReadStringList(const QString &key, QStringList &list);
    QStringList ReadStringList(const QString &key);
    // An empty list removes the count key and the list's section.
    void WriteStringList(const QString &key, const QStringList &list);

    void DeleteValue(const QString &key);
    bool ValueStored(const QString &key);

    // A section of its own ("accounts"): every key with its value, in the
    // order of the file; and one key of it written, the others kept as
    // they are.
    QList<QPair<QString, QString>> ReadSection(const QString &section);
    void WriteSectionString(const QString &section, const QString &key, const QString &value);

    // Writes changes that have not reached the disk yet (after a failed write).
    void Flush();
    // Writes out, then reads the file again.
    void Reload();

    // While at least one batch is open, writes collect in memory and go to
    // disk once when the last batch closes (the main window's close handler
    // writes some forty keys in a row).
    void BeginBatch();
    void EndBatch();

private:
    struct TFileStamp
    {
        bool Exists = false;
        qint64 Size = 0;
        qint64 Modified = 0; // ms since the epoch
        bool operator==(const TFileStamp &o) const = default;
    };

public:
    // The store's file and contents at one moment (tests start every test
    // function from the store they found).
    struct TSnapshot
    {
        QString FileName;
        std::shared_ptr<const TIniDocument> Ini;
        TFileStamp Stamp;
        bool Dirty = false;
        bool InMemory = false;
        int BatchDepth = 0;
    };
    TSnapshot Snapshot() const;
    // Puts back the file name and contents of the snapshot and drops every
    // change made since; a file written since gets the snapshot's contents.
    void Restore(const TSnapshot &snapshot);

private:

    void Load();
    // Reads the file again when someone else changed it since we last read
    // or wrote it, so a write does not throw away their keys.
    void SyncWithDisk();
    void Changed();
    bool Save();
    TFileStamp StampOfFile() const;
    QString Raw(const QString &key);
    // A file, or text from LoadFromBytes, to read from.
    bool HasDocument() const { return FInMemory || !FIniFileName.isEmpty(); }

    QString FIniFileName;
    std::unique_ptr<TIniDocument> FIni;
    TFileStamp FStamp;
    bool FDirty = false;
    bool FInMemory = false;
    int FBatchDepth = 0;
};

// Opens a batch on a store for the life of a scope.
class TStorageBatch
{
public:
    explicit TStorageBatch(TStorage &storage) : FStorage(storage) { FStorage.BeginBatch(); }
    ~TStorageBatch() { FStorage.EndBatch(); }
    TStorageBatch(const TStorageBatch &) = delete;
    TStorageBatch &operator=(const TStorageBatch &) = delete;

private:
    TStorage &FStorage;
};

// The application's own store and the store shared by the maker's
// applications; created without a file on first use.
TStorage &AppStorage();
TStorage &CompanyStorage();

// Assigns both stores their files in the user's roaming settings folder:
// <folder>/<productCode>.ini when that older file exists, else
// <folder>/Brinmoor/<productCode>.ini; and <folder>/brinmoor.ini when it
// exists, else <folder>/Brinmoor/brinmoor.ini. Without a known settings
// folder the stores stay without files.
void InitStorages(const QString &productCode);
// The application file InitStorages would assign, found without creating
// any folder (--help names it).
QString AppIniFilePath(const QString &productCode);
// The same for the file the maker's programs share.
QString CompanyIniFilePath();
