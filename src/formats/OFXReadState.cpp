/*
 * Builds the state that one reading starts from, keeps its collected transaction fields readable
 * when the text under them goes, and holds the table that sends each tag to its handler. Handle
 * looks a tag up here first and turns to OtherRowOf only when no row matches. A matched row then
 * gives the handler, the scope checked against the open statement, and the field to fill.
 */
#include "formats/OFXReadState.h"

#include "formats/OFXTokenizer.h"
#include "support/platform/LocaleFacts.h"

// notes and accounts are held by reference and must outlive this object. The decimal separator is
// copied once, so it stays the same for the whole reading.
TOFXReadState::TOFXReadState(const QString &fileName, TReaderDiagnostics &notes, TAccountOwner &accounts)
    : FFileName(fileName), FDecimalSeparator(LocaleFacts().DecimalSeparator), FRows(TagRows()), FNotes(notes),
      FAccountOwner(accounts)
{
}

// Must run while piece is still readable, since the copies are made from it. Only FFields needs
// this: the other kept texts are strings of their own.
void TOFXReadState::KeepBeyond(QStringView piece)
{
    for (TFieldText &field : FFields) {
        if (OFXWithin(field.View, piece)) {
            field.Copy = field.View.toString();
            // The view now points into this entry's own Copy, so changing Copy later without
            // resetting View would leave the view dangling.
            field.View = field.Copy;
        }
    }
}

const TOFXTagTable<TOFXReadState::TTagRow> &TOFXReadState::TagRows()
{
    using S = TOFXReadState;
    // A tag met while no statement is open needs this scope: were "<STMTRS>" limited to
    // statements, Handle would drop it and none could open.
    constexpr TScope anywhere = TScope::Anywhere;
    constexpr TScope statement = TScope::Statement;
    // Keys are whole tags in upper case, brackets included. "</FITID>" has no row, so OtherRowOf
    // takes it, finds "<FITID>" here and passes it over. Rows that name no field keep -1.
    // "<AVAILBAL>" shares the handler of "</LEDGERBAL>", so the ledger balance ends there even if
    // its end tag was left out.
    static const TOFXTagTable<TTagRow> rows = {
        {u"<SECLIST>", {&S::SecurityListStart, anywhere}},
        {u"</SECLIST>", {&S::SecurityListEnd, anywhere}},
        {u"</SECINFO>", {&S::SecurityInfoEnd, anywhere}},
        {u"<SECNAME>", {&S::SecurityName, anywhere}},
        {u"<TICKER>", {&S::Ticker, anywhere}},
        {u"<UNIQUEID>", {&S::UniqueId, anywhere, fUniqueId}},
        {u"<UNIQUEIDTYPE>", {&S::UniqueIdType, anywhere, fUniqueIdType}},

        {u"<STMTRS>", {&S::BankStatementStart, anywhere}},
        {u"<CCSTMTRS>", {&S::CardStatementStart, anywhere}},
        {u"<INVSTMTRS>", {&S::InvestmentStatementStart, anywhere}},
        {u"<BANKTRANLIST>", {&S::TransactionListStart, anywhere}},
        {u"<INVTRANLIST>", {&S::TransactionListStart, anywhere}},
        {u"</BANKTRANLIST>", {&S::TransactionListEnd, statement}},
        {u"</INVTRANLIST>", {&S::TransactionListEnd, statement}},
        {u"</STMTRS>", {&S::StatementEnd, anywhere}},
        {u"</CCSTMTRS>", {&S::StatementEnd, anywhere}},
        {u"</INVSTMTRS>", {&S::StatementEnd, anywhere}},
        {u"<ACCTID>", {&S::AccountId, statement}},
        {u"<CCACCTTO>", {&S::CardToAccountStart, statement}},
        {u"</CCACCTTO>", {&S::ToAccountEnd, statement}},
        {u"<BANKACCTTO>", {&S::BankToAccountStart, statement}},
        {u"</BANKACCTTO>", {&S::ToAccountEnd, statement}},
        {u"<BANKID>", {&S::BankId, statement}},
        {u"<BRANCHID>", {&S::BranchId, statement}},
        {u"<INTU.BID>", {&S::IntuBid, statement}},
        {u"<ORG>", {&S::Organization, statement}},
        {u"<FID>", {&S::OrganizationId, statement}},
        {u"<ACCTTYPE>", {&S::AccountType, statement}},
        {u"<CURDEF>", {&S::Currency, statement}},
        {u"<LEDGERBAL>", {&S::LedgerBalanceStart, statement}},
        {u"<AVAILBAL>", {&S::LedgerBalanceEnd, statement}},
        {u"</LEDGERBAL>", {&S::LedgerBalanceEnd, statement}},
        {u"<BALAMT>", {&S::BalanceAmount, statement}},

        {u"<STMTTRN>", {&S::TransactionStart, statement}},
        {u"</STMTTRN>", {&S::TransactionEnd, statement}},
        {u"<TRNTYPE>", {&S::FieldValue, statement, fTrnType}},
        {u"<DTPOSTED>", {&S::FieldValue, statement, fDtPosted}},
        {u"<DTUSER>", {&S::FieldValue, statement, fDtUser}},
        {u"<DTSETTLE>", {&S::FieldValue, statement, fDtSettle}},
        {u"<DTTRADE>", {&S::FieldValue, statement, fDtTrade}},
        // Bank transactions carry TRNAMT, investment transactions TOTAL.
        {u"<TRNAMT>", {&S::FieldValue, statement, fAmount}},
        {u"<TOTAL>", {&S::FieldValue, statement, fAmount}},
        {u"<FITID>", {&S::FieldValue, statement, fFitId}},
        {u"<NAME>", {&S::FieldValue, statement, fName}},
        {u"<MEMO>", {&S::FieldValue, statement, fMemo}},
        {u"<CHECKNUM>", {&S::FieldValue, statement, fCheckNum}},
        {u"<UNITS>", {&S::FieldValue, statement, fUnits}},
        {u"<UNITPRICE>", {&S::FieldValue, statement, fUnitPrice}},
        {u"<MARKUP>", {&S::FieldValue, statement, fMarkup}},
        {u"<COMMISSION>", {&S::FieldValue, statement, fCommission}},
        {u"<FEES>", {&S::FieldValue, statement, fFees}},
        {u"<OPTSELLTYPE>", {&S::FieldValue, statement, fOptSellType}},
        {u"<OPTBUYTYPE>", {&S::FieldValue, statement, fOptBuyType}},
    };
    return rows;
}
