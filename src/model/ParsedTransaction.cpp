/*
 * Implements the parts of a transaction that need more than a plain store: the field groups
 * allocated on first write, the link to the owning account, and the values derived on reading. A
 * write goes through Side(), Extra() or Rare(), which create their group, while const getters fall
 * back to shared empty values and allocate nothing. The account's list and date range are kept in
 * step from the constructor, the destructor and SetDate.
 */
#include "model/ParsedTransaction.h"

#include "model/ParsedAccount.h"
#include "model/Security.h"
#include "model/TextRules.h"

#include <cmath>

TParsedTransaction::TParsedTransaction(TParsedAccount *anAccount)
{
    if (anAccount)
        anAccount->AddTransaction(this);
}

// RemoveTransaction ignores a transaction that is no longer listed, so deletion works after the
// account has already let go of it. FAccount still names the account then and is still called
// through, so the account must outlive the transaction.
TParsedTransaction::~TParsedTransaction()
{
    if (FAccount)
        FAccount->RemoveTransaction(this);
}

// Getters return references, so an absent group needs a lasting object to refer to.
const QString &TParsedTransaction::EmptyText()
{
    static const QString empty;
    return empty;
}

const QList<TParsedTransaction *> &TParsedTransaction::EmptyList()
{
    static const QList<TParsedTransaction *> empty;
    return empty;
}

TParsedTransaction::TExtraFields &TParsedTransaction::Extra()
{
    if (!FExtra)
        FExtra = std::make_unique<TExtraFields>();
    return *FExtra;
}

// The rare group hangs on the extra one, so the first rare field allocates both.
TParsedTransaction::TRareFields &TParsedTransaction::Rare()
{
    TExtraFields &x = Extra();
    if (!x.Rare)
        x.Rare = std::make_unique<TRareFields>();
    return *x.Rare;
}

// A million-row statement holds a million of these: the size stays within
// the allocator's 224-byte class on 64-bit systems.
static_assert(sizeof(void *) != 8 || sizeof(TParsedTransaction) <= 224);

const QString &TParsedTransaction::Cleared() const
{
    if (FClearedMark)
        return TextRules::AsciiLetter(FClearedMark);
    return RareOrNull() ? RareOrNull()->Cleared : EmptyText();
}

void TParsedTransaction::SetCleared(const QString &v)
{
    // Code 0 is excluded because FClearedMark uses it for "no mark here".
    const bool mark = v.size() == 1 && v.front().unicode() > 0 && v.front().unicode() < 128;
    FClearedMark = mark ? v.front().unicode() : 0;
    // Each branch overwrites the other storage place, so an old mark cannot resurface: "**"
    // followed by "X" leaves code 88 and an empty rare text. Clearing a mark allocates nothing
    // when there are no rare fields.
    if (!mark && (!v.isEmpty() || RareOrNull()))
        Rare().Cleared = v;
    else if (RareOrNull())
        Rare().Cleared = QString();
    FTouched = true;
}

TParsedTransaction::TSideFields &TParsedTransaction::Side()
{
    if (!FSide)
        FSide = std::make_unique<TSideFields>();
    return *FSide;
}

// This overload allocates the list even for a caller that only reads; the const one does not.
QList<TParsedTransaction *> &TParsedTransaction::Split()
{
    if (!FSplit)
        FSplit = std::make_unique<QList<TParsedTransaction *>>();
    return *FSplit;
}

// Drops any earlier mapping, so a mapped payee has to be set after the payee.
void TParsedTransaction::SetPayee(QString v)
{
    FPayee = std::move(v);
    FMappedIsPayee = true;
    if (FSide)
        FSide->MappedPayee = QString();
    FTouched = true;
}

// Nullness is compared separately because QString's == treats a null and an empty text as equal.
void TParsedTransaction::SetMappedPayee(const QString &v)
{
    // Mostly the mapping leaves a payee as it is: then nothing is stored.
    if (v.isNull() == FPayee.isNull() && v == FPayee) {
        FMappedIsPayee = true;
        if (FSide)
            FSide->MappedPayee = QString();
    } else {
        // The side fields must exist before the flag goes false: MappedPayee() then dereferences
        // FSide without a check.
        Side().MappedPayee = v;
        FMappedIsPayee = false;
    }
    FTouched = true;
}

void TParsedTransaction::RewritePayee(const QString &v)
{
    // Has to run before the overwrite, while FPayee still holds the old text. Rewriting "ACME 12"
    // to "Acme" leaves MappedPayee at "ACME 12".
    KeepMappedPayee();
    FPayee = v;
}

void TParsedTransaction::KeepMappedPayee()
{
    if (!FMappedIsPayee)
        return;
    Side().MappedPayee = FPayee;
    FMappedIsPayee = false;
}

void TParsedTransaction::SetDate(TDate v)
{
    // Must come before FDate changes: with a stale range, the old date would otherwise be lost to
    // the next rescan.
    if (FAccount && FAccountIndex >= 0)
        FAccount->NoteDateChange(this, FDate);
    FDate = v;
    FTouched = true;
    // Only the first non-zero date is copied; later changes of the date leave InitiatedDate alone.
    if (FInitiatedDate == 0.0)
        FInitiatedDate = v;
    // The QIF reader binds a transaction to its account before it reads the
    // date line, so the range has to follow the date.
    if (FAccount)
        FAccount->UpdateMinMaxDateForTransaction(this);
}

