#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class TParsedAccount;
class TStorage;
struct TOFXWriterSettings;

// The output settings one source account is written with, as the user chose
// them. An empty field leaves the value to what the file says or the output
// panel holds.
struct TAccountRecipe
{
    QString AccountID;
    QString AccountType; // a word of TOutputSettings::AccountTypes()
    QString Currency;
    QString BankID;
    QString BranchID;

    // The stored form "ACCTID;TYPE;CURRENCY;BANKID;BRANCHID"; missing fields
    // at the end are empty.
    static TAccountRecipe Parse(const QString &text);
    QString Format() const;
    bool IsEmpty() const;
    // This recipe with the fields that over sets put in their place.
    TAccountRecipe With(const TAccountRecipe &over) const;
    bool operator==(const TAccountRecipe &) const = default;
};

// The name an account of a loaded file is known by from one load to the
// next: the bank ID and account ID of an OFX bank account, the account ID of
// a card, the name of a QIF account block, else the file's name.
QString AccountSource(const TParsedAccount &account);

// The recipes remembered per source (section [accounts] of the settings
// file) and those given for one run, which come first.
class TAccountRecipes
{
public:
    static const QString &Section();

    void Read(TStorage &store);
    // Remembers a recipe in the store and here; an empty one forgets it.
    // Lines of other accounts are left as they are.
    void Remember(TStorage &store, const QString &source, const TAccountRecipe &recipe);
    // For this run only.
    void SetForRun(const QString &source, const TAccountRecipe &recipe);
    // Sources compare without regard to case, as the settings file's keys do.
    TAccountRecipe Stored(const QString &source) const;
    TAccountRecipe ForRun(const QString &source) const;

private:
    QList<QPair<QString, TAccountRecipe>> FStored;
    QList<QPair<QString, TAccountRecipe>> FRun;
};

// One account as it will be written.
struct TAccountOutput
{
    TParsedAccount *Account = nullptr;
    QString Source;
    QString Kind; // what the file made of it: "Bank", "Credit card", ...
    int Rows = 0;
    double First = 0.0, Last = 0.0;
    QString AccountID; // as written: digits, at least six
    QString AccountType;
    QString Currency;
    QString BankID, BranchID; // as written for a bank account
    bool OwnNumber = false; // a number given to one of several accounts of a file that names none
};

// Gives each account the recipe of its source: the run's over the stored
// one; empty fields leave the file's or the panel's values. Of the
// accounts of one file and statement group that name no number (the blocks
// of a QIF file with several accounts), the first gets the panel's number
// and each other one the panel's number with a suffix of its own
// ("123456782" for the second), so that the target keeps them apart. Returns every account with what
// it will be written with.
std::vector<TAccountOutput> ApplyAccountRecipes(const QList<TParsedAccount *> &accounts,
                                                const TAccountRecipes &recipes, const TOFXWriterSettings &settings);

// The pairs of accounts (indexes into outputs) that would be written with
// the same kind and number, which the target merges into one account.
QList<QPair<int, int>> AccountMergePairs(const std::vector<TAccountOutput> &outputs);

// One warning line for each pair of accounts that would be written with the
// same kind and number, which the target merges into one account.
QStringList AccountMergeWarnings(const std::vector<TAccountOutput> &outputs);

// "SOURCE<TAB>KIND<TAB>ROWS<TAB>FIRST<TAB>LAST<TAB>ACCTID TYPE CURRENCY"
QString AccountListLine(const TAccountOutput &output);
