#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The text of a language file, read into sections:
//
//   [TfmMain]
//   10003=Browse
//   10211 = Type a file name here or browse and load...
//
// Lines before the first header form the section "---default---", which a
// window without a section of its own gets. A line holding "[" anywhere is a
// header; a header with no line under it makes no section; a name that
// occurs twice makes two sections, of which look-ups find the first.
class TLanguageFile
{
public:
    static const QString DefaultSection;

    struct TSection
    {
        QString Name;
        QStringList Lines;
    };

    // Reads UTF-8 (a byte-order mark at the start is skipped).
    static TLanguageFile Parse(const QByteArray &utf8);
    static TLanguageFile Parse(const QStringList &lines);

    const QList<TSection> &Sections() const { return FSections; }
    // The lines of the first section of that name (letter case aside), else
    // those of "---default---", else none.
    QStringList Lines(const QString &section) const;
    bool IsEmpty() const { return FSections.isEmpty(); }

    // The raw lines of a file's text: UTF-8, a byte-order mark skipped,
    // CR LF, LF or CR ending a line.
    static QStringList SplitLines(const QByteArray &utf8);

    // One entry: the key before the first "=" as a number from 1 to 65535
    // (0 when it is not one, which no window uses) and the text after it,
    // both trimmed. A line without "=" is key 0 with an empty text.
    struct TEntry
    {
        quint16 Key = 0;
        QString Value;
    };
    static TEntry Entry(const QString &line);

private:
    QList<TSection> FSections;
};
