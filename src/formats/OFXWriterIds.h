#pragma once

#include "formats/OFXText.h"

#include <QByteArray>
#include <QString>

#include <unordered_map>
#include <vector>

class TParsedTransaction;
struct TOFXWriterSettings;

// 64-bit keys with a count each, in one open-addressed array: a million
// rows are counted without a node per row. Key 0 is kept apart.
class TFlatCounter
{
public:
    void Clear();
    void Reserve(size_t n);
    // The count of key before this call, then one more.
    quint32 Add(quint64 key);
    bool Contains(quint64 key) const;
    // The counter as a map: the key's value becomes value; Find gives it.
    void Set(quint64 key, quint32 value);
    bool Find(quint64 key, quint32 &value) const;
    bool IsEmpty() const { return FUsed == 0 && FZero == 0; }

private:
    struct TSlot
    {
        quint64 Key = 0;
        quint32 Count = 0;
    };
    size_t SlotOf(quint64 key) const;
    // The slot of a key that is not 0, made when the key is new.
    TSlot &SlotFor(quint64 key);
    std::vector<TSlot> FSlots;
    int FShift = 64;
    size_t FUsed = 0;
    quint32 FZero = 0;
};

// A generated <FITID> that stays the same whatever the run: the same
// transaction read again from the same or an overlapping download gets the
// same ID, under any time zone, encoding, payee mapping or memo setting.
//
// The ID is "F", the 64-bit FNV-1a hash (offset basis 14695981039346656037,
// prime 1099511628211) of the key bytes as 16 lower-case hex digits, and
// ".n" for the n-th repeat (n from 1) of the same key in one source file,
// counted in file order. The key is the UTF-8 bytes of, each followed by
// the byte 0x1F:
//   the <ACCTID> the statement is written with,
//   the posted day as YYYYMMDD (empty without a date), no time, no zone,
//   the amount as <TRNAMT> writes it (-45.67; a split part's own amount),
//   the payee as read from the file, before the payee mapping, case-folded
//   and with every run of white space made one space and none at either
//   end; the memo in the same form when there is no payee,
//   the check number, trimmed and without markup;
// and for a split part (which takes its parent's day, payee and check
// number): its position among the parent's parts (1 for the first) and
// its raw category.
struct TStableId
{
    quint64 Hash = 0;
    // 0 for the first transaction with this key in its file.
    quint32 Repeat = 0;

    bool operator==(const TStableId &o) const { return Hash == o.Hash && Repeat == o.Repeat; }
    QString ToString() const;
    void AppendTo(TShortText &text) const;
    // OFXWriterIds::TextHash of ToString(), without making the text.
    quint64 TextHash() const;
};

namespace OFXWriterIds {

inline constexpr quint64 kFnv64Basis = 14695981039346656037ull;
inline constexpr quint64 kFnv64Prime = 1099511628211ull;
quint64 Fnv1a64(const char *bytes, qsizetype size, quint64 hash = kFnv64Basis);

// The key bytes of T (parent and position for a split part: part is the
// 0-based position, parent null for a transaction that is no part).
QByteArray KeyOf(const QString &accountID, const TParsedTransaction *T, const TParsedTransaction *parent = nullptr,
                 int part = -1);
// The hash of KeyOf, without making it when the texts are plain ASCII.
quint64 HashOf(const QString &accountID, const TParsedTransaction *T, const TParsedTransaction *parent = nullptr,
               int part = -1);
// HashOf in two steps: the account's part once per account, then each
// transaction's.
quint64 AccountHash(const QString &accountID);
quint64 HashAfterAccount(quint64 accountHash, const TParsedTransaction *T, const TParsedTransaction *parent = nullptr,
                         int part = -1);
// Payee (or memo) as the key holds it.
QString NormalizedPayee(const QString &text);
// The hash of T's payee (its memo when it has none) as the key holds it.
quint64 PayeeHashOf(const TParsedTransaction *T);
// The hash of a text's UTF-8 bytes.
quint64 TextHash(QStringView text, quint64 hash = kFnv64Basis);

} // namespace OFXWriterIds

// The stable IDs of every transaction of the loaded files (split parts
// too), worked out once for a conversion or a marking. Repeats are counted
// in each source file over all its transactions, checked or not, so that
// unchecking a row does not move its neighbours' IDs.
class TStableIdTable
{
public:
    // list: the transactions in load order; sourceStarts: the index in list
    // where each source file's transactions begin, ascending.
    void Build(const std::vector<TParsedTransaction *> &list, const std::vector<size_t> &sourceStarts,
               const TOFXWriterSettings &settings);
    void Clear();
    bool IsEmpty() const { return FItems.empty(); }
    // False when T is not in the table.
    bool Find(const TParsedTransaction *T, TStableId &id) const;
    // The entry of list[index] of the last Build.
    const TStableId &At(size_t index) const { return FIds[index]; }
    size_t Size() const { return FIds.size(); }

private:
    // The table's transactions by their row numbers (Row() is the position
    // in the load order plus 1 once the rows are built), the rest by address.
    std::vector<const TParsedTransaction *> FItems;
    std::vector<TStableId> FIds;
    std::unordered_map<const TParsedTransaction *, TStableId> FOthers;
};
