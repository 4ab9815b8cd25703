/*
 * Reads an ISO 20022 account message with a pull parser, from a whole string or piece by piece.
 * Parse serves both entry points: it ties a TXmlPieces to a TCamtRead, which goes down from
 * document to message to statement to entry. The element readers start just after a start tag and
 * must use up that element to its end tag, or the loop above them loses its place. An entry is
 * first gathered as TEntry and TDetail, then checked, then turned into one or more transactions in
 * FOut. Deliver runs after the reading has succeeded, so an error anywhere in the document keeps
 * it from being called.
 */
#include "formats/CamtReader.h"

#include "text/LineSource.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace {

// The namespace of every version of the three messages this reader takes.
const QRegularExpression &CamtNamespace()
{
    // Anchored at both ends because it is matched against a complete namespace: camt.053.001.08
    // passes, camt.055.001.08 and camt.053.001.8 do not. IsCamt searches inside a longer text and
    // so uses the pattern without anchors.
    static const QRegularExpression re(
        QStringLiteral("^urn:iso:std:iso:20022:tech:xsd:camt\\.05([234])\\.001\\.\\d\\d$"));
    return re;
}

// A pull reader over the pieces: where the text read so far ends inside an
// element, the next piece is added and the reading goes on.
class TXmlPieces
{
public:
    // One of the two sources is null. A whole text is added at once, and with no pieces to follow,
    // a premature end is then final.
    TXmlPieces(TTextPieces *pieces, const QString *whole) : FPieces(pieces)
    {
        if (whole)
            FXml.addData(*whole);
    }

    QXmlStreamReader &Xml() { return FXml; }

    QXmlStreamReader::TokenType Next()
    {
        // QXmlStreamReader can recover from a premature end: after addData the next readNext
        // resumes where it stopped. With pieces, the first call meets an empty reader and fetches
        // the first piece this way. It loops because a piece may end inside a tag again. Other
        // errors, or a premature end with no piece left, come back as Invalid.
        for (;;) {
            const QXmlStreamReader::TokenType t = FXml.readNext();
            if (t == QXmlStreamReader::Invalid && FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                && FPieces && FPieces->Next(FPiece)) {
                FXml.addData(FPiece);
                continue;
            }
            return t;
        }
    }

    // The next child of the element just started; false at its end.
    bool NextChild()
    {
        // The caller must consume the child through Text, Skip or a reader of its own before
        // calling again; otherwise the child's end tag would be taken for the parent's. Broken XML
        // also gives false, so a loop that ends here has to be followed by a look at Failed()
        // somewhere above.
        for (;;) {
            switch (Next()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Invalid: return false;
            default: break;
            }
        }
    }

    // Compares the local name, so a namespace prefix (ns2:Ntry) makes no difference.
    bool Is(QLatin1StringView name) const { return FXml.name() == name; }

    // The text of the element just started, its children's included
    // (<Sts><Cd>BOOK</Cd></Sts> in later versions, <Sts>BOOK</Sts> in
    // earlier ones), trimmed; the reading stands at its end.
    QString Text()
    {
        // One text can arrive as several Characters tokens, for instance when a piece ends in the
        // middle of it, so they are appended. On broken input the part read so far is returned and
        // the error stays in the reader.
        QString text;
        int depth = 1;
        while (depth > 0) {
            switch (Next()) {
            case QXmlStreamReader::Characters:
                if (text.isEmpty())
                    text = FXml.text().toString();
                else
                    text += FXml.text();
                break;
            case QXmlStreamReader::StartElement: ++depth; break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Invalid: return text.trimmed();
            default: break;
            }
        }
        return text.trimmed();
    }

    void Skip()
    {
        // Starts at 1 for the element already opened. The loop ends on its own end tag, which
        // leaves NextChild ready for the next sibling.
        int depth = 1;
        while (depth > 0) {
            switch (Next()) {
            case QXmlStreamReader::StartElement: ++depth; break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Invalid: return;
            default: break;
            }
        }
    }

