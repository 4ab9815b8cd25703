/*
 * Finds rows that several loaded sources share and marks them as pairs of an earlier and a later
 * row. Mark first gives each row an account identity and, if it has a FITID of its own, the hash
 * of that FITID as it will be written. With more than one source it then pairs rows in three
 * passes of falling certainty: by ID, by day, amount and payee, and by amount with a similar payee
 * a few days apart. A row marked as later in one pass is passed over as a later row in the next,
 * so the surest kind stays. Identities and hashes remain for the comparison with the conversion
 * history.
 */
#include "app/DuplicateMarks.h"

#include "formats/OFXStatementFrame.h"
#include "formats/OFXText.h"
#include "formats/OFXTransactionRecords.h"
#include "formats/OFXWriterIds.h"
#include "formats/OFXWriterSettings.h"
#include "model/Date.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

// Joins the parts of a key one after another. The order of the parts changes the result, so keys
// to be compared must be mixed in the same order.
quint64 Mix(quint64 hash, quint64 value)
{
    // One FNV-1a round per byte of value.
    for (int i = 0; i < 8; ++i)
        hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * OFXWriterIds::kFnv64Prime;
    return hash;
}

struct TKeyed
{
    quint64 Key;
    qint64 Day;
    qint32 Index;
    // Equal keys lie together, ordered by day. The load position settles what is left, so the
    // order is the same on each run although std::sort is not stable.
    bool operator<(const TKeyed &o) const
    {
        return Key != o.Key ? Key < o.Key : (Day != o.Day ? Day < o.Day : Index < o.Index);
    }
};

// What pairing needs of each row.
struct TRowFacts
{
    qint32 Source = 0;
    qint32 Day = 0;
};

// Whole cents make amounts comparable for equality: 12.339999 and 12.34 both give 1234.
qint64 CentsOf(const TParsedTransaction *T)
{
    return std::llround(T->Amount() * 100.0);
}

// The source account's number, or its name when it has no number and the
// name is more than the type word the readers give an unnamed account
// ("CHECKING", "Bank").
const QString *SourceNameOf(const TParsedAccount *A, const QString &none)
{
    // The result may be the address of none, so the caller's string must outlive its use.
    if (!A)
        return &none;
    if (!A->AccountID().isEmpty())
        return &A->AccountID();
    if (A->AccountName().isEmpty() || A->AccountName().compare(A->AccountRawType(), Qt::CaseInsensitive) == 0)
        return &none;
    return &A->AccountName();
}

// One object serves all three passes, so a row taken in one stays taken in the next. It holds
// references to Mark's vectors and must not outlive them.
class TPairing
{
public:
    TPairing(std::vector<TDuplicateMark> &marks, const std::vector<TRowFacts> &facts,
             const std::vector<TParsedTransaction *> &list)
        : FMarks(marks), FFacts(facts), FList(list), FLaterTaken(marks.size(), false)
    {
    }

    // The earlier row must come from a source loaded before and not yet be taken, and the later
    // row must have no earlier twin yet. So each row is matched once: two equal payments in the
    // first file and three in the second give two pairs and leave one row unpaired.
    bool Free(int earlier, int later) const
    {
        const TRowFacts &e = FFacts[size_t(earlier)];
        const TRowFacts &l = FFacts[size_t(later)];
        if (e.Source >= l.Source || FLaterTaken[size_t(earlier)] || FMarks[size_t(later)].Later)
            return false;
        // Rows of source accounts with different names or numbers are not
        // twins even when they are written to one account.
        static const QString none;
        const QString &a = *SourceNameOf(FList[size_t(earlier)]->Account(), none);
        const QString &b = *SourceNameOf(FList[size_t(later)]->Account(), none);
        // A row whose account has no usable name or number fits any account; only two different
        // names keep rows apart.
        return a.isEmpty() || b.isEmpty() || a == b;
    }

    void Pair(int earlier, int later, TDuplicateKind kind)
    {
        TDuplicateMark &e = FMarks[size_t(earlier)];
        TDuplicateMark &l = FMarks[size_t(later)];
        FLaterTaken[size_t(earlier)] = true;
        // An earlier row that already has a group passes it on. If a row of file 2 joined group 1
        // through file 1, a row of file 3 that pairs with it joins group 1 as well.
        if (e.Group == 0)
            e.Group = ++FGroups;
        // A row that is already the later one of another pair keeps the kind and twin from there,
        // as its Later flag refers to them.
        if (!e.Later) {
            e.Kind = kind;
            e.Twin = later;
        }
        l.Kind = kind;
        l.Twin = earlier;
        l.Later = true;
        l.Group = e.Group;
    }

