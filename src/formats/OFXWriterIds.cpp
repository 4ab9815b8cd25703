#include "formats/OFXWriterIds.h"

#include "formats/OFXFormat.h"
#include "formats/OFXStatementFrame.h"
#include "formats/OFXWriterSettings.h"
#include "model/Date.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"

#include <unordered_map>

namespace {

constexpr char kSeparator = '\x1F';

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
    DateUtil::CivilFromDays(DateUtil::DayOf(d) + DateUtil::DaysFromCivil(1899, 12, 30), year, month, day);
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%04lld%02d%02d", year, month, day);
    text.Append(buffer, n);
}

// The key's fields; payee and category go in by the caller, which hashes
// plain ASCII straight from the texts.
struct TKeyParts
{
    const QString *Account;
    TShortText Day;
    TShortText Amount;
    const QString *Payee;
    QString CheckNum;
    int Part = -1;
    const QString *Category = nullptr;
};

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

void TStableId::AppendTo(TShortText &text) const
{
    char buffer[40];
    const int n = Repeat == 0 ? std::snprintf(buffer, sizeof buffer, "F%016llX", static_cast<unsigned long long>(Hash))
                              : std::snprintf(buffer, sizeof buffer, "F%016llX.%u",
                                              static_cast<unsigned long long>(Hash), unsigned(Repeat));
    text.Append(buffer, n);
}

namespace OFXWriterIds {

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
    TKeyParts k;
    PartsOf(accountID, T, parent, part, k);
    quint64 hash = HashSeparator(HashText(*k.Account, kFnv64Basis));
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

void TStableIdTable::Build(const std::vector<TParsedTransaction *> &list, const std::vector<size_t> &sourceStarts,
                           const TOFXWriterSettings &settings)
{
    Clear();
    FItems.assign(list.begin(), list.end());
    FIds.resize(list.size());
    std::unordered_map<quint64, quint32> seen;
    const TParsedAccount *lastAccount = nullptr;
    QString accountID;
    size_t next = 0;
    auto repeatOf = [&seen](quint64 hash) { return seen[hash]++; };
    for (size_t i = 0; i < list.size(); ++i) {
        // Repeats count within one source file.
        while (next < sourceStarts.size() && sourceStarts[next] <= i) {
            seen.clear();
            ++next;
        }
        const TParsedTransaction *T = list[i];
        if (i == 0 || T->Account() != lastAccount) {
            lastAccount = T->Account();
            accountID = OFXStatementFrame::AccountIDOf(settings, lastAccount);
        }
        const quint64 hash = OFXWriterIds::HashOf(accountID, T);
        FIds[i] = {hash, repeatOf(hash)};
        const auto &parts = T->Split();
        for (qsizetype p = 0; p < parts.size(); ++p) {
            if (!parts[p])
                continue;
            const quint64 partHash = OFXWriterIds::HashOf(accountID, parts[p], T, int(p));
            FOthers[parts[p]] = {partHash, repeatOf(partHash)};
        }
    }
}

bool TStableIdTable::Find(const TParsedTransaction *T, TStableId &id) const
{
    const qsizetype row = qsizetype(T->Row()) - 1;
    if (row >= 0 && size_t(row) < FItems.size() && FItems[size_t(row)] == T) {
        id = FIds[size_t(row)];
        return true;
    }
    const auto it = FOthers.find(T);
    if (it == FOthers.end())
        return false;
    id = it->second;
    return true;
}
