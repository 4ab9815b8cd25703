/*
 * Derives transaction IDs from a transaction's own facts, so the same data gives the same ID in
 * another run. Account, day, amount, payee or memo and check number, plus position and category
 * for a split part, are fed into one 64-bit FNV-1a hash. TStableIdTable::Build hashes the rows and
 * their parts, then numbers equal hashes within each source file with the help of TFlatCounter;
 * Find afterwards hands out hash and repeat number, which TStableId turns into text. The key
 * exists both as bytes and as a running hash, and the two forms must stay in step.
 */
#include "formats/OFXWriterIds.h"

#include "formats/OFXFormat.h"
#include "formats/OFXStatementFrame.h"
#include "formats/OFXWriterSettings.h"
#include "model/Date.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"

#include <unordered_map>
#include <utility>

namespace {

// Ends each field, so that neighbours cannot run together: without it "12" followed by "3" would
// hash like "1" followed by "23".
constexpr char kSeparator = '\x1F';

// The same ASCII characters that QString::simplified() takes for white space; HashAsciiPayee
// relies on that match.
bool IsAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The day as YYYYMMDD, nothing without a date.
void AppendDay(TDate d, TShortText &text)
{
    if (d == 0)
        return;
    long long year = 0;
    int month = 0;
    int day = 0;
    // TDate counts from 1899-12-30, so that day's civil number is added first. Day 45306 becomes
    // 2024-01-15 and is written as 20240115.
    DateUtil::CivilFromDays(DateUtil::DayOf(d) + DateUtil::DaysFromCivil(1899, 12, 30), year, month, day);
    // Such a year does not fit the eight digits; the field stays empty, as it does without a date.
    if (year < 0 || year > 9999)
        return;
    const int value = int(year) * 10000 + month * 100 + day;
    char buffer[8];
    for (int i = 7, v = value; i >= 0; --i, v /= 10)
        buffer[i] = char('0' + v % 10);
    text.Append(buffer, 8);
}

// The key's fields; payee and category go in by the caller, which hashes
// plain ASCII straight from the texts.
struct TKeyParts
{
    // Account, Payee and Category point to strings owned elsewhere, so the account ID and the
    // transactions must outlive this object.
    const QString *Account;
    TShortText Day;
    TShortText Amount;
    const QString *Payee;
    QString CheckNum;
    // Counts from 1 for a split part; -1 means a whole transaction, whose key has neither part
    // number nor category.
    int Part = -1;
    const QString *Category = nullptr;
};

// With a parent, T is one of its split parts: day, payee and check number come from the parent,
// amount and category from the part. Without one, T supplies everything itself.
void PartsOf(const QString &accountID, const TParsedTransaction *T, const TParsedTransaction *parent, int part,
             TKeyParts &k)
{
    const TParsedTransaction *owner = parent ? parent : T;
    k.Account = &accountID;
    AppendDay(owner->Date(), k.Day);
    OFXFormat::AmountText(parent ? T->SplitAmount() : (T->SplitPart() ? T->SplitAmount() : T->Amount()), k.Amount);
    k.Payee = owner->Payee().isEmpty() ? &owner->Memo() : &owner->Payee();
    const QString &check = owner->CheckNum();
    if (!check.isEmpty())
        k.CheckNum = TextRules::Trim(OFXText::StripMarkup(check));
    if (parent) {
        // Shifted by one so that the part at position 0 passes the "Part > 0" tests of the key
        // builders.
        k.Part = part + 1;
        k.Category = &T->RawCategory();
    }
}

bool IsAscii(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Case-folded with white space collapsed, for a text of ASCII only.
quint64 HashAsciiPayee(const QString &s, quint64 hash)
{
    bool space = false;
    bool any = false;
    for (const QChar ch : s) {
        char16_t c = ch.unicode();
        if (IsAsciiSpace(c)) {
            // A gap is only remembered here and hashed as one space before the next visible
            // character. Leading and trailing gaps thus vanish: "  ACME   Corp " hashes as "acme
            // corp".
            space = any;
            continue;
        }
        if (space) {
            hash = (hash ^ quint8(' ')) * OFXWriterIds::kFnv64Prime;
            space = false;
        }
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        hash = (hash ^ quint8(c)) * OFXWriterIds::kFnv64Prime;
        any = true;
    }
    return hash;
}

quint64 HashText(const QString &s, quint64 hash)
{
    // ASCII characters are their own UTF-8 bytes, so this path gives the same hash without
    // building a byte array.
    if (IsAscii(s)) {
        for (const QChar c : s)
            hash = (hash ^ quint8(c.unicode())) * OFXWriterIds::kFnv64Prime;
        return hash;
    }
    const QByteArray bytes = s.toUtf8();
    return OFXWriterIds::Fnv1a64(bytes.constData(), bytes.size(), hash);
}

quint64 HashSeparator(quint64 hash)
{
    return (hash ^ quint8(kSeparator)) * OFXWriterIds::kFnv64Prime;
}

} // namespace

QString TStableId::ToString() const
{
    TShortText text;
    AppendTo(text);
    return text.ToString();
}

namespace {

// "F", 16 upper-case hex digits and ".n" for a repeat; the length.
int FormatId(quint64 hash, quint32 repeat, char *buffer)
{
    static const char digits[] = "0123456789ABCDEF";
    buffer[0] = 'F';
    // The lowest four bits go to index 16 and the highest to index 1, so leading zeros are kept:
    // hash 0x1A gives "F", fourteen zeros and "1A".
    for (int i = 0; i < 16; ++i)
        buffer[16 - i] = digits[(hash >> (4 * i)) & 0xF];
    int n = 17;
    if (repeat != 0) {
        buffer[n++] = '.';
        // Fits: 17 characters, the dot and at most ten digits of a 32-bit number make 28 of the
        // 40.
        n = int(std::to_chars(buffer + n, buffer + 40, repeat).ptr - buffer);
    }
    return n;
}

} // namespace

void TStableId::AppendTo(TShortText &text) const
{
    char buffer[40];
    text.Append(buffer, FormatId(Hash, Repeat, buffer));
}

// Hashes the ID as it would be written, without building a string; OFXWriterIds::TextHash gives
// the same value for that text from the same starting hash.
quint64 TStableId::TextHash() const
{
    char buffer[40];
    return OFXWriterIds::Fnv1a64(buffer, FormatId(Hash, Repeat, buffer));
}

void TFlatCounter::Clear()
{
    // The room stays for the next statement or file.
    if (FUsed > 0)
        std::fill(FSlots.begin(), FSlots.end(), TSlot());
    FUsed = 0;
    FZero = 0;
}

size_t TFlatCounter::SlotOf(quint64 key) const
{
    // The product's top bits: every bit of the key counts.
    return size_t((key ^ (key >> 31)) * 0x9E3779B97F4A7C15ull >> FShift);
}

// Makes room for n keys with at most half of the slots in use, and never shrinks. The capacity is
// a power of two, as the masks need: n = 100 gives 256 slots, 8 bits and a shift of 56, so SlotOf
// stays within 0 to 255.
void TFlatCounter::Reserve(size_t n)
{
    size_t capacity = 16;
    int bits = 4;
    while (capacity < n * 2) {
        capacity *= 2;
        ++bits;
    }
    if (capacity <= FSlots.size())
        return;
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(capacity, TSlot());
    FShift = 64 - bits;
    const size_t mask = capacity - 1;
    // A slot's place depends on FShift, so the old entries are placed anew. Key 0 marks a free
    // slot; FUsed stays as it is because the keys are the same.
    for (const TSlot &slot : old) {
        if (slot.Key == 0)
            continue;
        size_t i = SlotOf(slot.Key);
        while (FSlots[i].Key != 0)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

// The key must not be 0, which callers handle through FZero. The reference holds only until the
// table next grows.
TFlatCounter::TSlot &TFlatCounter::SlotFor(quint64 key)
{
    // Grows before the search, so there is always a free slot to end the probe. The first key
    // makes 16 slots; with 8 of them used, the next call doubles them to 32.
    if ((FUsed + 1) * 2 > FSlots.size())
        Reserve(std::max<size_t>(FSlots.size(), 8));
    const size_t mask = FSlots.size() - 1;
    size_t i = SlotOf(key);
    while (FSlots[i].Key != 0 && FSlots[i].Key != key)
        i = (i + 1) & mask;
    if (FSlots[i].Key == 0) {
        FSlots[i].Key = key;
        ++FUsed;
    }
    return FSlots[i];
}

// Returns the count before this call: 0 for the first of its kind, which gets no suffix, then 1,
// written as ".1".
quint32 TFlatCounter::Add(quint64 key)
{
    if (key == 0)
        return FZero++;
    return SlotFor(key).Count++;
}

void TFlatCounter::Set(quint64 key, quint32 value)
{
    if (key == 0) {
        // Stored one higher because 0 means absent: Set(0, 0) leaves 1, which Find reads back as
        // 0.
        FZero = value + 1;
        return;
    }
    SlotFor(key).Count = value;
}

// The value means something only when the result is true; for key 0 it is written either way.
bool TFlatCounter::Find(quint64 key, quint32 &value) const
{
    if (key == 0) {
        value = FZero - 1;
        return FZero != 0;
    }
    // Without slots the mask would wrap around and there would be no free slot to stop at.
    if (FSlots.empty())
        return false;
    const size_t mask = FSlots.size() - 1;
    // Keys are not removed singly, only all together by Clear, so the first free slot proves that
    // the key is absent.
    for (size_t i = SlotOf(key); FSlots[i].Key != 0; i = (i + 1) & mask) {
        if (FSlots[i].Key == key) {
            value = FSlots[i].Count;
            return true;
        }
    }
    return false;
}

bool TFlatCounter::Contains(quint64 key) const
{
    if (key == 0)
        return FZero != 0;
    if (FSlots.empty())
        return false;
    const size_t mask = FSlots.size() - 1;
    size_t i = SlotOf(key);
    while (FSlots[i].Key != 0) {
        if (FSlots[i].Key == key)
            return true;
        i = (i + 1) & mask;
    }
    return false;
}

namespace OFXWriterIds {

// Continues from the hash passed in, so pieces fed one after the other give the hash of the joined
// bytes, and an empty piece changes nothing. The cast keeps a negative char from setting the upper
// bits.
quint64 Fnv1a64(const char *bytes, qsizetype size, quint64 hash)
{
    for (qsizetype i = 0; i < size; ++i)
        hash = (hash ^ quint8(bytes[i])) * kFnv64Prime;
    return hash;
}

QString NormalizedPayee(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// Chooses between payee and memo as PartsOf does, but hashes that text alone.
quint64 PayeeHashOf(const TParsedTransaction *T)
{
    const QString &payee = T->Payee().isEmpty() ? T->Memo() : T->Payee();
    if (IsAscii(payee))
        return HashAsciiPayee(payee, kFnv64Basis);
    const QByteArray bytes = NormalizedPayee(payee).toUtf8();
    return Fnv1a64(bytes.constData(), bytes.size());
}

quint64 TextHash(QStringView text, quint64 hash)
{
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        for (const QChar c : text)
            hash = (hash ^ quint8(c.unicode())) * kFnv64Prime;
        return hash;
    }
    const QByteArray bytes = text.toUtf8();
    return Fnv1a64(bytes.constData(), bytes.size(), hash);
}

// The key spelled out as bytes; its FNV-1a hash from kFnv64Basis is what HashOf returns. A change
// to the fields or their order must be made in HashAfterAccount as well. With "|" for the
// separator, a row may read 123|20240115|-45.67|acme corp||, the check number being empty.
QByteArray KeyOf(const QString &accountID, const TParsedTransaction *T, const TParsedTransaction *parent, int part)
{
    TKeyParts k;
    PartsOf(accountID, T, parent, part, k);
    QByteArray key = k.Account->toUtf8();
    key += kSeparator;
    key.append(k.Day.Data, k.Day.Size);
    key += kSeparator;
    key.append(k.Amount.Data, k.Amount.Size);
    key += kSeparator;
    key += NormalizedPayee(*k.Payee).toUtf8();
    key += kSeparator;
    key += k.CheckNum.toUtf8();
    key += kSeparator;
    if (k.Part > 0) {
        key += QByteArray::number(k.Part);
        key += kSeparator;
        key += k.Category->toUtf8();
        key += kSeparator;
    }
    return key;
}

quint64 HashOf(const QString &accountID, const TParsedTransaction *T, const TParsedTransaction *parent, int part)
{
    return HashAfterAccount(AccountHash(accountID), T, parent, part);
}

// Includes the separator, so it is the exact state after the first field and can be reused for the
// rows of one account.
quint64 AccountHash(const QString &accountID)
{
    return HashSeparator(HashText(accountID, kFnv64Basis));
}

quint64 HashAfterAccount(quint64 accountHash, const TParsedTransaction *T, const TParsedTransaction *parent, int part)
{
    // Only fills PartsOf's account argument; the real account is already in accountHash.
    static const QString none;
    TKeyParts k;
    PartsOf(none, T, parent, part, k);
    quint64 hash = accountHash;
    hash = HashSeparator(Fnv1a64(k.Day.Data, k.Day.Size, hash));
    hash = HashSeparator(Fnv1a64(k.Amount.Data, k.Amount.Size, hash));
    if (IsAscii(*k.Payee)) {
        hash = HashAsciiPayee(*k.Payee, hash);
    } else {
        const QByteArray payee = NormalizedPayee(*k.Payee).toUtf8();
        hash = Fnv1a64(payee.constData(), payee.size(), hash);
    }
    hash = HashSeparator(hash);
    hash = HashSeparator(HashText(k.CheckNum, hash));
    if (k.Part > 0) {
        char buffer[16];
        // Must give the same digits as QByteArray::number in KeyOf.
        const int n = std::snprintf(buffer, sizeof buffer, "%d", k.Part);
        hash = HashSeparator(Fnv1a64(buffer, n, hash));
        hash = HashSeparator(HashText(*k.Category, hash));
    }
    return hash;
}

} // namespace OFXWriterIds

void TStableIdTable::Clear()
{
    FItems.clear();
    FIds.clear();
    FOthers.clear();
}

// Keeps pointers to the rows and their parts, so these must outlive the table's use. The rows must
// not be null; sourceStarts holds the index of each file's first row in ascending order, or is
// empty for a single source.
void TStableIdTable::Build(const std::vector<TParsedTransaction *> &list, const std::vector<size_t> &sourceStarts,
                           const TOFXWriterSettings &settings)
{
    Clear();
    FItems.assign(list.begin(), list.end());
    FIds.resize(list.size());
    const TParsedAccount *lastAccount = nullptr;
    QString accountID;
    quint64 accountHash = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const TParsedTransaction *T = list[i];
        // The account hash is worked out again only when the account changes. The test of i covers
        // a first row whose account is null, which would equal the starting value of lastAccount.
        if (i == 0 || T->Account() != lastAccount) {
            lastAccount = T->Account();
            accountID = OFXStatementFrame::AccountIDOf(settings, lastAccount);
            accountHash = OFXWriterIds::AccountHash(accountID);
        }
        FIds[i].Hash = OFXWriterIds::HashAfterAccount(accountHash, T);
        const auto &parts = T->Split();
        for (qsizetype p = 0; p < parts.size(); ++p) {
            if (parts[p])
                FOthers[parts[p]] = {OFXWriterIds::HashOf(accountID, parts[p], T, int(p)), 0};
        }
    }
    // Repeats count within one source file, in file order. Equal keys share
    // their account and day, and statements list their days one after the
    // other (in either direction), account after account: counted one day
    // of one account at a time, the tables stay small. A file whose days of
    // an account come back after others is counted whole.
    TFlatCounter seen;
    TFlatCounter parts;
    TFlatCounter closedGroups;
    // Split parts of one parent differ by position; equal parts of equal
    // parents repeat with them.
    const auto countParts = [&](const TParsedTransaction *T) {
        // Read through a const row: asking a row for its parts to change
        // would give it an empty list of its own.
        for (TParsedTransaction *part : T->Split()) {
            if (!part)
                continue;
            // Finds the entry that the first pass made, with its hash already set.
            TStableId &id = FOthers[part];
            id.Repeat = parts.Add(id.Hash);
        }
    };
    for (size_t s = 0; s < std::max<size_t>(sourceStarts.size(), 1); ++s) {
        const size_t begin = sourceStarts.empty() ? 0 : sourceStarts[s];
        // A file ends where the next begins: starts 0 and 5 with 8 rows give rows 0 to 4 and 5 to
        // 7.
        const size_t end = s + 1 < sourceStarts.size() ? sourceStarts[s + 1] : list.size();
        // Starting afresh for each file lets a transaction found in two files get the same ID from
        // both, provided as many equal rows come before it in each.
        seen.Clear();
        parts.Clear();
        closedGroups.Clear();
        bool byGroup = true;
        quint64 group = 0;
        lastAccount = nullptr;
        for (size_t i = begin; i < end && byGroup; ++i) {
            const TParsedTransaction *T = list[i];
            if (i == begin || T->Account() != lastAccount) {
                lastAccount = T->Account();
                accountHash = OFXWriterIds::AccountHash(OFXStatementFrame::AccountIDOf(settings, lastAccount));
            }
            const qint64 d = T->Date() == 0 ? 0 : DateUtil::DayOf(T->Date());
            // Built from the account ID's hash, so two account objects with one ID share a group.
            // Should two groups collide by chance, the IDs stay right: either both are counted
            // together or the file is counted whole.
            const quint64 g = (accountHash ^ quint64(d)) * OFXWriterIds::kFnv64Prime;
            if (i == begin || g != group) {
                if (i != begin)
                    closedGroups.Add(group);
                // The counts of a closed group are gone, so going on would number its rows from 0
                // again and repeat an ID. Days 15, 16, 15 of one account stop at the third row.
                if (closedGroups.Contains(g)) {
                    byGroup = false;
                    break;
                }
                group = g;
                seen.Clear();
                parts.Clear();
            }
            FIds[i].Repeat = seen.Add(FIds[i].Hash);
            countParts(T);
        }
        // Counts from the file's first row again and overwrites the repeat numbers set before the
        // loop stopped.
        if (!byGroup) {
            seen.Clear();
            parts.Clear();
            seen.Reserve(end - begin);
            for (size_t i = begin; i < end; ++i) {
                FIds[i].Repeat = seen.Add(FIds[i].Hash);
                countParts(list[i]);
            }
        }
    }
}

bool TStableIdTable::Find(const TParsedTransaction *T, TStableId &id) const
{
    // Row numbers start at 1. Comparing the pointer as well keeps a row with the same number from
    // another file from getting this one's ID.
    const qsizetype row = qsizetype(T->Row()) - 1;
    if (row >= 0 && size_t(row) < FItems.size() && FItems[size_t(row)] == T) {
        id = FIds[size_t(row)];
        return true;
    }
    // Holds split parts only, so a listed row whose number does not match its place is not found;
    // id is then left unchanged.
    const auto it = FOthers.find(T);
    if (it == FOthers.end())
        return false;
    id = it->second;
    return true;
}