    // Rows of equal keys, the earliest loaded first: each later row takes
    // the nearest free earlier one.
    void PairEqualKeys(std::vector<TKeyed> &keyed, TDuplicateKind kind)
    {
        std::sort(keyed.begin(), keyed.end());
        for (size_t b = 0; b < keyed.size();) {
            size_t e = b + 1;
            while (e < keyed.size() && keyed[e].Key == keyed[b].Key)
                ++e;
            for (size_t i = b + 1; i < e; ++i) {
                int best = -1;
                qint64 bestGap = 0;
                // The whole run of equal keys is searched, since it is sorted by day and a row
                // from an earlier source can stand after this one.
                for (size_t j = b; j < e; ++j) {
                    if (j == i || !Free(keyed[j].Index, keyed[i].Index))
                        continue;
                    const qint64 gap = std::llabs(keyed[j].Day - keyed[i].Day);
                    // Of two candidates equally near, the first in sort order stays.
                    if (best < 0 || gap < bestGap) {
                        best = keyed[j].Index;
                        bestGap = gap;
                    }
                }
                if (best >= 0)
                    Pair(best, keyed[i].Index, kind);
            }
            b = e;
        }
    }

private:
    std::vector<TDuplicateMark> &FMarks;
    const std::vector<TRowFacts> &FFacts;
    const std::vector<TParsedTransaction *> &FList;
    // Rows that already serve as the earlier one of a pair. Kept apart from Later, because one row
    // can be the later of one pair and the earlier of another.
    std::vector<bool> FLaterTaken;
    // The last group number given out. The first pair gets 1, as 0 in a mark means no group.
    quint32 FGroups = 0;
};

QStringList WordsOf(const QString &normalized)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words = normalized.split(separators, Qt::SkipEmptyParts);
    // Words of one or two characters are dropped, so "of" or "12" alone cannot make two payees
    // alike.
    words.removeIf([](const QString &w) { return w.size() < 3; });
    return words;
}

} // namespace

QString TDuplicateMarks::Symbol(TDuplicateKind kind)
{
    switch (kind) {
    case TDuplicateKind::SameId: return QStringLiteral("=");
    case TDuplicateKind::Same: return QString(QChar(0x2248));
    case TDuplicateKind::Likely: return QStringLiteral("?");
    default: return QString();
    }
}

// Works on normalized payees. One being the start of the other is enough, and so is one shared
// word: "corner shop 12" and "shop west" are alike through "shop".
bool TDuplicateMarks::PayeesAlike(const QString &a, const QString &b)
{
    const QString x = OFXWriterIds::NormalizedPayee(a);
    const QString y = OFXWriterIds::NormalizedPayee(b);
    // Every text starts with the empty one, so without this test a missing payee would match any
    // other.
    if (x.isEmpty() || y.isEmpty())
        return x.isEmpty() && y.isEmpty();
    if (x.startsWith(y) || y.startsWith(x))
        return true;
    const QStringList wx = WordsOf(x);
    const QStringList wy = WordsOf(y);
    return std::any_of(wx.begin(), wx.end(), [&](const QString &w) { return wy.contains(w); });
}

quint64 TDuplicateMarks::IdHash(QStringView fitid)
{
    return OFXWriterIds::TextHash(fitid);
}

// The row's own FITID, renamed if it was repeated, or else the stable ID, hashed only when asked
// for. 0 means that no stable IDs were given. FIds is borrowed from the input of Mark and must
// stay valid until Clear or the next Mark.
quint64 TDuplicateMarks::WrittenIdHash(size_t index) const
{
    if (!FOwnId.empty() && FOwnId[index])
        return FIdHashes[index];
    return FIds ? FIds->At(index).TextHash() : 0;
}

// Makes room for one mark per row where Mark made none for a single source. Marks that exist keep
// their content.
void TDuplicateMarks::EnsureMarks()
{
    if (FMarks.size() < FIdentityOf.size())
        FMarks.resize(FIdentityOf.size());
}

void TDuplicateMarks::Clear()
{
    FOwnId.clear();
    FIds = nullptr;
    FMarks.clear();
    FIdHashes.clear();
    FIdentityOf.clear();
    FIdentities.clear();
}

// A single-source load may have no marks at all, so an index beyond them gives a shared default
// mark.
const TDuplicateMark &TDuplicateMarks::At(size_t index) const
{
    static const TDuplicateMark none;
    return index < FMarks.size() ? FMarks[index] : none;
}

