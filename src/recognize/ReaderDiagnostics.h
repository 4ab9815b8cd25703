#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One thing a reader passed over, or could not finish, in one file. Readers
// never stop or ask for these; they are said only where the caller chooses
// to say them.
struct TReaderDiagnostic
{
    enum class TKind : quint8 {
        TextOutsideTags,     // OFX text where no value can stand
        UnknownTag,          // an OFX tag the program does not know
        UnclosedTransaction, // an OFX transaction still open when the file ends
        UnknownField,        // a QIF field letter the program does not know
        UnclosedRecord,      // a QIF record still open when the file ends
        RowLeftOut,          // a delimited-text row whose date or amount cannot be read
        NotOfFormat,         // no record of the format at all (Subject "QIF" or "OFX")
        Truncated,           // the file ends in the middle (Subject: where)
        SplitRemainder,      // QIF split parts that do not add up to the total
        UnreadableBalance,   // a ledger balance that is no amount (Subject: as written)
    };
    TKind Kind = TKind::TextOutsideTags;
    QString FileName;
    qint64 Line = 0;  // where it was first met, from 1; 0 when not known
    QString Subject;  // the tag's name or the field letter; empty for "others"
    qint64 Count = 1; // how many times it was met

    // A short English text ("unknown tag <XFOO> passed over").
    QString Text() const;
    // "file:line: text (N times)", for the command line.
    QString Describe() const;

    bool operator==(const TReaderDiagnostic &) const = default;
};

// A reader's diagnostics for one file, bounded: one entry per kind and
// subject with a count, and at most MaxSubjects subjects per kind, after
// which further subjects are counted together in one entry without one. A
// file of a million stray lines makes a handful of entries.
class TReaderDiagnostics
{
public:
    static constexpr qsizetype MaxSubjects = 32;

    explicit TReaderDiagnostics(const QString &fileName) : FFileName(fileName) {}

    // Counts one more of kind about subject; line is kept from the first.
    void Note(TReaderDiagnostic::TKind kind, QStringView subject = {}, qint64 line = 0)
    {
        Again(Entry(kind, subject, line));
    }
    // The index of the entry of kind about subject, made with a count of 0
    // when there is none yet, for a reader that counts with Again().
    qsizetype Entry(TReaderDiagnostic::TKind kind, QStringView subject = {}, qint64 line = 0);
    // times more of the entry at index.
    void Again(qsizetype index, qint64 times = 1) { FList[index].Count += times; }

    const QList<TReaderDiagnostic> &List() const { return FList; }
    bool Has(TReaderDiagnostic::TKind kind) const
    {
        for (const TReaderDiagnostic &d : FList) {
            if (d.Kind == kind)
                return true;
        }
        return false;
    }

private:
    qsizetype Find(TReaderDiagnostic::TKind kind, QStringView subject, qsizetype &ofKind) const;

    QString FFileName;
    QList<TReaderDiagnostic> FList;
};
