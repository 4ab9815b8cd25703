#include "formats/OFXReadState.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include <memory>

void TOFXReadState::TransactionStart(const TTag &)
{
    StartTransaction();
}

void TOFXReadState::TransactionEnd(const TTag &)
{
    if (FInTransaction)
        FinishTransaction();
}

void TOFXReadState::FieldValue(const TTag &tag)
{
    if (FInTransaction)
        StoreField(tag.Field, tag.Value, tag.Lasting);
}

// A value that lasts is kept as a view; one joined from two lines is copied,
// as its buffer is reused.
void TOFXReadState::StoreField(int field, QStringView value, bool lasting)
{
    TFieldText &target = FFields[size_t(field)];
    if (lasting) {
        target.View = value;
    } else {
        target.Copy = value.toString();
        target.View = target.Copy;
    }
}

// A transaction left open (SGML files may leave out "</STMTTRN>") ends where
// the next begins.
void TOFXReadState::StartTransaction()
{
    if (FInTransaction)
        FinishTransaction();
    FInTransaction = true;
    ClearFields();
}

void TOFXReadState::FinishTransaction()
{
    if (!FCurrent) {
        FCurrent = new TParsedAccount(FFileName, &FAccountOwner);
        FAccounts.append(FCurrent);
    }
    auto t = std::make_unique<TParsedTransaction>();
    SetDates(*t);
    SetAmount(*t);
    SetTexts(*t);
    SetInvestmentFacts(*t);
    ++FFinished;
    t->SetRow(FFinished);
    FCurrent->AddTransaction(t.release());
    FInTransaction = false;
    ClearFields();
}

// The first date present of posted, user, settle and trade is the
// transaction's date, and stands in for the others that are missing.
void TOFXReadState::SetDates(TParsedTransaction &t) const
{
    TDate date = 0;
    for (const int field : {fDtPosted, fDtUser, fDtSettle, fDtTrade}) {
        if (Has(field)) {
            date = DateOf(field);
            t.SetDate(date);
            break;
        }
    }
    t.SetInitiatedDate(Has(fDtUser) ? DateOf(fDtUser) : date);
    t.SetSettleDate(Has(fDtSettle) ? DateOf(fDtSettle) : date);
    t.SetTradeDate(Has(fDtTrade) ? DateOf(fDtTrade) : date);
}

void TOFXReadState::SetAmount(TParsedTransaction &t) const
{
    if (!Has(fAmount))
        return;
    const double amount = AmountOf(fAmount);
    if (amount > 0)
        t.SetAmountIn(amount);
    else
        t.SetAmountOut(amount < 0 ? -amount : 0.0);
}

void TOFXReadState::SetTexts(TParsedTransaction &t)
{
    if (Has(fMemo))
        t.SetMemo(DecodedTextOf(fMemo, FMemos));
    if (Has(fName))
        t.SetPayee(DecodedTextOf(fName, FPayees));
    if (Has(fCheckNum))
        t.SetCheckNum(TextOf(fCheckNum));
    if (Has(fFitId))
        t.SetReference(TextOf(fFitId));
    if (Has(fTrnType))
        t.SetTransType(SharedTextOf(fTrnType, FTypes));
}

void TOFXReadState::ClearFields()
{
    for (TFieldText &field : FFields)
        field.View = {};
    FInvestmentAction.clear();
}