TDuplicateCounts TDuplicateMarks::Counts() const
{
    TDuplicateCounts c;
    for (const TDuplicateMark &m : FMarks) {
        if (m.ConvertedBefore >= 0)
            ++c.ConvertedBefore;
        // Only the later row of a pair is counted, so a pair adds 1. ConvertedBefore is counted
        // above on its own, and one row can add to both.
        if (!m.Later)
            continue;
        if (m.Kind == TDuplicateKind::SameId)
            ++c.SameId;
        else if (m.Kind == TDuplicateKind::Same)
            ++c.Same;
        else if (m.Kind == TDuplicateKind::Likely)
            ++c.Likely;
    }
    return c;
}

void TDuplicateMarks::Mark(const TInput &input)
{
    Clear();
    const std::vector<TParsedTransaction *> &list = *input.List;
    const size_t n = list.size();
    FIds = input.Ids;
    FIdentityOf.assign(n, 0);
    // Rows of one file are never twins: a single file needs only the
    // identities and its repeated FITIDs, and no row is kept per mark.
    const bool twins = input.SourceStarts->size() > 1;
    if (twins)
        FMarks.assign(n, TDuplicateMark());
    std::vector<TRowFacts> facts(twins ? n : 0);
    // Values outside the range are pulled in: 30 days count as 14, and -1 as 0.
    const qint64 days = std::clamp(input.Days, 0, 14);

    // Identities by account: a statement's rows mostly share one.
    QHash<QString, int> identityIndex;
    const TParsedAccount *lastAccount = nullptr;
    int lastIdentity = 0;
    size_t nextSource = 0;
    qint32 source = -1;
    // The own FITIDs of each statement (source and account) written so far;
    // the stable ones are unique in their file by their repeat number.
    TFlatCounter written;
    // The days each source covers.
    std::vector<std::pair<qint64, qint64>> ranges;
    for (size_t i = 0; i < n; ++i) {
        // SourceStarts holds the position of each source's first row. A source without rows starts
        // where the next one does, so several may have to be passed at one row.
        while (nextSource < input.SourceStarts->size() && (*input.SourceStarts)[nextSource] <= i) {
            ++source;
            ++nextSource;
            // A FITID that returns in another source is a possible twin and not a repeat to
            // rename, so the count starts again with each source.
            written.Clear();
            lastAccount = nullptr;
            // Starts with the minimum above the maximum, so the first row sets both ends. A source
            // without rows keeps this range, and no day falls into it.
            ranges.emplace_back(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min());
        }
        if (ranges.empty())
            ranges.emplace_back(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min());
        const TParsedTransaction *T = list[i];
        const TParsedAccount *A = T->Account();
        if (i == 0 || A != lastAccount || lastAccount == nullptr) {
            lastAccount = A;
            // Built from what will be written, so two source accounts that end up with the same
            // kind and ID share one identity.
            const QString identity = QString::number(OFXStatementFrame::KindOf(*input.Settings, A)) + QLatin1Char('|')
                                     + OFXStatementFrame::AccountIDOf(*input.Settings, A);
            auto it = identityIndex.constFind(identity);
            if (it == identityIndex.constEnd()) {
                it = identityIndex.insert(identity, int(FIdentities.size()));
                FIdentities << identity;
            }
            lastIdentity = *it;
        }
        FIdentityOf[i] = lastIdentity;
        if (twins) {
            TRowFacts &f = facts[i];
            f.Source = std::max(source, 0);
            f.Day = T->Date() == 0 ? 0 : qint32(DateUtil::DayOf(T->Date()));
            auto &range = ranges[size_t(f.Source)];
            range.first = std::min<qint64>(range.first, f.Day);
            range.second = std::max<qint64>(range.second, f.Day);
        }

        // The FITID the writer gives it, with ".n" where the statement holds
        // it already.
        // Stable IDs are hashed when compared (WrittenIdHash).
        if (!OFXTransactionRecords::HasOwnReference(T->Reference()))
            continue;
        // Allocated at the first row with its own FITID. Without one both stay empty, which
        // WrittenIdHash tests for.
        if (FOwnId.empty()) {
            FOwnId.assign(n, false);
            FIdHashes.assign(n, 0);
        }
        FOwnId[i] = true;
        QString storage;
        const QStringView own = OFXText::EscapedValue(QStringView(T->Reference()), storage);
        quint64 id = OFXWriterIds::TextHash(own);
        const quint64 account = quint64(quintptr(A));
        // A result other than 0 means the statement holds this FITID already. The account pointer
        // is mixed in so that equal FITIDs of two accounts do not count as repeats.
        if (written.Add(Mix(id, account)) != 0) {
            const QString base = own.toString();
            // Tries suffixes until one is new: "A1" three times becomes "A1", "A1.1" and "A1.2".
            // Add also enters the name it tests, so a later row whose own FITID is "A1.1" is
            // renamed in its turn.
            for (quint32 k = 1;; ++k) {
                const quint64 renamed = OFXWriterIds::TextHash(base + QLatin1Char('.') + QString::number(k));
                if (written.Add(Mix(renamed, account)) == 0) {
                    id = renamed;
                    // With a single source there are no marks yet, so room is made before Renamed
                    // is set.
                    EnsureMarks();
                    FMarks[i].Renamed = k;
                    break;
                }
            }
        }
        FIdHashes[i] = id;
    }
    if (!twins)
        return;

    // Only rows on days another source covers (give or take the "?" days)
    // can have a twin: two downloads mostly share a few days at their
    // edges, and the rest is never compared.
    std::vector<qint32> candidates;
    for (size_t i = 0; i < n; ++i) {
        const qint64 day = facts[i].Day;
        for (size_t r = 0; r < ranges.size(); ++r) {
            // With days at 3 and another source covering days 10 to 20, rows from day 7 to day 23
            // are kept.
            if (qint32(r) != facts[i].Source && day >= ranges[r].first - days && day <= ranges[r].second + days) {
                candidates.push_back(qint32(i));
                break;
            }
        }
    }

    TPairing pairing(FMarks, facts, list);
    std::vector<TKeyed> keyed;
    keyed.reserve(candidates.size());
    // "=": the same FITID.
    for (const qint32 i : candidates)
        keyed.push_back({Mix(WrittenIdHash(size_t(i)), quint64(FIdentityOf[size_t(i)])), facts[size_t(i)].Day, i});
    pairing.PairEqualKeys(keyed, TDuplicateKind::SameId);
    // "≈": the same day, amount and payee.
    keyed.clear();
    for (const qint32 i : candidates) {
        const TRowFacts &f = facts[size_t(i)];
        // The identity is part of the key, so equal payments in different accounts get different
        // keys. The day is part of it too, so all rows of one run are on the same day.
        const quint64 key = Mix(Mix(Mix(OFXWriterIds::PayeeHashOf(list[size_t(i)]), quint64(FIdentityOf[size_t(i)])), quint64(f.Day)),
                                quint64(CentsOf(list[size_t(i)])));
        keyed.push_back({key, f.Day, i});
    }
    pairing.PairEqualKeys(keyed, TDuplicateKind::Same);
    // "?": the same amount, a few days apart, payees alike.
    keyed.clear();
    for (const qint32 i : candidates)
        keyed.push_back({Mix(quint64(CentsOf(list[size_t(i)])), quint64(FIdentityOf[size_t(i)])), facts[size_t(i)].Day, i});
    // Rows of one amount and account now lie side by side by day, so both searches below can stop
    // at the first row that is too far away.
    std::sort(keyed.begin(), keyed.end());
    // Looked at on each side at most: a column of one amount on every day
    // would otherwise make the search quadratic.
    constexpr size_t kReach = 64;
    for (size_t i = 0; i < keyed.size(); ++i) {
        const int later = keyed[i].Index;
        if (FMarks[size_t(later)].Later)
            continue;
        int best = -1;
        qint64 bestGap = 0;
        // Takes row j if it is free, nearer than the best so far and similar in payee. The payees
        // come last because comparing them means normalizing and splitting both texts.
        auto consider = [&](size_t j) {
            const int earlier = keyed[j].Index;
            if (!pairing.Free(earlier, later))
                return;
            const qint64 gap = std::llabs(keyed[j].Day - keyed[i].Day);
            if (best >= 0 && gap >= bestGap)
                return;
            if (!PayeesAlike(list[size_t(earlier)]->Description(), list[size_t(later)]->Description()))
                return;
            best = earlier;
            bestGap = gap;
        };
        // j is lowered before it is used, so index 0 is still reached and the unsigned value never
        // wraps.
        for (size_t j = i, k = 0; j > 0 && k < kReach; ++k) {
            --j;
            if (keyed[j].Key != keyed[i].Key || keyed[i].Day - keyed[j].Day > days)
                break;
            consider(j);
        }
        // Rows that consider turns down use up the reach too, so a row costs at most 64 looks on
        // each side.
        for (size_t j = i + 1, k = 0; j < keyed.size() && k < kReach; ++j, ++k) {
            if (keyed[j].Key != keyed[i].Key || keyed[j].Day - keyed[i].Day > days)
                break;
            consider(j);
        }
        // Paired at once, so the following rows find the earlier one taken.
        if (best >= 0)
            pairing.Pair(best, later, TDuplicateKind::Likely);
    }
}
