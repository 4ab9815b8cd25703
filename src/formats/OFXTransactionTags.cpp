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
    FTransactionLine = TagLine();
    ClearFields();
}

void TOFXReadState::FinishTransaction()
{
    if (!FCurrent) {
        FCurrent = new TParsedAccount(FFileName, &FAccountOwner);
        FAccounts.append(FCurrent);
    }
    auto t = std::make_unique<TParsedTransaction>();
    QString problem;
    bool dateProblem = false;
    SetDates(*t);
    if (t->Date() == 0) {
        const int dated = Has(fDtPosted) ? fDtPosted : Has(fDtUser) ? fDtUser : Has(fDtSettle) ? fDtSettle : fDtTrade;
        NoteProblem(problem, Has(dated) ? QStringLiteral("unreadable date \"%1\"").arg(Field(dated).left(40))
                                        : QStringLiteral("no date"));
        dateProblem = true;
    }
    SetAmount(*t, problem);
    SetTexts(*t);
    SetInvestmentFacts(*t, problem);
    if (!problem.isEmpty())
        t->SetProblem(problem, FTransactionLine, dateProblem && !problem.contains(u';'));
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

void TOFXReadState::NoteProblem(QString &problem, const QString &why) const
{
    if (!problem.isEmpty())
        problem += QStringLiteral("; ");
    problem += why;
}

// A field that is there and is no amount ("NaN", ".", "1e308", twenty
// digits) is a problem of the row, never an amount of 0.
double TOFXReadState::ReadAmount(int field, const char *name, QString &problem) const
{
    double amount = 0;
    if (!TryStrToAmount(Field(field), amount)) {
        NoteProblem(problem, QStringLiteral("unreadable %1 \"%2\"").arg(QLatin1StringView(name), Field(field).left(40)));
        return 0;
    }
    return amount;
}

// A bank or card transaction needs its amount; an investment aggregate may
// have none (a split, a transfer of shares).
bool TOFXReadState::IsWhole() const
{
    const bool dated = Has(fDtPosted) || Has(fDtUser) || Has(fDtSettle) || Has(fDtTrade);
    return dated && (Has(fAmount) || !FInvestmentAction.isEmpty());
}

void TOFXReadState::SetAmount(TParsedTransaction &t, QString &problem) const
{
    if (!Has(fAmount)) {
        if (FInvestmentAction.isEmpty())
            NoteProblem(problem, QStringLiteral("no amount"));
        return;
    }
    const double amount = ReadAmount(fAmount, "amount", problem);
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

QString TOFXReadState::EndOfText()
{
    QString cut;
    if (FInTransaction) {
        if (IsWhole())
            FinishTransaction();
        else
            cut = QStringLiteral("inside a transaction that has no date or amount yet");
        FInTransaction = false;
        ClearFields();
    }
    if (cut.isEmpty() && FInTransactionList)
        cut = QStringLiteral("inside the transaction list");
    return cut;
}
