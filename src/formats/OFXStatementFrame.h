#pragma once

#include <QLatin1StringView>
#include <QString>

class TParsedAccount;
class TOFXSink;
struct TOFXWriterSettings;

// The statement frame around the transaction blocks: which statement an
// account gets and the OFX names of its elements.
namespace OFXStatementFrame {

// Account kind codes of TParsedAccount.
enum : int {
    kBank = 1,
    kCreditCard = 2,
    kInvestment = 4,
    kCreditLine = 7,
    kSavings = 8,
};

// The account's kind, the default account type's kind when the account's
// is undetermined. A kind still unknown is written as a bank account.
int KindOf(const TOFXWriterSettings &settings, const TParsedAccount *account);
// The account number written: the chosen one, the account's own or the
// panel's, digits only, at least six of them.
QString AccountIDOf(const TOFXWriterSettings &settings, const TParsedAccount *account);
// The currency written: the chosen one, the account's own or the panel's.
QString CurrencyOf(const TOFXWriterSettings &settings, const TParsedAccount *account);

// Statements come in three groups: bank-like (kBank), kCreditCard, kInvestment.
int GroupOf(int kind);

// <name> and </name>.
void OpenElement(TOFXSink &out, QLatin1StringView name);
void CloseElement(TOFXSink &out, QLatin1StringView name);

} // namespace OFXStatementFrame
