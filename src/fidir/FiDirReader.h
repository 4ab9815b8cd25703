#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One institution line of the directory file.
struct TFiDirEntry
{
    QString BankID;      // field 0: what the INTU.BID box receives
    QString Description; // field 3, the institution's name
    QString Supports;    // the connection field, trimmed and upper case ("&WEB-CONNECT")
    bool Active = true;  // false when the status field says anything but ACTIVE
};

// Reader of "fidir.txt", the institution directory that Quicken and
// QuickBooks keep: two header lines, then one tab-separated line per
// institution. The file belongs to the finance program, so only the fields
// below are read and every other one is left alone.
class TFiDirReader
{
public:
    // Text of the file's bytes: by its byte-order mark, else in the code
    // page of the user's language (the finance programs write it in ANSI).
    static QString DecodeText(const QByteArray &bytes);

    // Fields split at every tab, empty ones included. A field that starts
    // with a double quote loses its quotes, and "" inside stands for one.
    static QStringList SplitFields(QStringView line);

    // The entry of one institution line.
    static TFiDirEntry ParseLine(QStringView line);

    // The institutions to show from a whole file: the two header lines,
    // inactive institutions and blank lines left out, file order kept.
    static QList<TFiDirEntry> ReadText(QStringView text);
    static QList<TFiDirEntry> ReadLines(const QStringList &lines);

    // Reads and decodes a file; false with the system's reason when it
    // cannot be opened or read (the caller names the file).
    static bool ReadFile(const QString &fileName, QList<TFiDirEntry> &entries, QString &error);
};