void TParsedTransaction::SetRawCategory(QString v)
{
    FRawCategory = std::move(v);
    FHasCategory = true;
    FTouched = true;
}

QString TParsedTransaction::RawJustCategory() const
{
    // QIF writes a category and its class as "Food/Trip"; a transfer
    // ("[Savings]") has no "/" and stays whole.
    const qsizetype slash = FRawCategory.indexOf(QLatin1Char('/'));
    return slash >= 0 ? FRawCategory.left(slash) : FRawCategory;
}

// Clears both sides first, so at most one is non-zero: -12.5 gives 0 in and 12.5 out.
void TParsedTransaction::SetAmount(double v)
{
    FAmountIn = 0.0;
    FAmountOut = 0.0;
    if (v > 0.0)
        FAmountIn = v;
    else if (v < 0.0)
        FAmountOut = -v;
    FTouched = true;
}

// The derived price ignores the signs of amount, commission and quantity, and is not stored. An
// amount of -105 with commission 5 and quantity 3 gives 100 / 3, rounded to 33.3333. The
// zero-quantity check also prevents a division by zero.
double TParsedTransaction::Price() const
{
    const double stored = FExtra ? FExtra->Price : 0.0;
    const double quantity = Quantity();
    const double amount = Amount();
    if (stored != 0.0 || quantity == 0.0 || amount == 0.0)
        return stored;
    // Four decimals, ties to even (the default rounding mode).
    const double price = (std::fabs(amount) - std::fabs(Commission())) / std::fabs(quantity);
    return std::nearbyint(price * 10000.0) / 10000.0;
}

// The parent test comes first, so a transaction flagged as both gives 0. A parent of 100 with
// parts of 60 and 40 thus adds up to 100, not 200.
double TParsedTransaction::SplitAmount() const
{
    if (FSplitParent)
        return 0.0;
    if (FSplitPart)
        return FSplitAmount;
    return Amount();
}

QString TParsedTransaction::Notes() const
{
    return TextRules::Trim(FMemo + QLatin1Char(' ') + Reference2());
}

// A null entry in the list counts as a missing part.
double TParsedTransaction::GetSplitAmounts(int part) const
{
    const QList<TParsedTransaction *> &parts = Split();
    if (part < 0 || part >= parts.size() || !parts.at(part))
        return 0.0;
    return parts.at(part)->SplitAmount();
}

QString TParsedTransaction::GetSplitCategory(int part) const
{
    const QList<TParsedTransaction *> &parts = Split();
    if (part < 0 || part >= parts.size() || !parts.at(part))
        return QString();
    return parts.at(part)->RawCategory();
}

QString TParsedTransaction::AccountName() const
{
    return FAccount ? FAccount->AccountName() : QString();
}

QString TParsedTransaction::AccountRawType() const
{
    return FAccount ? FAccount->AccountRawType() : QString();
}

QString TParsedTransaction::BankID() const
{
    return FAccount ? FAccount->BankID() : QString();
}

QString TParsedTransaction::Currency() const
{
    return FAccount ? FAccount->Currency() : QString();
}

// Gives the joined form, such as "123-456", when the account has a differing sub-account.
QString TParsedTransaction::AccountID() const
{
    return FAccount ? FAccount->GetAccountID() : QString();
}

quint8 TParsedTransaction::AccountType() const
{
    return FAccount ? FAccount->AccountType() : 0;
}

// Unlike AccountID(), this takes the parent's plain account number, without its sub-account.
QString TParsedTransaction::ParentAccountID() const
{
    const TParsedAccount *parent = FAccount ? FAccount->ParentAccount() : nullptr;
    return parent ? parent->AccountID() : QString();
}

QString TParsedTransaction::ParentAccountName() const
{
    const TParsedAccount *parent = FAccount ? FAccount->ParentAccount() : nullptr;
    return parent ? parent->AccountName() : QString();
}

// An empty name clears the identifier and type but leaves the ticker. A name the registry does not
// know changes nothing.
void TParsedTransaction::PopulateSecurityByName()
{
    if (!SecurityRegistry())
        return;
    if (SecurityName().isEmpty()) {
        if (FExtra) {
            FExtra->SecurityID.clear();
            FExtra->SecurityType.clear();
        }
        return;
    }
    if (const TSecurity *s = FindSecurityByName(SecurityName())) {
        TExtraFields &x = Extra();
        x.SecurityID = s->ID;
        x.SecurityType = s->TypeID;
        x.Ticker = s->Ticker;
    }
}

// The lookup key is type, colon, identifier, so the type must be set beforehand too. Without a
// match the name and ticker stay as they were.
void TParsedTransaction::PopulateSecurityById()
{
    if (!SecurityRegistry() || SecurityID().isEmpty())
        return;
    if (const TSecurity *s = FindSecurity(SecurityType() + QLatin1Char(':') + SecurityID())) {
        TExtraFields &x = Extra();
        x.SecurityName = s->Name;
        x.Ticker = s->Ticker;
    }
}
