/*
 * Picks the help text for a control from its name and lets the texts be replaced at run time. A
 * constant table ties keywords to numeric keys and English wording, while the wording shown comes
 * from one hash, filled from that table on first use and shared by the static methods. A lookup
 * finds the key in the table and then takes the text from the hash, so a replaced text shows from
 * the next call on. The set of keys stays fixed; only the texts change.
 */
#include "app/HintHelper.h"

#include "recognize/MatchHelper.h"

#include <QHash>

namespace {

// Row order matters, since the search stops at the first match: a name that fits two rows gets the
// upper one.
struct THintRow
{
    int Key;
    const char *Keywords; // comma text of quoted words, as the keyword matcher takes it
    const char *English;
};

// Tried from top to bottom; the last row, without keywords, is the general hint.
const THintRow HintRows[] = {
    {10439, R"("AmountSign")",
     "Use Change +/- to reverse amount signs for whole file. Useful for credit card files with positive amounts for expenses"},
    {10440, R"("AccountType")",
     "Account Type is important as the account type from your file is used to show you existing accounts"},
    {10441, R"("AccountNumber","Account#")",
     "Account ID(#,number) is important for multiple accounts. Use different number for different accounts."},
    {10442, R"("AccountName")",
     "Account Name on the QIF file must match the account name in the accounting software. Check the tutorial for all details."},
    {10443, R"("Balance")",
     "Balance is not important as you are importing transactions, buy you can set it your software uses it."},
    {10444, R"("BankID")", "Bank ID can be any number, unless you specifically want to set it."},
    {10445, R"("BranchID")", "Branch ID is optional in most cases, and you can set it if needed by your accounting software."},
    {10446, R"("Currency")",
     "Currency should USD even for non-USD accounts for QB USA edition. For Canadian and UK editions, currency is not important."},
    {10447, R"("Cleared")", "To set imported transactions as cleared, use the \"Mark transactions as cleared\" checkbox."},
    {10450, R"("DateFormat")",
     "Check with your accounting software for expected format, in many cases it has to be the system where you import data, expect for Quicken and Quickbooks."},
    {10451, R"("DeterministicReference")",
     "Unless your file assigns them, transaction IDs are made from account, date, amount, payee and check number, so rows shared by overlapping files get the same IDs. Tick \"Legacy transaction IDs\" only to keep the IDs of earlier versions."},
    {10452, R"("DetectCreditCard")",
     "Some credit card files have expenses as positive amounts. For some cases this can be detected and reversed. Use \"Change +/-\" to make expenses negative."},
    {10453, R"("Duplicate")",
     "When payee or memo is missing, fill payee or memo from each other. This helps as different software may show only payee or memo during import."},
    {10454, R"("Encoding")", "For non-lating characters, use Encoding to save the file in expected codepage."},
    {10455, R"("FieldSeparator")",
     "CSV files separate fields with coma, semicolon or tab. If the converter does not detect it correctly, set it manually."},
    {10456, R"("INTUBID")", "INTU.BID defines bank label shown during import. Keep default value if your bank is not listed."},
    {10457, R"("LimitMemo")", "Some software does not import long memos, for example, Quicken limits memo to 63 characters."},
    {10458, R"("NoBodyDetection")",
     "Some CSV files have additional info that is skipped. If actual transactions are skipped set \"Parse as is\" checkbox."},
    {10459, R"("OpenAfter")",
     "Set \"Open After Save\" to open application handling converted files to start import right after the conversion."},
    {10460, R"("Target")",
     "Accounting software has different expectactions for the same format. Choose correct application before converting."},
    {10461, nullptr,
     "Hover your mouse over things that are not clear. Visit Help page to see a brief introduction about how the process works"},
};

// Keys 10448 and 10449 hold texts on the date formats other accounting
// programs expect; no control asks for them, but a language file fills them.
const int UnusedHintKeys[] = {10448, 10449};

// Must stay equal to the key of the row without keywords: GetHint looks it up directly, and a key
// the hash lacks would give an empty hint.
const int GeneralHintKey = 10461;

QHash<int, QString> EnglishTexts()
{
    QHash<int, QString> texts;
    for (const THintRow &row : HintRows)
        texts.insert(row.Key, QString::fromUtf8(row.English));
    // Without an entry here SetHintText would refuse these keys; they read as empty until a text
    // is set.
    for (int key : UnusedHintKeys)
        texts.insert(key, QString());
    return texts;
}

QHash<int, QString> &Texts()
{
    // Filled once, at the first call; the returned reference lets callers change this one copy.
    static QHash<int, QString> texts = EnglishTexts();
    return texts;
}

} // namespace

THintPackage THintHelper::GetHint(const QString &s, const QString &product)
{
    Q_UNUSED(product);
    THintPackage package;
    package.Hint = Texts().value(GeneralHintKey);
    if (s.isEmpty())
        return package;
    for (const THintRow &row : HintRows) {
        // The null test comes first because the general row has no keywords to convert. For
        // edOFXCurrency the seven rows above fail and "Currency" matches, giving the text of
        // 10446.
        if (row.Keywords && TMatchHelper::Match(s, QString::fromLatin1(row.Keywords), false, false)) {
            package.Hint = Texts().value(row.Key);
            break;
        }
    }
    return package;
}

bool THintHelper::IsHintKey(int key)
{
    return Texts().contains(key);
}

bool THintHelper::SetHintText(int key, const QString &text)
{
    // Needed because operator[] would insert an unknown key, and the list in HintKeys, built once,
    // would no longer agree with the hash.
    if (!IsHintKey(key))
        return false;
    Texts()[key] = text;
    return true;
}

QString THintHelper::HintText(int key)
{
    // An unknown key gives an empty string, and value() adds no entry for it.
    return Texts().value(key);
}

const QList<int> &THintHelper::HintKeys()
{
    // Sorted because a QHash has no fixed order. Building it once is enough, as neither
    // SetHintText nor ResetHintTexts changes the set of keys.
    static const QList<int> keys = [] {
        QList<int> k = Texts().keys();
        std::sort(k.begin(), k.end());
        return k;
    }();
    return keys;
}

void THintHelper::ResetHintTexts()
{
    // Assigns into the shared hash, which also empties 10448 and 10449 again.
    Texts() = EnglishTexts();
}
