/*
 * Works out with which number, type, currency and bank fields each loaded account is written.
 * Recipes sit in two lists, stored and for this run, looked up by a trimmed, case-folded source
 * name. ApplyAccountRecipes names the source of an account, lays the run's recipe over the stored
 * one, puts the result on the account as its targets and then asks OFXStatementFrame for the final
 * values, in that order. The rows it returns feed the merge check, its warnings and the account
 * listing. Read has to run first for remembered recipes to count.
 */
#include "app/AccountRecipes.h"

#include "app/OutputSettings.h"
#include "formats/OFXStatementFrame.h"
#include "formats/OFXText.h"
#include "formats/OFXWriterSettings.h"
#include "model/Date.h"
#include "model/ParsedAccount.h"
#include "model/TextRules.h"
#include "support/Storage.h"

#include <QFileInfo>
#include <QHash>

using TextRules::Trim;

namespace {

// The one key used to compare sources, so " Checking" and "CHECKING" are the same account.
QString Folded(const QString &source) { return Trim(source).toCaseFolded(); }

// The pointer leads into the list itself and holds until the list is next changed; null means no
// entry.
const TAccountRecipe *Find(const QList<QPair<QString, TAccountRecipe>> &list, const QString &source)
{
    const QString folded = Folded(source);
    for (const auto &entry : list) {
        if (Folded(entry.first) == folded)
            return &entry.second;
    }
    return nullptr;
}

// Keeps at most one entry per folded source: the old one is removed before the new one goes to the
// end. An empty recipe is not added, so putting one is the same as removing the source.
void Put(QList<QPair<QString, TAccountRecipe>> &list, const QString &source, const TAccountRecipe &recipe)
{
    const QString folded = Folded(source);
    list.removeIf([&](const auto &entry) { return Folded(entry.first) == folded; });
    if (!recipe.IsEmpty())
        list.append({Trim(source), recipe});
}

// The type word written for a kind code.
QString TypeWord(int kind)
{
    // Kinds without a case of their own, bank accounts among them, are written as CHECKING.
    switch (kind) {
    case OFXStatementFrame::kCreditCard:
        return QStringLiteral("CREDIT CARD");
    case OFXStatementFrame::kInvestment:
        return QStringLiteral("INVESTMENT");
    case OFXStatementFrame::kCreditLine:
        return QStringLiteral("CREDITLINE");
    case OFXStatementFrame::kSavings:
        return QStringLiteral("SAVINGS");
    default:
        return QStringLiteral("CHECKING");
    }
}

// What the file made of an account, in the words of a QIF type header.
QString KindWord(int kind)
{
    static const QHash<int, QString> words = {
        {1, QStringLiteral("Bank")},       {2, QStringLiteral("CCard")},      {3, QStringLiteral("Cash")},
        {4, QStringLiteral("Invst")},      {5, QStringLiteral("Oth A")},      {6, QStringLiteral("Oth L")},
        {7, QStringLiteral("Creditline")}, {8, QStringLiteral("Savings")},
    };
    return words.value(kind, QStringLiteral("Unknown"));
}

// A QIF account block names its account ("!Account" then "NChecking"); an
// account made by a type header alone carries the type as its name.
bool FromAccountBlock(const TParsedAccount &account)
{
    return account.GetAccountID().isEmpty() && !account.AccountName().isEmpty()
           && account.AccountName() != account.AccountRawType();
}

// Zero or a negative day number is shown as a dash, so an account without a date still fills its
// column.
QString DayText(double day)
{
    return day > 0.0 ? DateUtil::ToQDate(day).toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

} // namespace

// Fields are taken by position and trimmed; a sixth and later ones are ignored. "123456;
// savings;usd" gives the number 123456, the type in the list's own spelling, the currency USD, and
// an empty bank and branch. A type word the list does not have stays as typed, and it is up to the
// caller to refuse it.
TAccountRecipe TAccountRecipe::Parse(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(';'));
    TAccountRecipe r;
    QString *targets[] = {&r.AccountID, &r.AccountType, &r.Currency, &r.BankID, &r.BranchID};
    for (qsizetype i = 0; i < fields.size() && i < 5; ++i)
        *targets[i] = Trim(fields.at(i));
    if (!r.AccountType.isEmpty()) {
        // Stored by hand in any case: "savings".
        for (const QString &word : TOutputSettings::AccountTypes()) {
            if (word.compare(r.AccountType, Qt::CaseInsensitive) == 0)
                r.AccountType = word;
        }
    }
    r.Currency = r.Currency.toUpper();
    return r;
}

