#pragma once

#include <QFile>
#include <QString>

#include <memory>

// A statement file opened for reading, checked first: it must be a regular
// file (a FIFO would hang the reader, a device never ends), reachable (a
// permission error names the folder that blocks), and small enough for the
// memory the system has left. What it was like when opened is kept, so
// that a file that changes while it is read fails instead of giving part
// of a statement.
class TInputFile
{
public:
    // Memory a load needs per byte of input, measured on generated
    // statements of a million transactions: the transactions the readers
    // make from a QIF file take about 7 times its size, from an OFX file,
    // which spends more bytes on each, about 3.5 times. Reading a file
    // whole adds its bytes and their UTF-16 text, 3 times its size.
    static constexpr double kQifPerByte = 8;
    static constexpr double kOfxPerByte = 4;
    static constexpr double kWholePerByte = 3;

    enum class TKind {
        File,       // a regular file that is there
        Missing,    // no such file
        Folder,     // the name is a folder
        Unreadable, // a special file, or a folder on the way blocks: the reason says which
    };
    // What the name is, by stat; for Unreadable the reason is in error.
    static TKind Check(const QString &fileName, QString &error);

    // Checks, refuses a file whose expected memory (size times perByte)
    // is more than the system has available, and opens it. False with the
    // reason in Error().
    bool Open(const QString &fileName, double perByte);
    // For a file found to need reading whole after all: the check again
    // with the whole read's share added.
    bool CheckMemory(double perByte);

    QFile &File() { return *FFile; }
    std::unique_ptr<QFile> TakeFile() { return std::move(FFile); }
    qint64 Size() const { return FSize; }
    QString Error() const { return FError; }

    // "changed while it was read" when the file's size or modification
    // time is not what it was when opened; empty otherwise.
    static QString ChangedSince(const QFile &file, qint64 size, qint64 modifiedNs);
    qint64 ModifiedNs() const { return FModifiedNs; }

    // "1.5 GB", "730 MB", "12 KB": the figures of a refusal.
    static QString Bytes(qint64 bytes);

private:
    std::unique_ptr<QFile> FFile;
    QString FFileName;
    qint64 FSize = 0;
    qint64 FModifiedNs = 0;
    QString FError;
};