    // Also true for a document cut short, since the premature end remains as the error once the
    // pieces run out.
    bool Failed() const { return FXml.hasError(); }

private:
    QXmlStreamReader FXml;
    TTextPieces *FPieces;
    QString FPiece;
};

// An amount without its sign, which the messages give in a separate element. Value counts only
// when Given is true; a missing or unreadable amount leaves it false.
struct TAmount
{
    double Value = 0;
    QString Currency;
    bool Given = false;
};

// What one TxDtls says, kept as written. Amount stays not Given when the only amounts found are in
// another currency than the entry's.
struct TDetail
{
    TAmount Amount;          // its own amount in the entry's currency, when given
    QString Sign;            // CRDT or DBIT, when given
    QString Reference;       // Refs/AcctSvcrRef
    QString CheckNumber;     // Refs/ChqNb
    QString Debtor, Creditor, UltimateDebtor, UltimateCreditor;
    QStringList Unstructured; // RmtInf/Ustrd
    QString Additional;      // AddtlTxInf
};

// One Ntry, gathered whole before anything is judged, so the checks and the splitting see all of
// its details together.
struct TEntry
{
    TAmount Amount;
    QString Sign;
    QString Status;
    QString Booked, Value; // YYYY-MM-DD
    QString Reference;     // AcctSvcrRef
    QString EntryReference; // NtryRef
    QString Code;
    QString Additional;    // AddtlNtryInf
    std::vector<TDetail> Details;
};

// Walks one document and collects its accounts and transactions in FOut. It keeps references to
// the XML reader and the load callback, so both must outlive it.
class TCamtRead
{
public:
    TCamtRead(TXmlPieces &xml, const QString &fileName, const TLoadCallback &loadCallback, TAccountOwner *accounts)
        : FXml(xml), FOut(fileName, accounts), FLoad(loadCallback)
    {
    }

    TBankStatements &Out() { return FOut; }
    QString Error() const { return FError; }

    bool Read()
    {
        QXmlStreamReader &x = FXml.Xml();
        if (!FXml.NextChild())
            return Fail(x.hasError() ? x.errorString() : QStringLiteral("no XML document"));
        const QString ns = x.namespaceUri().toString();
        if (x.name() != QLatin1StringView("Document") || !CamtNamespace().match(ns).hasMatch())
            return Fail(QStringLiteral("not a camt.052, camt.053 or camt.054 message (document %1 in \"%2\")")
                            .arg(x.name().toString(), ns));
        // FStopped is tested before NextChild at each level: after a stop the parser stands in the
        // middle of the document, and the loops have to unwind without reading on.
        while (!FStopped && FXml.NextChild()) {
            // BkToCstmrAcctRpt, BkToCstmrStmt, BkToCstmrDbtCdtNtfctn
            while (!FStopped && FXml.NextChild()) {
                if (FXml.Is(QLatin1StringView("Stmt")) || FXml.Is(QLatin1StringView("Rpt"))
                    || FXml.Is(QLatin1StringView("Ntfctn"))) {
                    // False here is an error that gives up the whole document, not just this
                    // statement. A stop by the callback returns true.
                    if (!ReadStatement())
                        return false;
                } else {
                    FXml.Skip();
                }
            }
        }
        // NextChild ends the same way at the end of an element and on broken XML, so the error is
        // looked for here. A stop is no error: Read still returns true and Parse goes on to
        // Deliver.
        if (FXml.Failed() && !FStopped)
            return Fail(x.errorString());
        return true;
    }

private:
    // Always false, so that a caller can report and leave in one statement. The line is the
    // parser's present one; ReadEntry's own checks give the line where the entry began instead.
    bool Fail(const QString &what)
    {
        FError = FOut.Failure(FXml.Xml().lineNumber(), what);
        return false;
    }