// Just the empty fields at the end are dropped. Those in front must stay, because Parse goes by
// position: a recipe with nothing but a bank ID becomes ";;;BANKID", and an empty recipe an empty
// string.
QString TAccountRecipe::Format() const
{
    QStringList fields = {AccountID, AccountType, Currency, BankID, BranchID};
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields.join(QLatin1Char(';'));
}

bool TAccountRecipe::IsEmpty() const
{
    return AccountID.isEmpty() && AccountType.isEmpty() && Currency.isEmpty() && BankID.isEmpty()
           && BranchID.isEmpty();
}

// An empty field in over never clears one here: "111111;SAVINGS;EUR" with "222222" laid over it
// gives "222222;SAVINGS;EUR".
TAccountRecipe TAccountRecipe::With(const TAccountRecipe &over) const
{
    TAccountRecipe r = *this;
    for (auto field : {&TAccountRecipe::AccountID, &TAccountRecipe::AccountType, &TAccountRecipe::Currency,
                       &TAccountRecipe::BankID, &TAccountRecipe::BranchID}) {
        if (!(over.*field).isEmpty())
            r.*field = over.*field;
    }
    return r;
}

QString AccountSource(const TParsedAccount &account)
{
    const QString id = Trim(account.GetAccountID());
    if (!id.isEmpty()) {
        const QString bank = Trim(account.BankID());
        // A card statement has no bank ID; a bank's account number is only
        // unique with its bank's.
        if (bank.isEmpty() || account.AccountType() == OFXStatementFrame::kCreditCard)
            return id;
        // Bank "111" with account "123456" gives the source "111 123456".
        return bank + QLatin1Char(' ') + id;
    }
    if (FromAccountBlock(account))
        return Trim(account.AccountName());
    // The folder is left out, so a file keeps its recipe when it is moved, and files of the same
    // name in different folders share one.
    return QFileInfo(account.FileName()).fileName();
}

const QString &TAccountRecipes::Section()
{
    static const QString name = QStringLiteral("accounts");
    return name;
}

// Replaces the stored recipes and leaves those of the run alone. Since Put removes the earlier
// entry, the last of several lines whose names differ just in case wins.
void TAccountRecipes::Read(TStorage &store)
{
    FStored.clear();
    for (const auto &entry : store.ReadSection(Section()))
        Put(FStored, entry.first, TAccountRecipe::Parse(entry.second));
}

// An empty recipe is formatted as an empty string, and a line with an empty value is read back as
// no recipe at all.
void TAccountRecipes::Remember(TStorage &store, const QString &source, const TAccountRecipe &recipe)
{
    Put(FStored, source, recipe);
    store.WriteSectionString(Section(), Trim(source), recipe.Format());
}

void TAccountRecipes::SetForRun(const QString &source, const TAccountRecipe &recipe)
{
    const TAccountRecipe *old = Find(FRun, source);
    // With returns a new recipe before Put removes the entry that old points to. Repeated calls
    // for one source add up: a number given first and a currency given later are both kept.
    Put(FRun, source, old ? old->With(recipe) : recipe);
}

TAccountRecipe TAccountRecipes::Stored(const QString &source) const
{
    const TAccountRecipe *stored = Find(FStored, source);
    return stored ? *stored : TAccountRecipe();
}

TAccountRecipe TAccountRecipes::ForRun(const QString &source) const
{
    const TAccountRecipe *run = Find(FRun, source);
    return run ? *run : TAccountRecipe();
}

