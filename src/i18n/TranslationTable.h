#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the translation editor shows: the lines of the language being
// translated, each entry beside the text of the language it is based on.
//
//   base (en)            target (de)          rows
//   [TfmMain]            [TfmMain]            header "[TfmMain]"
//   10003=Browse         10003=Durchsuchen    10003  Browse  | Durchsuchen
//   10029=File                                10029  File    | File
//
// Each row keeps its key, so a row is saved as key "=" text whatever the
// first column shows.
struct TTranslationRow
{
    // The key as written before "=" (trimmed); for a header row the whole line.
    QString Name;
    // The section the row stands in ("---default---" before the first header).
    QString Section;
    // The base language's text for this key, else the row's own text.
    QString Original;
    // The translation: the text after the first "=" (trimmed).
    QString Text;
    // A line without "=" (a section header): shown and written as it stands.
    bool Header = false;

    // The line the row is saved as.
    QString Line() const;
    // An entry whose translation still equals its original.
    bool Untranslated() const { return !Header && Text == Original; }
};

class TTranslationTable
{
public:
    // The rows for translating `target` from `base` (raw lines of the two
    // language files). A target without lines starts as a copy of the base.
    // Keys of the base that the target lacks are added at the end of their
    // section (the section too, when the target has none), with the base's
    // text, so a translation made for an older program shows every text of
    // this one; keys only the target has stay, showing their own text.
    // Blank lines are left out.
    static QList<TTranslationRow> Load(const QStringList &base, const QStringList &target);

    static QStringList Lines(const QList<TTranslationRow> &rows);

    // The rows as a language file: UTF-8 with a byte-order mark, one line
    // each. Written through a temporary file in the same folder, so an
    // existing file is replaced whole or not at all. No rows: nothing is
    // written and the result is false.
    static bool Save(const QString &fileName, const QList<TTranslationRow> &rows, QString *error = nullptr);
    static QByteArray FileBytes(const QList<TTranslationRow> &rows);
};