    bool ReadStatement()
    {
        TParsedAccount *account = FOut.OpenStatement();
        while (!FStopped && FXml.NextChild()) {
            if (FXml.Is(QLatin1StringView("Acct")))
                ReadAccount(account);
            else if (FXml.Is(QLatin1StringView("Bal")))
                ReadBalance(account);
            else if (FXml.Is(QLatin1StringView("Ntry"))) {
                if (!ReadEntry())
                    return false;
            } else
                FXml.Skip();
        }
        // Closed on each way out of the loop but a failed entry, a stop included; only then is
        // broken XML reported.
        FOut.CloseStatement();
        if (FStopped)
            return true;
        return !FXml.Failed() || Fail(FXml.Xml().errorString());
    }

    void ReadAccount(TParsedAccount *account)
    {
        while (FXml.NextChild()) {
            // Spaces are taken out because an IBAN may be written in groups: "XX00 1234 5678"
            // becomes "XX0012345678".
            if (FXml.Is(QLatin1StringView("Id"))) {
                // <IBAN> or <Othr><Id>
                const QString id = FXml.Text().remove(QLatin1Char(' '));
                account->SetAccountID(id);
            } else if (FXml.Is(QLatin1StringView("Ccy"))) {
                account->SetCurrency(FXml.Text());
            } else if (FXml.Is(QLatin1StringView("Svcr"))) {
                ReadServicer(account);
            } else {
                FXml.Skip();
            }
        }
    }

