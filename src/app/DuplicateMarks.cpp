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
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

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
    bool operator<(const TKeyed &o) const
    {
        return Key != o.Key ? Key < o.Key : (Day != o.Day ? Day < o.Day : Index < o.Index);
    }
};

// What pairing needs of each row.
struct TRowFacts
{
    qint32 Source = 0;
    qint64 Day = 0;
    qint64 Cents = 0;
    int Identity = 0;
    // The source account's name or number; rows with different ones are
    // not twins even when they are written to one account.
    const QString *SourceName = nullptr;
};

class TPairing
{
public:
    TPairing(std::vector<TDuplicateMark> &marks, const std::vector<TRowFacts> &facts)
        : FMarks(marks), FFacts(facts), FLaterTaken(marks.size(), false)
    {
    }

    bool Free(int earlier, int later) const
    {
        const TRowFacts &e = FFacts[size_t(earlier)];
        const TRowFacts &l = FFacts[size_t(later)];
        if (e.Source >= l.Source || FLaterTaken[size_t(earlier)] || FMarks[size_t(later)].Later)
            return false;
        return e.SourceName->isEmpty() || l.SourceName->isEmpty() || *e.SourceName == *l.SourceName;
    }

    void Pair(int earlier, int later, TDuplicateKind kind)
    {
        TDuplicateMark &e = FMarks[size_t(earlier)];
        TDuplicateMark &l = FMarks[size_t(later)];
        FLaterTaken[size_t(earlier)] = true;
        if (e.Group == 0)
            e.Group = ++FGroups;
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
                for (size_t j = b; j < e; ++j) {
                    if (j == i || !Free(keyed[j].Index, keyed[i].Index))
                        continue;
                    const qint64 gap = std::llabs(keyed[j].Day - keyed[i].Day);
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
    std::vector<bool> FLaterTaken;
    quint32 FGroups = 0;
};

// The source account's number, or its name when it has no number and the
// name is more than the type word the readers give an unnamed account
// ("CHECKING", "Bank").
const QString *SourceNameOf(const TParsedAccount *A, const QString &none)
{
    if (!A)
        return &none;
    if (!A->AccountID().isEmpty())
        return &A->AccountID();
    if (A->AccountName().isEmpty() || A->AccountName().compare(A->AccountRawType(), Qt::CaseInsensitive) == 0)
        return &none;
    return &A->AccountName();
}

QStringList WordsOf(const QString &normalized)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words = normalized.split(separators, Qt::SkipEmptyParts);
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

bool TDuplicateMarks::PayeesAlike(const QString &a, const QString &b)
{
    const QString x = OFXWriterIds::NormalizedPayee(a);
    const QString y = OFXWriterIds::NormalizedPayee(b);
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

void TDuplicateMarks::Clear()
{
    FMarks.clear();
    FIdHashes.clear();
    FIdentityOf.clear();
    FIdentities.clear();
}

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
    FMarks.assign(n, TDuplicateMark());
    FIdHashes.assign(n, 0);
    FIdentityOf.assign(n, 0);
    std::vector<TRowFacts> facts(n);

    // Identities by account: a statement's rows mostly share one.
    QHash<QString, int> identityIndex;
    const TParsedAccount *lastAccount = nullptr;
    int lastIdentity = 0;
    const QString noName;
    const QString *lastName = &noName;
    size_t nextSource = 0;
    qint32 source = -1;
    // FITIDs written already in each statement (source and account).
    std::unordered_set<quint64> written;
    TShortText stable;
    for (size_t i = 0; i < n; ++i) {
        while (nextSource < input.SourceStarts->size() && (*input.SourceStarts)[nextSource] <= i) {
            ++source;
            ++nextSource;
            written.clear();
            lastAccount = nullptr;
        }
        const TParsedTransaction *T = list[i];
        const TParsedAccount *A = T->Account();
        if (i == 0 || A != lastAccount || lastAccount == nullptr) {
            lastAccount = A;
            const QString identity = QString::number(OFXStatementFrame::KindOf(*input.Settings, A)) + QLatin1Char('|')
                                     + OFXStatementFrame::AccountIDOf(*input.Settings, A);
            auto it = identityIndex.constFind(identity);
            if (it == identityIndex.constEnd()) {
                it = identityIndex.insert(identity, int(FIdentities.size()));
                FIdentities << identity;
            }
            lastIdentity = *it;
            lastName = SourceNameOf(A, noName);
        }
        TRowFacts &f = facts[i];
        f.Source = std::max(source, 0);
        f.Day = T->Date() == 0 ? 0 : DateUtil::DayOf(T->Date());
        f.Cents = std::llround(T->Amount() * 100.0);
        f.Identity = lastIdentity;
        f.SourceName = lastName;
        FIdentityOf[i] = lastIdentity;

        // The FITID the writer gives it, with ".n" where the statement holds
        // it already.
        quint64 id = 0;
        if (OFXTransactionRecords::HasOwnReference(T->Reference())) {
            id = OFXWriterIds::TextHash(OFXText::EscapedValue(T->Reference()));
        } else {
            stable.Size = 0;
            input.Ids->At(i).AppendTo(stable);
            id = OFXWriterIds::Fnv1a64(stable.Data, stable.Size);
        }
        const quint64 account = quint64(quintptr(A));
        if (!written.insert(Mix(id, account)).second) {
            const QString base = OFXTransactionRecords::HasOwnReference(T->Reference())
                                     ? OFXText::EscapedValue(T->Reference())
                                     : input.Ids->At(i).ToString();
            for (quint32 k = 1;; ++k) {
                const quint64 renamed = OFXWriterIds::TextHash(base + QLatin1Char('.') + QString::number(k));
                if (written.insert(Mix(renamed, account)).second) {
                    id = renamed;
                    FMarks[i].Renamed = k;
                    break;
                }
            }
        }
        FIdHashes[i] = id;
    }

    TPairing pairing(FMarks, facts);
    std::vector<TKeyed> keyed;
    keyed.reserve(n);
    // "=": the same FITID.
    for (size_t i = 0; i < n; ++i)
        keyed.push_back({Mix(FIdHashes[i], quint64(facts[i].Identity)), facts[i].Day, qint32(i)});
    pairing.PairEqualKeys(keyed, TDuplicateKind::SameId);
    // "≈": the same day, amount and payee.
    keyed.clear();
    for (size_t i = 0; i < n; ++i) {
        const quint64 key = Mix(Mix(Mix(OFXWriterIds::PayeeHashOf(list[i]), quint64(facts[i].Identity)),
                                    quint64(facts[i].Day)),
                                quint64(facts[i].Cents));
        keyed.push_back({key, facts[i].Day, qint32(i)});
    }
    pairing.PairEqualKeys(keyed, TDuplicateKind::Same);
    // "?": the same amount, a few days apart, payees alike.
    keyed.clear();
    for (size_t i = 0; i < n; ++i)
        keyed.push_back({Mix(quint64(facts[i].Cents), quint64(facts[i].Identity)), facts[i].Day, qint32(i)});
    std::sort(keyed.begin(), keyed.end());
    const qint64 days = std::clamp(input.Days, 0, 14);
    // Looked at on each side at most: a column of one amount on every day
    // would otherwise make the search quadratic.
    constexpr size_t kReach = 64;
    for (size_t i = 0; i < keyed.size(); ++i) {
        const int later = keyed[i].Index;
        if (FMarks[size_t(later)].Later)
            continue;
        int best = -1;
        qint64 bestGap = 0;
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
        for (size_t j = i, k = 0; j > 0 && k < kReach; ++k) {
            --j;
            if (keyed[j].Key != keyed[i].Key || keyed[i].Day - keyed[j].Day > days)
                break;
            consider(j);
        }
        for (size_t j = i + 1, k = 0; j < keyed.size() && k < kReach; ++j, ++k) {
            if (keyed[j].Key != keyed[i].Key || keyed[j].Day - keyed[i].Day > days)
                break;
            consider(j);
        }
        if (best >= 0)
            pairing.Pair(best, later, TDuplicateKind::Likely);
    }
}