std::vector<TAccountOutput> ApplyAccountRecipes(const QList<TParsedAccount *> &accounts,
                                                const TAccountRecipes &recipes, const TOFXWriterSettings &settings)
{
    std::vector<TAccountOutput> outputs;
    // Accounts of one file and statement group that name no number: the
    // first keeps the panel's, the others get a suffix.
    QHash<QString, int> numberless;
    for (TParsedAccount *account : accounts) {
        // Null entries and accounts without transactions get no row, so an index into the result
        // is not an index into accounts.
        if (!account || !account->HasTransactions())
            continue;
        TAccountOutput out;
        out.Account = account;
        out.Source = AccountSource(*account);
        out.Kind = KindWord(account->AccountType());
        out.Rows = int(account->Transactions().size());
        out.First = account->MinDate();
        out.Last = account->MaxDate();

        const TAccountRecipe recipe = recipes.Stored(out.Source).With(recipes.ForRun(out.Source));
        // The targets are set even when the recipe leaves them empty, which wipes what an earlier
        // call put on the same account. The OFXStatementFrame functions below are given the
        // settings and the account but not the recipe, so its choices can reach them through these
        // targets alone.
        account->SetTargetAccountType(recipe.AccountType.isEmpty() ? 0
                                                                   : TParsedAccount::GetAccountType(recipe.AccountType));
        account->SetTargetCurrency(recipe.Currency);
        account->SetTargetBankID(recipe.BankID);
        account->SetTargetBranchID(recipe.BranchID);
        QString number = recipe.AccountID;
        // An account "number" without a digit (a CSV account column of
        // "Checking", "Savings") names no number either.
        if (number.isEmpty() && OFXText::DigitsOf(account->GetAccountID()).isEmpty()) {
            const int group = OFXStatementFrame::GroupOf(OFXStatementFrame::KindOf(settings, account));
            // The count runs per file and statement group; the line break keeps the file name and
            // the group number from running together.
            const QString key = account->FileName() + QLatin1Char('\n') + QString::number(group);
            const int seen = numberless.value(key, 0) + 1;
            numberless.insert(key, seen);
            if (seen > 1) {
                // With a panel number of 12345678 the third such account of a group gets
                // 123456783. The count includes the first account, so suffixes start at 2.
                number = OFXText::DigitsOf(settings.DefaultAccountID) + QString::number(seen);
                out.OwnNumber = true;
            } else if (!account->GetAccountID().isEmpty()) {
                // The first account keeps the panel's number. With no ID of its own the target may
                // stay empty, but an ID such as "Checking" would otherwise stand, so here the
                // number is set outright.
                number = settings.DefaultAccountID;
            }
        }
        account->SetTargetAccountID(number);
        out.AccountID = OFXStatementFrame::AccountIDOf(settings, account);
        out.AccountType = TypeWord(OFXStatementFrame::KindOf(settings, account));
        out.Currency = OFXStatementFrame::CurrencyOf(settings, account);
        out.BankID = recipe.BankID.isEmpty() ? settings.DefaultBankID : recipe.BankID;
        out.BranchID = recipe.BranchID.isEmpty() ? settings.BranchID : recipe.BranchID;
        outputs.push_back(out);
    }
    return outputs;
}

QList<QPair<int, int>> AccountMergePairs(const std::vector<TAccountOutput> &outputs)
{
    QList<QPair<int, int>> pairs;
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            const TAccountOutput &a = outputs[i];
            const TAccountOutput &b = outputs[j];
            // Only cards and investments are groups apart: CHECKING and SAVINGS fail both tests
            // alike and count as the same group, while CHECKING and CREDIT CARD differ in the
            // first.
            const bool sameGroup =
                (a.AccountType == u"CREDIT CARD") == (b.AccountType == u"CREDIT CARD")
                && (a.AccountType == u"INVESTMENT") == (b.AccountType == u"INVESTMENT");
            // Equal sources are passed over, since they are one account met twice, as in two
            // monthly files. Three different sources with one number give three pairs: 0-1, 0-2
            // and 1-2.
            if (sameGroup && a.AccountID == b.AccountID && Folded(a.Source) != Folded(b.Source))
                pairs.append({int(i), int(j)});
        }
    }
    return pairs;
}

QStringList AccountMergeWarnings(const std::vector<TAccountOutput> &outputs)
{
    QStringList lines;
    for (const auto &[i, j] : AccountMergePairs(outputs)) {
        const TAccountOutput &a = outputs[size_t(i)];
        const TAccountOutput &b = outputs[size_t(j)];
        // All four values go into one arg call, which fills the places in a single pass, so a "%1"
        // inside a file name is not taken for a place.
        const QString line = QStringLiteral("accounts '%1' and '%2' are both written as %3 %4: the target program will "
                                            "merge them (give one its own number with --account '%2=NUMBER')")
                                 .arg(a.Source, b.Source, a.AccountType, a.AccountID);
        // A source met in two files pairs twice with the same other account and gives the same
        // text; it is said once.
        if (!lines.contains(line))
            lines << line;
    }
    return lines;
}

QString AccountListLine(const TAccountOutput &output)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6 %7 %8")
        .arg(output.Source, output.Kind, QString::number(output.Rows), DayText(output.First), DayText(output.Last),
             output.AccountID, output.AccountType, output.Currency);
}