    void ReadServicer(TParsedAccount *account)
    {
        // The code sits some levels down (Svcr/FinInstnId), so this walks into all elements
        // instead of naming the path. Text() uses up the end tag of the BIC, which is why depth
        // rises only in the other branch.
        int depth = 1;
        QXmlStreamReader &x = FXml.Xml();
        while (depth > 0) {
            const auto t = FXml.Next();
            if (t == QXmlStreamReader::StartElement) {
                if (FXml.Is(QLatin1StringView("BIC")) || FXml.Is(QLatin1StringView("BICFI")))
                    account->SetBankID(FXml.Text());
                else
                    ++depth;
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            } else if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument || x.hasError()) {
                return;
            }
        }
    }

    TAmount ReadAmount()
    {
        TAmount a;
        // The attribute has to be read first: Text() moves the parser on, and the start tag's
        // attributes are gone.
        a.Currency = FXml.Xml().attributes().value(QLatin1StringView("Ccy")).toString();
        const QString text = FXml.Text();
        bool ok = false;
        a.Value = text.toDouble(&ok);
        a.Given = ok && std::isfinite(a.Value);
        // Keeps the first bad amount of an entry for ReadEntry to report. One found in a balance
        // does not fail the load: the balance is left out, and the next entry clears the message.
        if (!a.Given && FAmountError.isEmpty())
            FAmountError = QStringLiteral("amount \"%1\" is not a number").arg(text);
        return a;
    }

    void ReadBalance(TParsedAccount *account)
    {
        // Gathered first and judged after the loop, because the type, the amount and the sign are
        // separate children and all three are needed.
        QString code;
        TAmount amount;
        QString sign;
        while (FXml.NextChild()) {
            if (FXml.Is(QLatin1StringView("Tp")))
                code = FXml.Text();
            else if (FXml.Is(QLatin1StringView("Amt")))
                amount = ReadAmount();
            else if (FXml.Is(QLatin1StringView("CdtDbtInd")))
                sign = FXml.Text();
            else
                FXml.Skip();
        }
        // The closing booked balance is the ledger balance; a report's
        // interim balances are not.
        if (code == QLatin1StringView("CLBD") && amount.Given) {
            // Amounts carry no minus sign: 250.00 marked DBIT is an overdrawn balance of -250.00.
            account->SetBalance(sign == QLatin1StringView("DBIT") ? -amount.Value : amount.Value);
            if (account->Currency().isEmpty())
                account->SetCurrency(amount.Currency);
        }
    }

    // The first amount among TxDtls/Amt and AmtDtls/TxAmt/Amt in the
    // entry's currency: a foreign payment's details carry the instructed
    // amount (InstdAmt) in its own currency as well.
    void ReadAmountDetails(TDetail &detail, const QString &currency)
    {
        int depth = 1;
        while (depth > 0) {
            const auto t = FXml.Next();
            if (t == QXmlStreamReader::StartElement) {
                // InstdAmt and the other siblings are skipped whole, so their Amt children are not
                // seen. With an entry in EUR, an InstdAmt of 100 USD and a TxAmt of 90 EUR, the
                // detail gets 90.
                if (FXml.Is(QLatin1StringView("TxAmt")) || FXml.Is(QLatin1StringView("CntrValAmt"))) {
                    while (FXml.NextChild()) {
                        if (FXml.Is(QLatin1StringView("Amt"))) {
                            const TAmount a = ReadAmount();
                            // An amount already found stays. A currency missing on either side
                            // counts as a match, since there is nothing to tell them apart by.
                            if (!detail.Amount.Given && a.Given
                                && (a.Currency.isEmpty() || currency.isEmpty() || a.Currency == currency))
                                detail.Amount = a;
                        } else {
                            FXml.Skip();
                        }
                    }
                } else {
                    FXml.Skip();
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            } else if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument) {
                return;
            }
        }
    }

    // <Dbtr><Nm> in earlier versions, <Dbtr><Pty><Nm> in later ones.
    QString PartyName()
    {
        QString name;
        int depth = 1;
        while (depth > 0) {
            const auto t = FXml.Next();
            if (t == QXmlStreamReader::StartElement) {
                // Pty only adds a level, so the name is found with or without it. Other children
                // are skipped whole, which keeps an Nm nested inside them from being taken for the
                // party's name.
                if (FXml.Is(QLatin1StringView("Nm")) && name.isEmpty())
                    name = FXml.Text();
                else if (FXml.Is(QLatin1StringView("Pty")))
                    ++depth;
                else
                    FXml.Skip();
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            } else if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument) {
                break;
            }
        }
        return name;
    }

    void ReadParties(TDetail &d)
    {
        // Both sides are stored whatever the direction; AddOne picks one of them by the sign of
        // the amount.
        while (FXml.NextChild()) {
            if (FXml.Is(QLatin1StringView("Dbtr")))
                d.Debtor = PartyName();
            else if (FXml.Is(QLatin1StringView("Cdtr")))
                d.Creditor = PartyName();
            else if (FXml.Is(QLatin1StringView("UltmtDbtr")))
                d.UltimateDebtor = PartyName();
            else if (FXml.Is(QLatin1StringView("UltmtCdtr")))
                d.UltimateCreditor = PartyName();
            else
                FXml.Skip();
        }
    }

    void ReadDetail(TEntry &entry)
    {
        TDetail d;
        while (FXml.NextChild()) {
            if (FXml.Is(QLatin1StringView("Refs"))) {
                while (FXml.NextChild()) {
                    if (FXml.Is(QLatin1StringView("AcctSvcrRef")))
                        d.Reference = FXml.Text();
                    else if (FXml.Is(QLatin1StringView("ChqNb")))
                        d.CheckNumber = FXml.Text();
                    else
                        FXml.Skip();
                }
            } else if (FXml.Is(QLatin1StringView("Amt"))) {
                const TAmount a = ReadAmount();
                // Relies on the entry's Amt coming before NtryDtls. If it has not been read yet,
                // the entry's currency is empty and an amount in any currency is accepted.
                if (a.Given && (a.Currency.isEmpty() || entry.Amount.Currency.isEmpty()
                                || a.Currency == entry.Amount.Currency))
                    d.Amount = a;
            } else if (FXml.Is(QLatin1StringView("CdtDbtInd"))) {
                d.Sign = FXml.Text();
            } else if (FXml.Is(QLatin1StringView("AmtDtls"))) {
                ReadAmountDetails(d, entry.Amount.Currency);
            } else if (FXml.Is(QLatin1StringView("RltdPties"))) {
                ReadParties(d);
            } else if (FXml.Is(QLatin1StringView("RmtInf"))) {
                while (FXml.NextChild()) {
                    if (FXml.Is(QLatin1StringView("Ustrd")))
                        d.Unstructured << FXml.Text();
                    else
                        FXml.Skip();
                }
            } else if (FXml.Is(QLatin1StringView("AddtlTxInf"))) {
                d.Additional = FXml.Text();
            } else {
                FXml.Skip();
            }
        }
        // Document order matters: AddEntry takes names and memo from the first detail when the
        // entry is not split.
        entry.Details.push_back(std::move(d));
    }

    bool ReadEntry()
    {
        TEntry e;
        // A bad amount left over from a balance or an earlier entry must not fail this one.
        FAmountError.clear();
        // Noted before the children are read, so that a failure points at the start of the entry
        // and not at its end.
        const qint64 line = FXml.Xml().lineNumber();
        while (FXml.NextChild()) {
            if (FXml.Is(QLatin1StringView("Amt")))
                e.Amount = ReadAmount();
            else if (FXml.Is(QLatin1StringView("CdtDbtInd")))
                e.Sign = FXml.Text();
            else if (FXml.Is(QLatin1StringView("Sts")))
                e.Status = FXml.Text();
            else if (FXml.Is(QLatin1StringView("BookgDt")))
                e.Booked = FXml.Text();
            else if (FXml.Is(QLatin1StringView("ValDt")))
                e.Value = FXml.Text();
            else if (FXml.Is(QLatin1StringView("AcctSvcrRef")))
                e.Reference = FXml.Text();
            else if (FXml.Is(QLatin1StringView("NtryRef")))
                e.EntryReference = FXml.Text();
            else if (FXml.Is(QLatin1StringView("BkTxCd")))
                e.Code = ReadCode();
            else if (FXml.Is(QLatin1StringView("AddtlNtryInf")))
                e.Additional = FXml.Text();
            else if (FXml.Is(QLatin1StringView("NtryDtls"))) {
                while (FXml.NextChild()) {
                    if (FXml.Is(QLatin1StringView("TxDtls")))
                        ReadDetail(e);
                    else
                        FXml.Skip();
                }
            } else
                FXml.Skip();
        }
        // Comes before the other checks: an entry cut off by broken XML would otherwise be
        // reported as lacking an amount or a sign.
        if (FXml.Failed())
            return Fail(FXml.Xml().errorString());
        const qint64 where = line;
        // Covers the amounts read inside the details too, so one unreadable detail fails the load
        // even when the entry's own amount is good.
        if (!FAmountError.isEmpty()) {
            FError = FOut.Failure(where, FAmountError);
            return false;
        }
        if (!e.Amount.Given) {
            FError = FOut.Failure(where, QStringLiteral("entry without an amount"));
            return false;
        }
        // Without one of the two marks the direction of the money is unknown, so the load fails
        // rather than guess.
        if (e.Sign != QLatin1StringView("CRDT") && e.Sign != QLatin1StringView("DBIT")) {
            FError = FOut.Failure(where, QStringLiteral("entry marked \"%1\", neither CRDT nor DBIT").arg(e.Sign));
            return false;
        }
        // Information entries (INFO) are no booking, and the bank says so.
        const bool pending = e.Status == QLatin1StringView("PDNG");
        // An entry without a status counts as booked. Other statuses are dropped without an error,
        // but only after the checks above, so a malformed one still fails the load.
        if (!pending && !e.Status.isEmpty() && e.Status != QLatin1StringView("BOOK"))
            return true;
        // Last resort for the account's currency, when neither Acct nor a closing balance has
        // given one so far. The first entry that is kept decides.
        if (FOut.Current() && FOut.Current()->Currency().isEmpty())
            FOut.Current()->SetCurrency(e.Amount.Currency);
        AddEntry(e, pending);
        // Asked after the entry was added, so the entry at which the callback says stop is still
        // among those collected.
        if (FLoad && !FLoad(1, FOut.Count()))
            FStopped = true;
        return true;
    }

    // Domain, family and sub-family ("PMNT/RCDT/ESCT"), else the bank's
    // own code.
    QString ReadCode()
    {
        // Codes are taken in document order. Domn/Cd PMNT, then Fmly/Cd RCDT, then SubFmlyCd ESCT
        // join to "PMNT/RCDT/ESCT"; a Cd below Prtry is kept apart and used only when there is no
        // domain code.
        QStringList domain;
        QString proprietary;
        int depth = 1;
        while (depth > 0) {
            const auto t = FXml.Next();
            if (t == QXmlStreamReader::StartElement) {
                if (FXml.Is(QLatin1StringView("Cd")) || FXml.Is(QLatin1StringView("SubFmlyCd"))) {
                    if (FInProprietary)
                        proprietary = FXml.Text();
                    else
                        domain << FXml.Text();
                } else if (FXml.Is(QLatin1StringView("Issr"))) {
                    FXml.Skip();
                } else {
                    // The bank's own code is also called Cd, so only this flag tells it from a
                    // domain code. It is cleared at the end tag of Prtry.
                    if (FXml.Is(QLatin1StringView("Prtry")))
                        FInProprietary = true;
                    ++depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (FXml.Is(QLatin1StringView("Prtry")))
                    FInProprietary = false;
                --depth;
            } else if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument) {
                break;
            }
        }
        // Broken XML can end the loop inside Prtry, and the flag is a member that would carry over
        // to the next call.
        FInProprietary = false;
        return domain.isEmpty() ? proprietary : domain.join(QLatin1Char('/'));
    }

    static double Signed(const TAmount &a, const QString &sign)
    {
        // Anything but DBIT counts as a credit. ReadEntry has checked the entry's mark by then; a
        // detail's mark is not checked.
        return sign == QLatin1StringView("DBIT") ? -a.Value : a.Value;
    }

    // A batch entry is split when every detail has its own amount and
    // together they make the entry.
    static bool SplitsInto(const TEntry &e)
    {
        // With no detail or just one there is nothing to split; AddEntry then books the entry's
        // own amount.
        if (e.Details.size() < 2)
            return false;
        double sum = 0;
        for (const TDetail &d : e.Details) {
            if (!d.Amount.Given)
                return false;
            sum += Signed(d.Amount, d.Sign.isEmpty() ? e.Sign : d.Sign);
        }
        // Half a cent of tolerance absorbs the rounding of doubles. A DBIT entry of 100.00 with
        // details of 60.00 and 40.00 without marks sums to -100.00 and splits; 60.00 and 39.99
        // miss by 0.01, and the entry stays one transaction.
        return std::fabs(sum - Signed(e.Amount, e.Sign)) < 0.005;
    }

    static TDate DateOf(const QString &text)
    {
        // 2023-01-25, 2015-12-31T12:00:00, 2017-04-01+02:00: the day
        // as the bank wrote it.
        if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
            return 0;
        // Gives -1 at a character that is no digit, so "2023-0x-25" asks for month -1, which makes
        // the QDate invalid. The dashes at 4 and 7 were checked above, and whatever follows the
        // tenth character is ignored.
        const auto number = [&](qsizetype from, qsizetype n) {
            int v = 0;
            for (qsizetype i = from; i < from + n; ++i) {
                if (!TextRules::IsAsciiDigit(text.at(i)))
                    return -1;
                v = v * 10 + (text.at(i).unicode() - u'0');
            }
            return v;
        };
        return TBankStatements::DayOf(QDate(number(0, 4), number(5, 2), number(8, 2)));
    }

    void AddOne(const TEntry &e, const TDetail *d, double amount, const QString &reference, bool pending)
    {
        TParsedTransaction *t = FOut.NewTransaction();
        const TDate booked = DateOf(e.Booked);
        const TDate value = DateOf(e.Value);
        // The value date stands in when the booking date is missing or unreadable; with neither,
        // the date is 0.
        t->SetDate(booked != 0 ? booked : value);
        if (value != 0)
            t->SetSettleDate(value);
        t->SetAmount(amount);
        FOut.SetReference(t, reference);
        if (!e.Code.isEmpty())
            t->SetTransType(FOut.Shared(e.Code));
        if (pending)
            t->SetPending(true);
        QString payee;
        QString memo;
        // d is null for an entry without details, which then gets no payee and takes its memo from
        // the entry alone.
        if (d) {
            // The other side: who was paid for a debit, who paid for a credit.
            if (amount < 0)
                payee = !d->Creditor.isEmpty() ? d->Creditor : d->UltimateCreditor;
            else
                payee = !d->Debtor.isEmpty() ? d->Debtor : d->UltimateDebtor;
            // The memo comes from the first source that has text: the remittance lines, the
            // detail's additional information, then the entry's.
            memo = d->Unstructured.join(QLatin1Char(' '));
            if (memo.isEmpty())
                memo = d->Additional;
            if (!d->CheckNumber.isEmpty())
                t->SetCheckNum(d->CheckNumber);
        }
        if (memo.isEmpty())
            memo = e.Additional;
        if (!payee.isEmpty())
            t->SetPayee(payee);
        if (!memo.isEmpty())
            t->SetMemo(memo);
    }

    void AddEntry(const TEntry &e, bool pending)
    {
        // The servicer's reference is preferred to NtryRef, which serves when the former is
        // missing.
        const QString reference = !e.Reference.isEmpty() ? e.Reference : e.EntryReference;
        if (SplitsInto(e)) {
            // Each part takes its own sign and reference and falls back on the entry's, so parts
            // without a reference of their own share one. Dates, code and pending state come from
            // the entry.
            for (const TDetail &d : e.Details)
                AddOne(e, &d, Signed(d.Amount, d.Sign.isEmpty() ? e.Sign : d.Sign),
                       !d.Reference.isEmpty() ? d.Reference : reference, pending);
            return;
        }
        // Not split: the full entry amount is booked once, and of several details only the first
        // supplies the payee, memo and check number.
        AddOne(e, e.Details.empty() ? nullptr : &e.Details.front(), Signed(e.Amount, e.Sign), reference, pending);
    }

    TXmlPieces &FXml;
    TBankStatements FOut;
    const TLoadCallback &FLoad;
    QString FError;
    // First unreadable amount since the last clear; empty means none.
    QString FAmountError;
    bool FInProprietary = false;
    // Set when the load callback returns false; from then on the loops only unwind.
    bool FStopped = false;
};

