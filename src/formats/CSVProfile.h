#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A mapping profile (".csvmap"): how one bank's delimited-text export maps
// onto transactions. An INI text of [sections] and "key = value" lines,
// kept line by line, so that comments, blank lines and keys this program
// does not know survive a save (a hand edit is never lost).
class TCSVProfile
{
public:
    static constexpr int kVersion = 1;

    // Parses text (a BOM allowed). Never fails: a line that is neither a
    // section, a comment nor "key = value" is kept as it stands.
    static TCSVProfile FromText(const QString &text);
    // Reads a file; false and error when it cannot be read.
    static bool Load(const QString &path, TCSVProfile &profile, QString *error = nullptr);
    QString ToText() const;
    // Writes the profile to path through a temporary file, so a failed
    // write leaves the old profile as it was.
    bool Save(const QString &path, QString *error = nullptr) const;

    // The trimmed value of section.key (both compared without regard to
    // case); empty when missing.
    QString Value(const QString &section, const QString &key) const;
    bool Has(const QString &section, const QString &key) const;
    // Changes the key's line in place, or adds the key at the end of its
    // section (the section at the end of the text when missing).
    void SetValue(const QString &section, const QString &key, const QString &value);
    void Remove(const QString &section, const QString &key);
    // Appends a comment line to a section.
    void AddComment(const QString &section, const QString &comment);
    // Puts a comment line just before a key's line (the detection's reasons).
    void CommentKey(const QString &section, const QString &key, const QString &comment);
    // Keys of one section in file order, as written.
    QStringList Keys(const QString &section) const;

    // "version" as a number; 0 when missing or no number.
    int Version() const;
    // Empty when the profile can be used; else why not ("profile version 2
    // is newer than this program's 1").
    QString Problem() const;

    // A comma-separated list; a double-quoted item may hold commas and ""
    // stands for an empty item.
    static QStringList SplitList(const QString &value);
    static QString JoinList(const QStringList &items);

private:
    struct TLine
    {
        QString Section; // lower case
        QString Key;     // lower case; empty for a comment, blank, section or unreadable line
        QString Text;    // the line as written
    };
    qsizetype FindKey(const QString &section, const QString &key) const;
    QList<TLine> FLines;
};
