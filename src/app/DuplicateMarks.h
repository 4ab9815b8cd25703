#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TParsedTransaction;
class TStableIdTable;
struct TOFXWriterSettings;

// How a row of one loaded file relates to a row of another.
enum class TDuplicateKind : quint8 {
    None,
    SameId,  // "=": the same FITID, the file's own or the stable one
    Same,    // "≈": the same day, amount and payee
    Likely,  // "?": the same amount a few days apart, a payee alike
};

// The mark of one transaction of the list.
struct TDuplicateMark
{
    // The twin in an earlier-loaded file (this row is the later copy), or
    // else the twin in a later one; -1 without.
    qint32 Twin = -1;
    // The FITID repeats one of the same statement of the file, and the
    // writer gives it ".n"; the n.
    quint32 Renamed = 0;
    // Written by an earlier conversion: the index into the history's
    // conversions, -1 when not.
    qint32 ConvertedBefore = -1;
    // Rows marked alike share a number, so that sorting by it brings twins
    // together; 0 for unmarked rows.
    quint32 Group = 0;
    TDuplicateKind Kind = TDuplicateKind::None;
    bool Later = false;

    bool IsDuplicate() const { return Kind != TDuplicateKind::None; }
    // Left out under "drop" and unchecked when loaded.
    bool IsLeftOut() const
    {
        return (Later && (Kind == TDuplicateKind::SameId || Kind == TDuplicateKind::Same)) || ConvertedBefore >= 0;
    }
};
// A mark for each of a million rows: the small fields last, without padding between.
static_assert(sizeof(TDuplicateMark) <= 20);

// What the marks came to, for the status line and the command line.
struct TDuplicateCounts
{
    int SameId = 0;          // later copies marked "="
    int Same = 0;            // later copies marked "≈"
    int Likely = 0;          // rows marked "?"
    int ConvertedBefore = 0; // rows an earlier conversion wrote
    int Duplicates() const { return SameId + Same; }
};

// Pairs the transactions of different source files one to one, within an
// account identity (account kind, the ACCTID to be written, and the source
// account's name or number when both rows have one): the strongest kind
// first, and among equals the nearest day. Rows of one file are never
// twins of each other: a statement may hold two coffees of a day.
class TDuplicateMarks
{
public:
    struct TInput
    {
        const std::vector<TParsedTransaction *> *List = nullptr;
        const std::vector<size_t> *SourceStarts = nullptr;
        const TStableIdTable *Ids = nullptr;
        const TOFXWriterSettings *Settings = nullptr;
        // Most days a "?" twin may be away.
        int Days = 3;
    };

    void Mark(const TInput &input);
    void Clear();

    // One mark per row of the list once a row has one; empty while none
    // has (a single file without repeated FITIDs).
    const std::vector<TDuplicateMark> &Marks() const { return FMarks; }
    std::vector<TDuplicateMark> &Marks() { return FMarks; }
    // Gives every row of the last Mark a mark, for setting them from outside.
    void EnsureMarks();
    // The mark of the list's index-th transaction; an empty one past the end.
    const TDuplicateMark &At(size_t index) const;
    TDuplicateCounts Counts() const;

    // The hash of the FITID the writer would give each transaction in list
    // order ("=" and the history compare them) and its account identity.
    // The table of the last Mark must still be there.
    quint64 WrittenIdHash(size_t index) const;
    const QString &IdentityOf(size_t index) const { return FIdentities[FIdentityOf[index]]; }
    const QStringList &Identities() const { return FIdentities; }
    int IdentityIndex(size_t index) const { return FIdentityOf[index]; }

    // The mark's symbol: "=", "≈", "?" or nothing.
    static QString Symbol(TDuplicateKind kind);
    // Payees alike for a "?": one a prefix of the other, or a word of three
    // or more letters in both.
    static bool PayeesAlike(const QString &a, const QString &b);
    // The hash of a FITID text as the history keeps it.
    static quint64 IdHash(QStringView fitid);

private:
    std::vector<TDuplicateMark> FMarks;
    // Of the rows with their own FITID; both empty when no row has one.
    std::vector<quint64> FIdHashes;
    std::vector<bool> FOwnId;
    const TStableIdTable *FIds = nullptr;
    std::vector<int> FIdentityOf;
    QStringList FIdentities;
};