// Reports progress by stage: 0 before the reading, 1 for each entry kept, 2 at the end, which is
// sent after a failure as well.
TBankReadResult Parse(TTextPieces *pieces, const QString *text, const QString &fileName,
                      const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                      TAccountOwner *accounts)
{
    if (loadCallback)
        loadCallback(0, 0);
    TBankReadResult result;
    {
        // The inner block frees the parser and the collected statements before the last callback.
        // xml is declared first because read refers to it and must be destroyed before it.
        TXmlPieces xml(pieces, text);
        TCamtRead read(xml, fileName, loadCallback, accounts);
        if (!read.Read())
            result.Error = read.Error();
        else
            result.Transactions = read.Out().Deliver(loadCallback, viewCallback);
    }
    if (loadCallback)
        loadCallback(2, 0);
    return result;
}

} // namespace

// For a text already in memory; it must stay alive during the call, as it is passed on by pointer.
TBankReadResult TCamtReader::ParseText(const QString &text, const QString &fileName,
                                       const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                       TAccountOwner *accounts)
{
    return Parse(nullptr, &text, fileName, loadCallback, viewCallback, accounts);
}

// For large input: text is drawn from pieces only as the parser runs out of it, so the caller need
// not hold the whole document.
TBankReadResult TCamtReader::ParsePieces(TTextPieces &pieces, const QString &fileName,
                                         const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                         TAccountOwner *accounts)
{
    return Parse(&pieces, nullptr, fileName, loadCallback, viewCallback, accounts);
}

bool TCamtReader::IsCamt(QStringView head)
{
    // A quick look for the namespace anywhere in the first part of a file. It must lie within head
    // in full; the root element's name and its namespace are tested later, in Read.
    static const QRegularExpression re(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt\\.05[234]\\.001\\.\\d\\d"));
    return re.match(head).hasMatch();
}
