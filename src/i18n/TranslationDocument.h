#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of the translation editor: a line of the language being made,
// with the base language's text for the same key beside it.
struct TTranslationRow
{
    // The key as written before "=" (trimmed); for a header row, the line.
    QString Name;
    // The base language's text for the key, else the row's own text.
    QString Original;
    // The text being translated; saved as Name "=" Text.
    QString Text;
    // A line without "=" (a section header): shown read-only, saved as it stands.
    bool IsHeader = false;

    bool operator==(const TTranslationRow &o) const = default;
};

// The rows of the translation editor, and the language file they make.
class TTranslationDocument
{
public:
    // The target's lines, or the base's when the target has none, so a new
    // language starts as a copy of its base. Keys are matched within their
    // section ("1" of [credits] is not "1" of another section).
    static QList<TTranslationRow> Load(const QStringList &baseLines, const QStringList &targetLines);

    // The language file of the rows: UTF-8 with a byte-order mark, one line each.
    static QByteArray Text(const QList<TTranslationRow> &rows);

    // Writes the file whole or not at all. False, with the reason, when
    // there are no rows or the file cannot be written.
    static bool Save(const QList<TTranslationRow> &rows, const QString &fileName, QString *error = nullptr);
};
