/*
 * Checks the OFX output of TOFXWriter and TOFXDocumentWriter, from one element's text up to the
 * bytes of a saved file. The static setters of TOFXWriter hold settings that the writing calls
 * share, so a test sets them before it writes. NewTransaction builds an account with one
 * transaction, Block writes that transaction alone, and DocumentLines and DocumentBytes run a
 * whole document. Written by hand, a document needs the order header, account type header, account
 * header, transactions, account footer, account type footer and OFX footer. A clock pinned in init
 * makes dates and generated references predictable.
 */
#include "formats/OFXDocumentWriter.h"
#include "formats/OFXSink.h"
#include "formats/OFXWriter.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// UTC offsets are given to the clock in seconds, so -5 * kHour is -18000.
constexpr int kHour = 3600;

// One transaction of a table row, with the values most rows keep.
struct TCase
{
    // The rows of transactionBlock_data name these members in designated initialisers, which C++
    // requires in declaration order; moving a member breaks the rows. The text is looked up with
    // OutputEncodingNamed.
    QString encoding = QStringLiteral("Western");
    // Position in the list that FillQFXVersions gives; it decides the name limit. A value of -1
    // stands for no choice and gives 32 characters.
    int target = 0; // Quicken 2018
    // When set, a payee is copied into an empty memo, and a cleaned memo fills in for an absent
    // payee.
    bool duplicate = true;
    // When false, "12" still counts as a check number but "ABC" does not.
    bool nonNumericChecks = true;
    // Account type as SetAccountType takes it: 1 is a bank account, 2 a credit card, 0 unknown.
    int kind = 1;
    double amount = -45.67;
    QString payee;
    QString memo;
    QString checkNum;
    QString reference2;
    // Expected values; a null text means that no such line is written.
    QString type = QStringLiteral("DEBIT");
    // Belongs to the default amount above; a row that changes the amount has to change this text
    // as well.
    QString trnamt = QStringLiteral("-45.67");
    QString checkLine;
    QString name;
    QString memoLine;
};

// The value of the first line that starts with tag, or a null text.
QString ValueOf(const QStringList &lines, const QString &tag)
{
    // For the line "<NAME>CAFE" and the tag "<NAME>" the result is "CAFE". Later lines with the
    // same tag are not looked at, so tests with several blocks cut the list first.
    for (const QString &line : lines) {
        if (line.startsWith(tag))
            return line.mid(tag.size());
    }
    // Null rather than empty lets a caller check with isNull() that a line was not written.
    return QString();
}

// Takes a QString so that table rows can pass a plain literal.
QString Repeat(const QString &s, int n)
{
    return s.repeated(n);
}

// Every transaction of the list, in order.
TOFXTransactionSource SourceOf(const QList<TParsedTransaction *> &transactions)
{
    // The lambda keeps its own copy of the list, so the source outlives the caller's variable and
    // can be run more than once. The transactions themselves are not copied and have to live as
    // long as the source is used.
    return [transactions](const TOFXTransactionVisit &visit) {
        for (TParsedTransaction *T : transactions)
            visit(T);
    };
}

// The document as the Convert step writes it, into lines.
QStringList DocumentLines(const TOFXWriterSettings &settings, const TOFXTransactionSource &transactions)
{
    QStringList lines;
    // The sink writes into this list, so the list is declared before it and outlives it.
    TOFXSink sink(lines);
    TOFXDocumentWriter(settings, &sink).WriteDocument(transactions);
    return lines;
}

// The document's stored bytes, as the Convert step saves them.
QByteArray DocumentBytes(const TOFXWriterSettings &settings, const TOFXTransactionSource &transactions)
{
    QBuffer buffer;
    const TOFXSaveResult saved = TOFXDocumentWriter::Save(buffer, settings, transactions);
    // A save that fails gives empty bytes, which then fail the caller's comparison.
    return saved.Written ? buffer.data() : QByteArray();
}

// A save file whose writes fail once a given number of bytes went through,
// as a full disk does.
class TFailingSaveFile : public QSaveFile
{
public:
    // With failAfter at 0 the first write that has any bytes fails; a negative value switches the
    // failure off.
    TFailingSaveFile(const QString &name, qint64 failAfter) : QSaveFile(name), FLeft(failAfter) {}

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        // The limit is checked against the whole piece. With 10 bytes left and a piece of 25, the
        // first 10 are stored and the call then reports an error, so the failure falls in the
        // middle of a piece.
        if (FLeft >= 0 && size > FLeft) {
            QSaveFile::writeData(data, FLeft);
            setErrorString(QStringLiteral("No space left on device"));
            // FLeft stays as it is, so a later piece larger than FLeft fails again.
            return -1;
        }
        // Pieces larger than FLeft have returned above, so the difference cannot drop below 0 and
        // turn into the value that means no limit.
        if (FLeft >= 0)
            FLeft -= size;
        return QSaveFile::writeData(data, size);
    }

private:
    // Bytes that may still go through; negative for no limit.
    qint64 FLeft;
};

} // namespace

// QTest::addColumn and QFETCH carry a TCase in a QVariant, which needs this declaration. It has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TCase)

class TestOFXWriter : public QObject
{
    Q_OBJECT

private:
    // Rebuilt around each test. The tests count on starting from the writer's defaults:
    // accountNumberAndCurrency expects no BRANCHID line although statementFrame sets a branch.
    std::optional<TTestEnvironment> FEnv;
    // Held by the fixture because a transaction refers to its account and must not outlive it.
    std::unique_ptr<TParsedAccount> FAccount;

    // A bank account (kind given) holding one transaction.
    TParsedTransaction *NewTransaction(int kind, double amount, const QString &payee, const QString &memo = QString())
    {
        // Assigning a new account destroys the one from an earlier call, so a transaction obtained
        // before must not be used after this.
        FAccount = std::make_unique<TParsedAccount>(QStringLiteral("test.qif"));
        FAccount->SetAccountType(quint8(kind));
        auto *T = new TParsedTransaction(FAccount.get());
        // A day other than the pinned clock's, so a date wrongly taken from "now" shows in the
        // output.
        T->SetDate(DateUtil::Encode(2024, 1, 15));
        T->SetAmount(amount);
        T->SetPayee(payee);
        // A null memo is not set at all, which leaves the transaction as it was constructed.
        if (!memo.isNull())
            T->SetMemo(memo);
        return T;
    }

    // Writes the block without a document header. No clock value is held in that case, so the date
    // offset and a generated FITID follow the clock at the moment of the call.
    static QStringList Block(TParsedTransaction *T)
    {
        QStringList lines;
        TOFXWriter::AddTransaction(lines, T);
        return lines;
    }

private slots:
    void init()
    {
        FEnv.emplace();
        // 09:30:15.250 on 1 February 2024 at UTC-5.
        FEnv->PinClock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15, 250)), -5 * kHour);
    }

    void cleanup()
    {
        // The account goes first, while the environment it was made in still exists.
        FAccount.reset();
        FEnv.reset();
    }

    // The whole document for one bank transaction, as the Convert step
    // builds it with the panel's usual values.
    void completeDocument()
    {
        // Each setting the expected lines depend on is given here, so this list shows what shapes
        // the document. The balance of 0 leaves the account's own balance in force.
        TOFXWriter::SetEncoding(TOutputEncoding::Western);
        TOFXWriter::SetBalance(0);
        TOFXWriter::SetPayeeMemoDuplicate(true);
        TOFXWriter::SetDefaultCurrency(QStringLiteral("USD"));
        // A null bank ID falls back to the 122000661 expected below.
        TOFXWriter::SetDefaultBankID(QString());
        TOFXWriter::SetDefaultAccountID(QStringLiteral("10000001"));
        TOFXWriter::SetDefaultAccountType(QStringLiteral("CHECKING"));
        TOFXWriter::SetQFXVersion(0);
        // Selects references made from the clock and a counter.
        TOFXWriter::SetDeterministicReference(false);

        TParsedTransaction *T = NewTransaction(1, -45.67, QStringLiteral("CORNER CAFE"), QStringLiteral("Lunch"));
        // Gives the footer its BALAMT; the amount of the transaction alone does not decide it
        // here.
        FAccount->SetBalance(-45.67);

        QStringList lines;
        TOFXWriter::AddOFXHeader(lines, QStringLiteral("3000"));
        TOFXWriter::AddAccountTypeHeader(lines, FAccount.get());
        TOFXWriter::AddAccountHeader(lines, FAccount.get());
        // The counter runs on from whatever was written before, so the expected reference is
        // worked out just before the transaction is written. It is R, the pinned time down to the
        // millisecond and the next count: with the counter at 4 the text ends in 2505.
        const QString fitid = QStringLiteral("R20240201093015250") + QString::number(TOFXWriter::ReferenceCounter() + 1);
        TOFXWriter::AddTransaction(lines, T);
        TOFXWriter::AddAccountFooter(lines, FAccount.get());
        TOFXWriter::AddAccountTypeFooter(lines, FAccount.get());
        TOFXWriter::AddOFXFooter(lines);

        // With a single transaction, its day is the start, the end and the balance date of the
        // statement at once.
        const QString day = QStringLiteral("20240115000000.000[-5]");
        // DTSERVER ends in .000 although the clock stands at 250 milliseconds; the FITID is where
        // the 250 appears. The empty text is the blank line that separates the header from the OFX
        // element.
        const QStringList expected = {
            "OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "SECURITY:NONE", "ENCODING:USASCII", "CHARSET:1252",
            "COMPRESSION:NONE", "OLDFILEUID:NONE", "NEWFILEUID:NONE", "",
            "<OFX>", "<SIGNONMSGSRSV1>", "<SONRS>", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK", "</STATUS>",
            "<DTSERVER>20240201093015.000[-5]", "<LANGUAGE>ENG", "<INTU.BID>3000", "</SONRS>", "</SIGNONMSGSRSV1>",
            "<BANKMSGSRSV1>", "<STMTTRNRS>", "<TRNUID>0",
            "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK", "</STATUS>",
            "<STMTRS>", "<CURDEF>USD", "<BANKACCTFROM>", "<BANKID>122000661", "<ACCTID>10000001", "<ACCTTYPE>CHECKING",
            "</BANKACCTFROM>", "<BANKTRANLIST>", "<DTSTART>" + day, "<DTEND>" + day,
            "<STMTTRN>", "<TRNTYPE>DEBIT", "<DTPOSTED>" + day, "<TRNAMT>-45.67", "<FITID>" + fitid,
            "<NAME>CORNER CAFE", "<MEMO>Lunch", "</STMTTRN>",
            "</BANKTRANLIST>", "<LEDGERBAL>", "<BALAMT>-45.67", "<DTASOF>" + day, "</LEDGERBAL>",
            "</STMTRS>", "</STMTTRNRS>", "</BANKMSGSRSV1>", "</OFX>",
        };
        QCOMPARE(lines, expected);
    }

    // Unicode names UTF-8 with CSUNICODE, while the other encodings say USASCII and give their
    // code page in CHARSET. The Japanese row has blanks around its INTU.BID, which must be trimmed
    // away.
    void header_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("intuBid");
        QTest::addColumn<QStringList>("lines5to6");
        QTest::addColumn<QString>("intuLine");

        QTest::newRow("Western") << "Western" << "3000" << QStringList{"ENCODING:USASCII", "CHARSET:1252"} << "<INTU.BID>3000";
        QTest::newRow("Unicode") << "Unicode" << "3000" << QStringList{"ENCODING:UTF-8", "CHARSET:CSUNICODE"} << "<INTU.BID>3000";
        QTest::newRow("Hebrew") << "Hebrew" << "2" << QStringList{"ENCODING:USASCII", "CHARSET:1255"} << "<INTU.BID>2";
        QTest::newRow("Japanese") << "Japanese" << " 3000 " << QStringList{"ENCODING:USASCII", "CHARSET:932"} << "<INTU.BID>3000";
        QTest::newRow("unknown name is Western") << "western" << "3000" << QStringList{"ENCODING:USASCII", "CHARSET:1252"} << "<INTU.BID>3000";
        QTest::newRow("blank INTU.BID has no line") << "Western" << " \t" << QStringList{"ENCODING:USASCII", "CHARSET:1252"} << QString();
    }

    void header()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, intuBid);
        QFETCH(QStringList, lines5to6);
        QFETCH(QString, intuLine);
        TOFXWriter::SetEncoding(*OutputEncodingNamed(encoding));
        QStringList lines;
        TOFXWriter::AddOFXHeader(lines, intuBid);
        // The footer ends the document that the header began, so no clock value stays held for
        // later calls. Its one line is taken off again and the header alone is checked.
        TOFXWriter::AddOFXFooter(lines);
        lines.removeLast();
        QCOMPARE(lines.mid(4, 2), lines5to6);
        // The last two lines close SONRS and SIGNONMSGSRSV1. The third from the end is therefore
        // INTU.BID or, where that is left out, LANGUAGE.
        QCOMPARE(lines.at(lines.size() - 3), intuLine.isNull() ? QStringLiteral("<LANGUAGE>ENG") : intuLine);
        // Ten header lines counting the blank one, then 12 sign-on lines and one more when
        // INTU.BID is written: 22 or 23.
        QCOMPARE(lines.size(), intuLine.isNull() ? 22 : 23);
    }

    // The statement frame of each kind of account: message set, wrappers,
    // account block, and the ledger balance that investments lack.
    void statementFrame_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("defaultType");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("footer");

        // The frame is built around one transaction of 15 January, which supplies both ends of the
        // range.
        const QString day = QStringLiteral("20240115000000.000[-5]");
        const QStringList status = {"<TRNUID>0", "<STATUS>", "<CODE>0", "<SEVERITY>INFO", "<MESSAGE>OK", "</STATUS>"};
        const QStringList range = {"<DTSTART>" + day, "<DTEND>" + day};
        // The bank-like kinds differ only in ACCTTYPE, so that is the one argument. The branch 77
        // comes from the setting made in statementFrame.
        auto bank = [&](const QString &type) {
            return QStringList{"<BANKMSGSRSV1>", "<STMTTRNRS>"} + status
                   + QStringList{"<STMTRS>", "<CURDEF>USD", "<BANKACCTFROM>", "<BANKID>122000661", "<BRANCHID>77",
                                 "<ACCTID>10000001", "<ACCTTYPE>" + type, "</BANKACCTFROM>", "<BANKTRANLIST>"}
                   + range;
        };
        const QStringList bankFooter = {"</BANKTRANLIST>", "<LEDGERBAL>", "<BALAMT>12.50", "<DTASOF>" + day,
                                        "</LEDGERBAL>", "</STMTRS>", "</STMTTRNRS>", "</BANKMSGSRSV1>"};
        // The card block carries neither bank ID, branch nor account type, though a branch is set
        // for this row too.
        const QStringList card = QStringList{"<CREDITCARDMSGSRSV1>", "<CCSTMTTRNRS>"} + status
                                 + QStringList{"<CCSTMTRS>", "<CURDEF>USD", "<CCACCTFROM>", "<ACCTID>10000001",
                                               "</CCACCTFROM>", "<BANKTRANLIST>"}
                                 + range;
        const QStringList cardFooter = {"</BANKTRANLIST>", "<LEDGERBAL>", "<BALAMT>12.50", "<DTASOF>" + day,
                                        "</LEDGERBAL>", "</CCSTMTRS>", "</CCSTMTTRNRS>", "</CREDITCARDMSGSRSV1>"};
        // Here DTASOF stands ahead of CURDEF, and a BROKERID takes the place of the bank ID.
        const QStringList investment = QStringList{"<INVSTMTMSGSRSV1>", "<INVSTMTTRNRS>"} + status
                                       + QStringList{"<INVSTMTRS>", "<DTASOF>" + day, "<CURDEF>USD", "<INVACCTFROM>",
                                                     "<BROKERID>1", "<ACCTID>10000001", "</INVACCTFROM>",
                                                     "<INVTRANLIST>"}
                                       + range;
        const QStringList investmentFooter = {"</INVTRANLIST>", "</INVSTMTRS>", "</INVSTMTTRNRS>", "</INVSTMTMSGSRSV1>"};

        // The panel says SAVINGS but the account's own kind wins, so CHECKING is expected. The
        // panel's type counts for kind 0 alone, as the last three rows show.
        QTest::newRow("bank") << 1 << "SAVINGS" << bank("CHECKING") << bankFooter;
        QTest::newRow("cash") << 3 << "CHECKING" << bank("CHECKING") << bankFooter;
        QTest::newRow("other liability") << 6 << "CHECKING" << bank("CHECKING") << bankFooter;
        QTest::newRow("credit line") << 7 << "CHECKING" << bank("CREDITLINE") << bankFooter;
        QTest::newRow("savings") << 8 << "CHECKING" << bank("SAVINGS") << bankFooter;
        QTest::newRow("credit card") << 2 << "CHECKING" << card << cardFooter;
        QTest::newRow("investment") << 4 << "CHECKING" << investment << investmentFooter;
        QTest::newRow("unknown kind takes the panel's card type") << 0 << "CREDIT CARD" << card << cardFooter;
        QTest::newRow("unknown kind takes the panel's savings type") << 0 << "SAVINGS" << bank("SAVINGS") << bankFooter;
        // A panel type the writer does not know ends up as CHECKING.
        QTest::newRow("unknown kind, unknown panel type") << 0 << "MONEYMRKT" << bank("CHECKING") << bankFooter;
    }

    void statementFrame()
    {
        QFETCH(int, kind);
        QFETCH(QString, defaultType);
        QFETCH(QStringList, header);
        QFETCH(QStringList, footer);
        // The blanks must not reach the BRANCHID line, which is expected as 77.
        TOFXWriter::SetBranchID(QStringLiteral(" 77 "));
        TOFXWriter::SetDefaultAccountType(defaultType);
        NewTransaction(kind, -1, QStringLiteral("X"));
        // Written with two decimals as 12.50 in the footers that have a balance.
        FAccount->SetBalance(12.5);

        // Type header before account header, and the footers the other way round, so that the
        // elements nest. Header and footer are compared apart because no transactions are written
        // between them.
        QStringList lines;
        TOFXWriter::AddAccountTypeHeader(lines, FAccount.get());
        TOFXWriter::AddAccountHeader(lines, FAccount.get());
        QCOMPARE(lines, header);
        lines.clear();
        TOFXWriter::AddAccountFooter(lines, FAccount.get());
        TOFXWriter::AddAccountTypeFooter(lines, FAccount.get());
        QCOMPARE(lines, footer);
    }

    // The file's account number comes first, then the panel's, then the built-in 10000001. The
    // currency follows the same order, from the account to the panel.
    void accountNumberAndCurrency_data()
    {
        QTest::addColumn<QString>("accountID");
        QTest::addColumn<QString>("subAccountID");
        QTest::addColumn<QString>("panelNumber");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("acctid");
        QTest::addColumn<QString>("curdef");

        // Without the dash "1234" is left, and zeros fill it up to six places: "001234".
        QTest::newRow("dashes removed, padded") << "" << "" << "12-34" << "" << "001234" << "USD";
        // No digit survives from "ABC", so 1 is used and padded to "000001".
        QTest::newRow("no digits gives 1") << "" << "" << "ABC" << "" << "000001" << "USD";
        QTest::newRow("panel number as it is") << "" << "" << "10000001" << "" << "10000001" << "USD";
        QTest::newRow("file's number before the panel's") << "987654321" << "" << "10000001" << "" << "987654321" << "USD";
        // "1234" and "5678" are put together without a separator.
        QTest::newRow("card number joins the account number") << "1234" << "5678" << "10000001" << "" << "12345678" << "USD";
        QTest::newRow("blank panel number falls back") << "" << "" << "  " << "" << "10000001" << "USD";
        QTest::newRow("account currency upper-cased") << "" << "" << "10000001" << "eur" << "10000001" << "EUR";
        // A currency of blanks counts as not given, and the panel's "usd" is used in upper case.
        QTest::newRow("blank account currency") << "" << "" << "10000001" << " " << "10000001" << "USD";
    }

    void accountNumberAndCurrency()
    {
        QFETCH(QString, accountID);
        QFETCH(QString, subAccountID);
        QFETCH(QString, panelNumber);
        QFETCH(QString, currency);
        QFETCH(QString, acctid);
        QFETCH(QString, curdef);
        TOFXWriter::SetDefaultAccountID(panelNumber);
        // Given in lower case on purpose: the rows without an account currency expect USD.
        TOFXWriter::SetDefaultCurrency(QStringLiteral("usd"));
        // Differs from the account's bank ID below, so the check can tell which of the two was
        // written.
        TOFXWriter::SetDefaultBankID(QStringLiteral("021000021"));
        NewTransaction(1, -1, QStringLiteral("X"));
        FAccount->SetAccountID(accountID);
        FAccount->SetSubAccountID(subAccountID);
        FAccount->SetCurrency(currency);
        FAccount->SetBankID(QStringLiteral("555555555")); // read from a file, never written

        QStringList lines;
        TOFXWriter::AddAccountHeader(lines, FAccount.get());
        QCOMPARE(ValueOf(lines, "<ACCTID>"), acctid);
        QCOMPARE(ValueOf(lines, "<CURDEF>"), curdef);
        QCOMPARE(ValueOf(lines, "<BANKID>"), QStringLiteral("021000021"));
        // No branch was set, so the line has to be absent and not just empty.
        QVERIFY(ValueOf(lines, "<BRANCHID>").isNull());
    }

    // Zero means "not given": the second row expects the same as the first. A balance of 0 can
    // therefore not be forced on an account that has another one.
    void ledgerBalance_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<double>("endBalance");
        QTest::addColumn<QStringList>("balamt");

        QTest::newRow("not given: own balances") << false << 0.0 << QStringList{"-45.67", "1200.00"};
        QTest::newRow("zero: own balances") << true << 0.0 << QStringList{"-45.67", "1200.00"};
        QTest::newRow("given: one for every account") << true << 250.0 << QStringList{"250.00", "250.00"};
    }

    void ledgerBalance()
    {
        QFETCH(bool, given);
        QFETCH(double, endBalance);
        QFETCH(QStringList, balamt);
        // Leaving the setter uncalled tests the default, which is a different case from passing 0.
        if (given)
            TOFXWriter::SetBalance(endBalance);
        TParsedAccount checking(QStringLiteral("a.qif"));
        checking.SetAccountType(1);
        checking.SetBalance(-45.67);
        TParsedAccount card(QStringLiteral("b.qif"));
        card.SetAccountType(2);
        card.SetBalance(1200);

        QStringList balances;
        // A bank and a card account go through the same setting because their footers are framed
        // differently.
        for (const TParsedAccount *account : {&checking, &card}) {
            QStringList lines;
            TOFXWriter::AddAccountFooter(lines, account);
            balances << ValueOf(lines, "<BALAMT>");
        }
        QCOMPARE(balances, balamt);
    }

    // With no security to describe, the list's frame is still written, as four lines.
    void securityList()
    {
        QStringList lines;
        TOFXWriter::OFXSecurities(lines, {});
        // The extra parentheses keep the preprocessor from taking the commas inside the braces as
        // separate macro arguments.
        QCOMPARE(lines, (QStringList{"<SECLISTMSGSRSV1>", "<SECLIST>", "</SECLIST>", "</SECLISTMSGSRSV1>"}));
    }

    // Standard investment records: each statement's cash moves follow its
    // security transactions, a security named in two statements is
    // described once, a bank statement keeps its STMTTRN blocks, and the
    // document's bytes are the same whether it goes into lines or straight
    // into bytes.
    void standardInvestmentDocument()
    {
        TOFXWriter::SetStandardInvestments(true);
        // References are made from date, amount and payee here, not from clock and counter.
        TOFXWriter::SetDeterministicReference(true);
        TParsedAccount bank(QStringLiteral("a.qif"));
        bank.SetAccountType(1);
        TParsedAccount first(QStringLiteral("b.qif"));
        first.SetAccountType(4);
        TParsedAccount second(QStringLiteral("c.qif"));
        second.SetAccountType(4);
        // The same quantity, date and payee serve all five transactions; action, security and
        // amount are what tells them apart.
        const auto add = [](TParsedAccount &account, const char *action, const char *security, double amount) {
            auto *T = new TParsedTransaction(&account);
            T->SetDate(DateUtil::Encode(2024, 1, 15));
            T->SetAmount(amount);
            T->SetPayee(QStringLiteral("Payee"));
            T->SetInvestmentAction(QString::fromLatin1(action));
            T->SetSecurityName(QString::fromLatin1(security));
            T->SetQuantity(2);
            return T;
        };
        // In both investment statements the cash move, XIn or Cash, is put first on purpose. If
        // the writer kept the input order, the check of the order below would fail.
        const QList<TParsedTransaction *> statements[] = {
            {add(bank, "", "", -5)},
            {add(first, "XIn", "", 100), add(first, "Buy", "Acme", 50)},
            {add(second, "Cash", "", -1), add(second, "Div", "Acme", 3)},
        };

        // The same document into lines and into stored bytes.
        QList<TParsedTransaction *> all;
        // The source is one flat list; the writer has to find the statements from the account of
        // each transaction.
        for (const QList<TParsedTransaction *> &statement : statements)
            all << statement;
        const QStringList lines = DocumentLines(TOFXWriter::WriterSettings(), SourceOf(all));
        const QByteArray written = DocumentBytes(TOFXWriter::WriterSettings(), SourceOf(all));
        // Storing the lines through EncodeDocument and saving the document directly are two ways
        // to the same bytes.
        QCOMPARE(TOFXWriter::EncodeDocument(lines, TOutputEncoding::Western), written);
        // Two investment accounts, yet one message set: both statements go inside it.
        QCOMPARE(lines.count(QStringLiteral("<INVSTMTMSGSRSV1>")), 1);

        const QString text = lines.join(QLatin1Char('\n'));
        // Looks for each mark after the place of the one before. Starting at -1 makes the first
        // search begin at 0, and at + 1 keeps a repeated mark from matching the same place twice.
        const auto order = [&text](QStringList marks) {
            qsizetype at = -1;
            for (const QString &mark : marks) {
                const qsizetype next = text.indexOf(mark, at + 1);
                if (next < 0)
                    return false;
                at = next;
            }
            return true;
        };
        QVERIFY(order({"<BANKTRANLIST>", "<STMTTRN>", "</BANKTRANLIST>"}));
        // Both statements are checked in one chain, since the marks repeat: the first has the
        // purchase before its 100.00 cash move, the second the income before its -1.00.
        QVERIFY(order({"<INVTRANLIST>", "<BUYSTOCK>", "<INVBANKTRAN>", "<TRNAMT>100.00", "</INVTRANLIST>",
                       "<INVTRANLIST>", "<INCOME>", "<INVBANKTRAN>", "<TRNAMT>-1.00", "</INVTRANLIST>"}));
        // Exactly two, so no security transaction was written as a cash move as well.
        QCOMPARE(text.count(QStringLiteral("<INVBANKTRAN>")), 2);
        // Acme is bought in one statement and pays income in the other, and still gets one
        // description.
        QCOMPARE(text.count(QStringLiteral("<STOCKINFO>")), 1);
        QVERIFY(order({"<SECLIST>", "<STOCKINFO>", "<SECNAME>Acme", "</SECLIST>"}));
    }

    // How a transaction names its security in standard investment
    // records, and how the security list describes it.
    void standardInvestmentSecurity_data()
    {
        QTest::addColumn<QStringList>("actions");  // of two transactions on one security
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("securityID");
        QTest::addColumn<QString>("securityType");
        QTest::addColumn<QStringList>("expected"); // SECLIST lines

        // Builds the lines that describe one security. The UNIQUEID line has to stay at index 3,
        // because the test takes the identifier from there.
        const auto list = [](const char *info, const QString &id, const char *type, const QString &name,
                             const QString &ticker) {
            QStringList lines = {QStringLiteral("<%1>").arg(QLatin1String(info)), "<SECINFO>", "<SECID>",
                                 "<UNIQUEID>" + id, QStringLiteral("<UNIQUEIDTYPE>") + QLatin1String(type),
                                 "</SECID>", "<SECNAME>" + name};
            // A security without a ticker has no TICKER line at all.
            if (!ticker.isEmpty())
                lines << "<TICKER>" + ticker;
            lines << "</SECINFO>" << QStringLiteral("</%1>").arg(QLatin1String(info));
            return lines;
        };
        // The identifier is FW and the hash of the name in upper case, as eight hexadecimal digits
        // filled up with zeros. The security is spelt "Globex" in the row, so the row also shows
        // that upper and lower case give one identifier.
        const QString nameID = QStringLiteral("FW%1").arg(TOFXWriter::Fnv1a("GLOBEX"), 8, 16, QLatin1Char('0')).toUpper();
        // The registry entry made in the test supplies ticker and type: HBF becomes the
        // identifier, and "Mutual Fund" leads to MFINFO.
        QTest::newRow("QIF fund of the security list: its ticker")
            << QStringList{"Buy", "Div"} << "Harbor Fund" << "" << "" << list("MFINFO", "HBF", "TICKER", "Harbor Fund", "HBF");
        QTest::newRow("QIF security not in the list: an ID from its name")
            << QStringList{"Buy", "Sell"} << "Globex" << "" << "" << list("STOCKINFO", nameID, "INTERNAL", "Globex", "");
        // Neither a name nor a registry entry exists, so the identifier doubles as SECNAME.
        // BUYSTOCK is what leads to STOCKINFO.
        QTest::newRow("OFX security without a security list")
            << QStringList{"BUYSTOCK", "INCOME"} << "" << "037833100" << "CUSIP"
            << list("STOCKINFO", "037833100", "CUSIP", "037833100", "");
        // An identifier whose type is empty is written as CUSIP, and SELLOTHER leads to OTHERINFO.
        QTest::newRow("OFX identifier without type")
            << QStringList{"SELLOTHER", "INCOME"} << "" << "X1" << "" << list("OTHERINFO", "X1", "CUSIP", "X1", "");
        // INCOME alone does not tell what kind of security it is. The kind has to be settled by a
        // later transaction, here BUYMF, and not fixed at the first one.
        QTest::newRow("income first, the fund purchase tells the kind")
            << QStringList{"INCOME", "BUYMF"} << "" << "922908363" << "CUSIP"
            << list("MFINFO", "922908363", "CUSIP", "922908363", "");
        // The hash is taken from the name as given, "<>". Nothing is left of that name once the
        // brackets are removed, so the identifier stands in as SECNAME.
        QTest::newRow("a name of markup only keeps a SECNAME")
            << QStringList{"Buy", "Buy"} << "<>" << "" << ""
            << list("STOCKINFO", QStringLiteral("FW%1").arg(TOFXWriter::Fnv1a("<>"), 8, 16, QLatin1Char('0')).toUpper(),
                    "INTERNAL", QStringLiteral("FW%1").arg(TOFXWriter::Fnv1a("<>"), 8, 16, QLatin1Char('0')).toUpper(), "");
    }

    void standardInvestmentSecurity()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, name);
        QFETCH(QString, securityID);
        QFETCH(QString, securityType);
        QFETCH(QStringList, expected);
        // The registry is shared by the whole process, so entries left from elsewhere are cleared
        // before the test adds its one fund.
        ResetSecurityRegistry();
        AddSecurityByName(QStringLiteral("Harbor Fund"), QStringLiteral("HBF"), QStringLiteral("Mutual Fund"));
        TOFXWriter::SetStandardInvestments(true);
        TParsedAccount account(QStringLiteral("i.qif"));
        account.SetAccountType(4);
        QStringList lines;
        // Begins the document under which AddTransaction collects the securities it meets. The
        // header's own lines are of no interest and are dropped.
        TOFXWriter::AddOFXHeader(lines, QString());
        lines.clear();
        for (const QString &action : actions) {
            auto *T = new TParsedTransaction(&account);
            T->SetDate(DateUtil::Encode(2024, 1, 15));
            T->SetAmount(10);
            T->SetInvestmentAction(action);
            T->SetSecurityName(name);
            // The rows made from names leave both identifier fields untouched. For "X1" the empty
            // type is set as well, which is the case that row is about.
            if (!securityID.isEmpty()) {
                T->SetSecurityID(securityID);
                T->SetSecurityType(securityType);
            }
            TOFXWriter::AddTransaction(lines, T);
        }
        // mid(10) cuts off the ten characters of the UNIQUEID tag. Both transactions must name the
        // security by the identifier that the list gives it.
        QCOMPARE(lines.count(QStringLiteral("<UNIQUEID>") + expected.at(3).mid(10)), 2);
        lines.clear();
        // The securities come from the transactions written above; the list passed here is empty.
        // This has to run before the footer ends the document.
        TOFXWriter::OFXSecurities(lines, {});
        TOFXWriter::AddOFXFooter(lines);
        // Cleared before the comparison, because a failing QCOMPARE leaves the function at once.
        ResetSecurityRegistry();
        // Two lines open the list, two close it and the OFX footer adds one. Starting at 2 and
        // taking 5 less than the size leaves the description alone.
        QCOMPARE(lines.mid(2, lines.size() - 5), expected);
    }

    // The clock time goes out unchanged in each row; the offset is only noted behind it in whole
    // hours.
    void dateText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");

        const QDate day(2024, 1, 15);
        const QTime one(13, 0);
        QTest::newRow("west of UTC") << day << one << -5 * kHour << "20240115130000.000[-5]";
        QTest::newRow("UTC") << day << one << 0 << "20240115130000.000[0]";
        QTest::newRow("east of UTC") << day << one << 1 * kHour << "20240115130000.000[1]";
        // Offsets above 12 hours are written as 12.
        QTest::newRow("UTC+13 capped at 12") << day << one << 13 * kHour << "20240115130000.000[12]";
        // The half hour is dropped, not rounded: 5.5 becomes 5 and, below, -3.5 becomes -3.
        QTest::newRow("UTC+5:30 toward zero") << day << one << 5 * kHour + 30 * 60 << "20240115130000.000[5]";
        QTest::newRow("UTC-3:30 toward zero") << day << one << -(3 * kHour + 30 * 60) << "20240115130000.000[-3]";
        QTest::newRow("milliseconds are not written") << QDate(2024, 3, 9) << QTime(23, 59, 58, 999) << 0
                                                      << "20240309235958.000[0]";
        // 02:45 to 03:45 does not exist in Chatham on this day; the value is
        // written as it stands, not moved by the machine's zone.
        QTest::newRow("time in a daylight-saving gap") << QDate(2024, 9, 29) << QTime(3, 0) << 0
                                                       << "20240929030000.000[0]";
    }

    void dateText()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, offset);
        QFETCH(QString, text);
        // The clock stands in another year, so a text taken from "now" instead of the value would
        // be noticed. Its offset is the one under test.
        TScopedClock clock(QDateTime(QDate(2030, 6, 1), QTime(8, 0)), offset);
        // A TDate counts days, with the time as a fraction: 13:00 is 46800000 of 86400000
        // milliseconds, about 0.5417.
        const TDate value = DateUtil::FromQDate(date) + time.msecsSinceStartOfDay() / 86400000.0;
        QCOMPARE(TOFXWriter::OFXDateToStr(value), text);
    }

    // A document takes "now" and the UTC offset once, at its header.
    void documentReadsTheClockOnce()
    {
        TParsedTransaction *T = NewTransaction(1, -1, QStringLiteral("P"));
        QStringList lines;
        TOFXWriter::AddOFXHeader(lines, QString());
        {
            // Time and offset both change in the middle of the document. The lines below must
            // still show February and UTC-5, otherwise one document could mix two offsets.
            TScopedClock later(QDateTime(QDate(2024, 7, 1), QTime(10, 0)), 1 * kHour);
            TOFXWriter::AddTransaction(lines, T);
            TOFXWriter::AddOFXFooter(lines);
            QCOMPARE(ValueOf(lines, "<DTSERVER>"), QStringLiteral("20240201093015.000[-5]"));
            QCOMPARE(ValueOf(lines, "<DTPOSTED>"), QStringLiteral("20240115000000.000[-5]"));
            QVERIFY(ValueOf(lines, "<FITID>").startsWith(QStringLiteral("R20240201093015250")));
            // After the footer the clock is asked again.
            QCOMPARE(TOFXWriter::OFXDateToStr(0), QStringLiteral("20240701100000.000[1]"));
        }
    }

    // Zero stands for no date. The other two values cannot be turned into a calendar day and are
    // treated the same way.
    void dateTextWithoutDateIsNow_data()
    {
        QTest::addColumn<double>("date");
        QTest::newRow("no date") << 0.0;
        QTest::newRow("date beyond any calendar") << 1.0e9;
        QTest::newRow("not a number") << std::nan("");
    }

    void dateTextWithoutDateIsNow()
    {
        QFETCH(double, date);
        // The expected text is the pinned clock's time, with its milliseconds left out.
        QCOMPARE(TOFXWriter::OFXDateToStr(date), QStringLiteral("20240201093015.000[-5]"));
    }

    // Two decimals with a point, and no sign on a zero: -0.001 would otherwise come out as
    // "-0.00".
    void amountText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("debit") << -45.67 << "-45.67";
        QTest::newRow("no thousands separator") << 1234567.891 << "1234567.89";
        QTest::newRow("whole number") << 1200.0 << "1200.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative rounding to zero") << -0.001 << "0.00";
        QTest::newRow("not a number") << std::nan("") << "0.00";
    }

    void amountText()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // A comma locale must not leak into the file.
        TLocaleFacts german = TLocaleFacts::EnglishUS();
        // Both separators are swapped compared with US English, so a formatter that asked the
        // locale would write -45,67.
        german.DecimalSeparator = QLatin1Char(',');
        german.ThousandSeparator = QLatin1Char('.');
        TScopedLocaleFacts facts(german);
        QCOMPARE(TOFXWriter::FormatAmount(amount), text);
    }

    // The block builds its date and amount texts without QDateTime or
    // QString::number (and keeps the last date's); they must read as those
    // would write them.
    void blockDateAndAmountMatchTheFormatters_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<double>("amount");
        const double day = DateUtil::Encode(2024, 1, 15);
        // 0.125 and, in the next row, -2.375 are exact in binary and so lie truly halfway between
        // two cents. 9.995 is stored slightly smaller than written and belongs to the lower cent.
        QTest::newRow("halfway cent rounds away from zero") << day << 0.125;
        QTest::newRow("negative halfway cent") << day << -2.375;
        QTest::newRow("just below a half cent") << day << 9.995;
        QTest::newRow("five cents") << day << -0.05;
        // Rounds to zero from below, which has to appear as 0.00 without a sign.
        QTest::newRow("tiny negative") << day << -0.004;
        // In cents this is about 9.88e15, above 2^53 (about 9.01e15), where a double no longer
        // holds each whole number.
        QTest::newRow("beyond what cents hold exactly") << day << 98765432109876.54;
        // Has 309 digits before the point, far more than an integer type or a short fixed buffer
        // could take.
        QTest::newRow("largest double") << day << -1.7976931348623157e308;
        QTest::newRow("leap day, last second") << DateUtil::Encode(2000, 2, 29) + 86399.0 / 86400.0 << 1.0;
        QTest::newRow("before 1900 with a time") << DateUtil::Encode(1850, 3, 1) - 0.25 << 1.0;
        QTest::newRow("first year") << DateUtil::Encode(1, 1, 1) << 1.0;
        QTest::newRow("before the first year") << DateUtil::Encode(1, 1, 1) - 400.0 << 1.0;
        // The fraction ends 8.64 microseconds before midnight. Rounding it up would move the date
        // into the year 10000, which has no four-digit form.
        QTest::newRow("end of 9999") << DateUtil::Encode(9999, 12, 31) + 0.9999999999 << 1.0;
    }

    void blockDateAndAmountMatchTheFormatters()
    {
        QFETCH(double, date);
        QFETCH(double, amount);
        TParsedTransaction *T = NewTransaction(1, amount, QStringLiteral("P"));
        T->SetDate(date);
        QStringList lines;
        TOFXWriter::AddOFXHeader(lines, QString());
        // Written twice on purpose: the second block can take the date text kept from the first,
        // and the counts of 2 below require both to be right.
        TOFXWriter::AddTransaction(lines, T);
        TOFXWriter::AddTransaction(lines, T);
        // QDateTime's and QString::number's texts of the same values.
        const QDate day = DateUtil::ToQDate(date);
        // UTC is used so that no daylight-saving gap moves the expected time. If the value is no
        // valid day, the writer is expected to use the time its header took from the clock.
        const QString posted = QStringLiteral("<DTPOSTED>")
                               + (day.isValid() ? QDateTime(day, DateUtil::ToQTime(date), QTimeZone::utc())
                                                      .toString(QStringLiteral("yyyyMMddHHmmss'.000'"))
                                                : QStringLiteral("20240201093015.000"))
                               + QStringLiteral("[-5]");
        // Starts from the amount the transaction holds, since that is the value the writer sees.
        QString number = QString::number(T->Amount(), 'f', 2);
        if (number == QLatin1String("-0.00"))
            number = QStringLiteral("0.00");
        const QString amountText = QStringLiteral("<TRNAMT>") + number;
        TOFXWriter::AddOFXFooter(lines);
        // QStringList::count compares whole lines, so a text with extra characters at either end
        // would not be counted.
        QCOMPARE(lines.count(posted), 2);
        QCOMPARE(lines.count(amountText), 2);
    }

    // The cases follow the cleaning of a value: angle brackets go, line breaks and control
    // characters become blanks, and the ends are trimmed. A value with nothing left writes no
    // line.
    void elementValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("trimmed") << " \t42\r" << false << QStringList{"<X>42"};
        QTest::newRow("blank writes nothing") << " \x01 " << false << QStringList{};
        // Only the bracket characters go; the letters between them stay, which is why "b" and "/b"
        // remain.
        QTest::newRow("angle brackets removed") << "<b>bold</b>" << false << QStringList{"<X>bbold/b"};
        QTest::newRow("only brackets writes nothing") << " <> " << false << QStringList{};
        // CR and LF are replaced one by one, hence two blanks.
        QTest::newRow("line break inside becomes blank") << "one\r\ntwo" << false << QStringList{"<X>one  two"};
        QTest::newRow("end tag on request") << "v" << true << QStringList{"<X>v</X>"};
    }

    void elementValue()
    {
        QFETCH(QString, value);
        QFETCH(bool, close);
        QFETCH(QStringList, lines);
        QStringList out;
        TOFXWriter::AddOFXTag(out, QStringLiteral("<X>"), value, close);
        QCOMPARE(out, lines);
    }

    void transactionBlock_data()
    {
        QTest::addColumn<TCase>("c");
        // 70 characters are above the name limits of 60 and 32 but below 255, and 100 are above
        // the memo limit of 63. Each limit thus shows as a cut or as none.
        const QString seventy = Repeat(QStringLiteral("ABCDEFGHIJ"), 7);
        const QString hundred = Repeat(QStringLiteral("abcdefghij"), 10);

        QTest::newRow("payee and memo missing") << TCase{.type = "DEBIT", .name = "No Payee"};
        // The check number makes up for the absent payee, and no memo is made from it.
        QTest::newRow("check without payee") << TCase{.amount = -50, .checkNum = "1001", .type = "CHECK",
                                                       .trnamt = "-50.00", .checkLine = "1001", .name = "CHECK 1001"};
        // A positive amount stays a CREDIT. The number is still written, and the payee is not
        // copied into the memo.
        QTest::newRow("check number on a deposit") << TCase{.amount = 50, .payee = "REFUND", .checkNum = "1001",
                                                             .type = "CREDIT", .trnamt = "50.00", .checkLine = "1001",
                                                             .name = "REFUND"};
        // Card accounts have no checks: the number is dropped, the row stays a DEBIT, and the
        // payee is copied to the memo like that of any other card purchase.
        QTest::newRow("check number in a card account") << TCase{.kind = 2, .payee = "SHOP", .checkNum = "1001",
                                                                  .name = "SHOP", .memoLine = "SHOP"};
        // Kind 0 is treated like a bank account here, so the number makes it a check.
        QTest::newRow("check number in an account of unknown kind") << TCase{.kind = 0, .payee = "SHOP", .checkNum = "7",
                                                                              .type = "CHECK", .checkLine = "7", .name = "SHOP"};
        QTest::newRow("numeric checks only: text is no check") << TCase{.nonNumericChecks = false, .payee = "SHOP",
                                                                         .checkNum = "ABC", .name = "SHOP", .memoLine = "SHOP"};
        QTest::newRow("numeric checks only: number is a check") << TCase{.nonNumericChecks = false, .payee = "SHOP",
                                                                          .checkNum = "12", .type = "CHECK",
                                                                          .checkLine = "12", .name = "SHOP"};
        QTest::newRow("check number cut to 12") << TCase{.payee = "P", .checkNum = "12345678901234", .type = "CHECK",
                                                          .checkLine = "123456789012", .name = "P"};
        // The type is decided before the number is cleaned. It remains CHECK although nothing is
        // left to write as CHECKNUM.
        QTest::newRow("check number of markup only") << TCase{.payee = "P", .checkNum = "<br>", .type = "CHECK", .name = "P"};
        // Zero counts as a debit, the type this row keeps from the defaults.
        QTest::newRow("zero amount") << TCase{.amount = 0, .payee = "FEE", .trnamt = "0.00", .name = "FEE", .memoLine = "FEE"};
        QTest::newRow("payee copied to memo") << TCase{.payee = "CORNER CAFE", .name = "CORNER CAFE", .memoLine = "CORNER CAFE"};
        // The phrase before the name is stripped for the payee, while the memo keeps the full
        // text.
        QTest::newRow("memo cleaned into payee") << TCase{.memo = "DIRECT DEBIT PAYMENT TO ACME LTD", .name = "ACME LTD",
                                                           .memoLine = "DIRECT DEBIT PAYMENT TO ACME LTD"};
        QTest::newRow("check keeps its memo and gets no cleaned payee")
            << TCase{.memo = "Rent", .checkNum = "55", .type = "CHECK", .checkLine = "55", .memoLine = "Rent"};
        // With copying off, a memo does not fill in for the payee, and no "No Payee" is written
        // either.
        QTest::newRow("duplicate off: no name") << TCase{.duplicate = false, .memo = "Lunch", .memoLine = "Lunch"};
        QTest::newRow("duplicate off: no memo") << TCase{.duplicate = false, .payee = "CAFE", .name = "CAFE"};
        QTest::newRow("blank payee counts as missing") << TCase{.encoding = "Unicode", .payee = "   ", .name = "No Payee"};
        QTest::newRow("Quicken name limit 60") << TCase{.payee = seventy, .memo = "m", .name = seventy.left(60), .memoLine = "m"};
        QTest::newRow("YNAB name limit 255") << TCase{.target = 4, .payee = seventy, .memo = "m", .name = seventy, .memoLine = "m"};
        QTest::newRow("regular QFX name limit 32") << TCase{.target = 5, .payee = seventy, .memo = "m", .name = seventy.left(32), .memoLine = "m"};
        QTest::newRow("no target chosen: 32") << TCase{.target = -1, .payee = seventy, .memo = "m", .name = seventy.left(32), .memoLine = "m"};
        QTest::newRow("memo limit 63") << TCase{.payee = "P", .memo = hundred, .name = "P", .memoLine = hundred.left(63)};
        // The memo is cut to 63 first and the reference added behind a blank, so the line can be
        // longer than the limit: 63 + 1 + 4 = 68 characters.
        QTest::newRow("secondary reference after the limit")
            << TCase{.payee = "P", .memo = hundred, .reference2 = "REF9", .name = "P", .memoLine = hundred.left(63) + " REF9"};
        // Brackets disappear without a trace, whereas the ampersand leaves a blank between "Jerry"
        // and "Co".
        QTest::newRow("angle brackets and ampersand")
            << TCase{.payee = "Tom <and> Jerry&Co", .memo = "x", .name = "Tom and Jerry Co", .memoLine = "x"};
        // A BR tag is taken out whole, unlike the word in brackets above, which keeps its letters.
        QTest::newRow("html line break") << TCase{.payee = "P", .memo = "one<BR>two", .name = "P", .memoLine = "onetwo"};
        // The ampersand turns into a blank at the end, which is then trimmed.
        QTest::newRow("trailing ampersand") << TCase{.payee = "AT&", .memo = "x", .name = "AT", .memoLine = "x"};
        QTest::newRow("Western reduces to ASCII") << TCase{.payee = "Café", .memo = "a\tb", .name = "Cafe", .memoLine = "a b"};
        // The reduction turns one letter into "AE", giving 31 + 2 = 33 characters. Cutting to 32
        // afterwards leaves the "A"; cutting first would let 33 through.
        QTest::newRow("Western name limit after reduction")
            << TCase{.target = 5, .payee = Repeat("x", 31) + "Æ", .memo = "m", .name = Repeat("x", 31) + "A", .memoLine = "m"};
        QTest::newRow("Unicode keeps the text") << TCase{.encoding = "Unicode", .payee = "Café", .memo = "a\tb",
                                                          .name = "Café", .memoLine = "a\tb"};
        QTest::newRow("Hebrew keeps the text") << TCase{.encoding = "Hebrew", .payee = "שלום", .name = "שלום", .memoLine = "שלום"};
        // The emoji takes two UTF-16 units, at positions 32 and 33. A plain cut at 32 would leave
        // half of it, so the name ends at 31.
        QTest::newRow("cut between a surrogate pair") << TCase{.encoding = "Unicode", .target = 5, .payee = Repeat("x", 31) + "😀",
                                                                .memo = "m", .name = Repeat("x", 31), .memoLine = "m"};
    }

    void transactionBlock()
    {
        // All four settings are made for each row, so no row depends on the one before it.
        QFETCH(TCase, c);
        TOFXWriter::SetEncoding(*OutputEncodingNamed(c.encoding));
        TOFXWriter::SetQFXVersion(c.target);
        TOFXWriter::SetPayeeMemoDuplicate(c.duplicate);
        TOFXWriter::SetNonNumericChecks(c.nonNumericChecks);
        TParsedTransaction *T = NewTransaction(c.kind, c.amount, c.payee, c.memo);
        T->SetCheckNum(c.checkNum);
        T->SetReference2(c.reference2);

        const QStringList lines = Block(T);
        QCOMPARE(lines.first(), QStringLiteral("<STMTTRN>"));
        QCOMPARE(lines.last(), QStringLiteral("</STMTTRN>"));
        QCOMPARE(ValueOf(lines, "<TRNTYPE>"), c.type);
        QCOMPARE(ValueOf(lines, "<DTPOSTED>"), QStringLiteral("20240115000000.000[-5]"));
        QCOMPARE(ValueOf(lines, "<TRNAMT>"), c.trnamt);
        // Only the letter is checked here; fitid and uniqueFitidsInOneMillisecond cover the rest
        // of the text.
        QVERIFY(ValueOf(lines, "<FITID>").startsWith(QLatin1Char('R')));
        QCOMPARE(ValueOf(lines, "<CHECKNUM>"), c.checkLine);
        QCOMPARE(ValueOf(lines, "<NAME>"), c.name);
        QCOMPARE(ValueOf(lines, "<MEMO>"), c.memoLine);
    }

    // Writing a block changes the transaction: the cleaned number replaces the raw one. The BR tag
    // goes whole, and the brackets around 01 go alone, which leaves 1001.
    void cleanedCheckNumberIsStoredBack()
    {
        TParsedTransaction *T = NewTransaction(1, -10, QStringLiteral("P"));
        T->SetCheckNum(QStringLiteral("<br>10<01>"));
        Block(T);
        QCOMPARE(T->CheckNum(), QStringLiteral("1001"));
    }

    void fnv1a_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("hash");
        // Published FNV-1a test vectors.
        QTest::newRow("empty") << QByteArray() << quint32(0x811c9dc5);
        QTest::newRow("a") << QByteArray("a") << quint32(0xe40c292c);
        QTest::newRow("foobar") << QByteArray("foobar") << quint32(0xbf9cf968);
    }

    // Generated FITIDs and the identifiers of securities known by name are built on this hash.
    // Another result would give the same transaction or security a new identity in the next file.
    void fnv1a()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, hash);
        QCOMPARE(TOFXWriter::Fnv1a(bytes), hash);
    }

    void fitid()
    {
        TOFXWriter::SetDeterministicReference(true);
        TParsedTransaction *T = NewTransaction(1, -45.67, QStringLiteral("corner cafe"), QStringLiteral("Lunch"));
        const QString hashed = ValueOf(Block(T), "<FITID>");
        // The hashed text is the date as written, the amount and the payee in upper case, joined
        // without separators; the payee was given in lower case. The memo is not part of it.
        const QByteArray key = "20240115000000.000[-5]-45.67CORNER CAFE";
        QCOMPARE(hashed, QStringLiteral("R") + QString::number(TOFXWriter::Fnv1a(key)));

        // Only the first 30 characters of the payee count.
        T->SetMappedPayee(QStringLiteral("CORNER CAFE") + QString(19, QLatin1Char('.')) + QStringLiteral("A"));
        // "CORNER CAFE" has 11 characters and 19 points follow, so the differing A or B is
        // character 31 and falls outside the hash.
        const QString first = ValueOf(Block(T), "<FITID>");
        T->SetMappedPayee(QStringLiteral("CORNER CAFE") + QString(19, QLatin1Char('.')) + QStringLiteral("B"));
        QCOMPARE(ValueOf(Block(T), "<FITID>"), first);

        // The UTC offset is part of the date text and so of the hash.
        T->SetMappedPayee(QStringLiteral("CORNER CAFE"));
        {
            // The transaction keeps its date, but the text now ends in [-4] where it ended in
            // [-5].
            TScopedClock summer(QDateTime(QDate(2024, 7, 1), QTime(9, 0)), -4 * kHour);
            QVERIFY(ValueOf(Block(T), "<FITID>") != hashed);
        }

        // The bank's identifier wins over both generated forms.
        T->SetReference(QStringLiteral("2024011500001"));
        QCOMPARE(ValueOf(Block(T), "<FITID>"), QStringLiteral("2024011500001"));
        // Checked in both modes, since each has its own way of making a reference when the bank
        // gives none.
        TOFXWriter::SetDeterministicReference(false);
        QCOMPARE(ValueOf(Block(T), "<FITID>"), QStringLiteral("2024011500001"));
    }

    // The clock does not move between the two blocks, so the counter alone keeps their references
    // apart.
    void uniqueFitidsInOneMillisecond()
    {
        TParsedTransaction *T = NewTransaction(1, -45.67, QStringLiteral("CORNER CAFE"));
        const quint64 before = TOFXWriter::ReferenceCounter();
        const QString first = ValueOf(Block(T), "<FITID>");
        const QString second = ValueOf(Block(T), "<FITID>");
        QCOMPARE(first, QStringLiteral("R20240201093015250") + QString::number(before + 1));
        QCOMPARE(second, QStringLiteral("R20240201093015250") + QString::number(before + 2));
    }

    void splitParts()
    {
        // The test compares two writings of the same parent at its end. References from the
        // counter would differ between them.
        TOFXWriter::SetDeterministicReference(true);
        TParsedTransaction *parent = NewTransaction(1, -30, QStringLiteral("MARKET"), QStringLiteral("weekly"));
        parent->SetSplitParent(true);
        // A part belongs to the same account as its parent and is reached through the parent's
        // Split list. It carries its own category and split amount, and a memo only where one is
        // given.
        auto addPart = [&](const QString &category, double amount, const QString &memo) {
            auto *part = new TParsedTransaction(FAccount.get());
            part->SetSplitPart(true);
            part->SetRawCategory(category);
            part->SetSplitAmount(amount);
            if (!memo.isEmpty())
                part->SetMemo(memo);
            parent->Split().append(part);
            return part;
        };
        TParsedTransaction *food = addPart(QStringLiteral("Food"), -30, QString());
        // A part with amount 0 writes no block, which is why three parts give two blocks below.
        TParsedTransaction *home = addPart(QStringLiteral("Home"), 0, QString());
        TParsedTransaction *bare = addPart(QString(), -5, QStringLiteral("own memo"));

        const QStringList lines = Block(parent);
        QCOMPARE(lines.count(QStringLiteral("<STMTTRN>")), 2);
        // The part's category goes in front of the parent's payee.
        QCOMPARE(ValueOf(lines, "<NAME>"), QStringLiteral("Food- MARKET"));
        QCOMPARE(ValueOf(lines, "<TRNAMT>"), QStringLiteral("-30.00"));
        // Food has no memo of its own and takes the parent's, again behind the category.
        QCOMPARE(ValueOf(lines, "<MEMO>"), QStringLiteral("Food - weekly"));
        QCOMPARE(ValueOf(lines, "<DTPOSTED>"), QStringLiteral("20240115000000.000[-5]"));
        // Skips past the first block to see the second. The part without a category keeps the
        // dash, and its own memo is written as it is, without the parent's.
        QCOMPARE(lines.mid(lines.indexOf("</STMTTRN>") + 1).filter("<NAME>"), QStringList{"<NAME>- MARKET"});
        QCOMPARE(lines.mid(lines.indexOf("</STMTTRN>") + 1).filter("<MEMO>"), QStringList{"<MEMO>own memo"});

        // The parts take the parent's date and keep their own payee and
        // memo (a million parts would otherwise each hold two more texts);
        // writing again gives the same text.
        QCOMPARE(food->Date(), parent->Date());
        QCOMPARE(food->Memo(), QString());
        QCOMPARE(home->MappedPayee(), QString());
        QCOMPARE(bare->Memo(), QStringLiteral("own memo"));
        // Were the combined texts stored in the parts, a second writing would put the category in
        // front twice.
        QCOMPARE(Block(parent), lines);
    }

    // With separate parts switched off, the parent goes out as one ordinary block with its own
    // payee and amount, and its part is passed over.
    void splitParentWrittenWholeWhenPartsAreNotSeparate()
    {
        TParsedTransaction *parent = NewTransaction(1, -30, QStringLiteral("MARKET"));
        parent->SetSplitParent(true);
        auto *part = new TParsedTransaction(FAccount.get());
        part->SetSplitPart(true);
        part->SetSplitAmount(-30);
        parent->Split().append(part);

        TOFXWriter::MakeSplitTransactionsSeparate(false);
        const QStringList lines = Block(parent);
        QCOMPARE(lines.count(QStringLiteral("<STMTTRN>")), 1);
        QCOMPARE(ValueOf(lines, "<NAME>"), QStringLiteral("MARKET"));
        QCOMPARE(ValueOf(lines, "<TRNAMT>"), QStringLiteral("-30.00"));
    }

    // A bank ID of blanks and a null account number both count as not given and return the
    // built-in values. Real values are trimmed, and their leading zeros stay, as in 0042.
    void settersTrimAndFallBack()
    {
        TOFXWriter::SetDefaultBankID(QStringLiteral(" \t "));
        TOFXWriter::SetDefaultAccountID(QString());
        TOFXWriter::SetBranchID(QStringLiteral(" 0042 "));
        QCOMPARE(TOFXWriter::GetDefaultBankID(), QStringLiteral("122000661"));
        QCOMPARE(TOFXWriter::GetDefaultAccountID(), QStringLiteral("10000001"));
        QCOMPARE(TOFXWriter::WriterSettings().BranchID, QStringLiteral("0042"));
        TOFXWriter::SetDefaultBankID(QStringLiteral(" 021000021 "));
        QCOMPARE(TOFXWriter::GetDefaultBankID(), QStringLiteral("021000021"));
    }

    void targetsIndexTheNameLimit()
    {
        // The old entry must be gone afterwards, because the position in this list is what
        // SetQFXVersion takes.
        QStringList targets{QStringLiteral("stale entry")};
        TOFXWriter::FillQFXVersions(targets);
        QCOMPARE(targets, (QStringList{"Quicken 2018", "Quicken 2017", "Quicken 2016", "Quicken 2015", "YNAB", "As regular QFX"}));
        // Runs parallel to the names above: a target put in between shifts the limits of those
        // behind it.
        const QList<int> limits = {60, 60, 60, 60, 255, 32};
        for (int i = 0; i < targets.size(); ++i) {
            TOFXWriter::SetQFXVersion(i);
            QCOMPARE(TOFXWriter::NameLimit(), limits.at(i));
        }
    }

    void storedBytes_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<QByteArray>("nameLine");

        const QString name = QStringLiteral(u"Café שלום 日本");
        // The Western text is reduced to ASCII first, so the accented letter becomes a plain "e";
        // each letter without such a form turns into one question mark.
        QTest::newRow("Western") << "Western" << QByteArray() << QByteArray("<NAME>Cafe ???? ??");
        QTest::newRow("Unicode") << "Unicode" << QByteArray("\xEF\xBB\xBF") << ("<NAME>" + name.toUtf8());
        // Code page 1255 stores a Hebrew letter in one byte and lacks the accented "e" and the
        // Japanese characters. In the next row code page 932 takes two bytes for each Japanese
        // character.
        QTest::newRow("Hebrew") << "Hebrew" << QByteArray() << QByteArray("<NAME>Caf? \xF9\xEC\xE5\xED ??");
        QTest::newRow("Japanese") << "Japanese" << QByteArray() << QByteArray("<NAME>Caf? ???? \x93\xFA\x96\x7B");
    }

    // What the Convert step stores: the header's encoding, the bytes of
    // that encoding, and CR LF after every line including the last.
    void storedBytes()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, bom);
        QFETCH(QByteArray, nameLine);
        TOFXWriter::SetEncoding(*OutputEncodingNamed(encoding));
        TParsedTransaction *T = NewTransaction(1, -1, QStringLiteral(u"Café שלום 日本"), QStringLiteral("m"));
        const QStringList lines = DocumentLines(TOFXWriter::WriterSettings(), SourceOf({T}));
        const QByteArray bytes = DocumentBytes(TOFXWriter::WriterSettings(), SourceOf({T}));
        QCOMPARE(bytes, TOFXWriter::EncodeDocument(lines, *OutputEncodingNamed(encoding)));
        // The mark, where there is one, comes directly before the header's first line; for the
        // other encodings bom is empty.
        QVERIFY(bytes.startsWith(bom + "OFXHEADER:100\r\nDATA:OFXSGML\r\n"));
        QVERIFY(bytes.contains("\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"));
        QVERIFY(bytes.contains("\r\n</STMTTRN>\r\n</BANKTRANLIST>\r\n"));
        QVERIFY(bytes.endsWith("</BANKMSGSRSV1>\r\n</OFX>\r\n"));
        // Equal counts of LF and of CR LF rule out a bare LF, and equality with the number of
        // lines shows that the last line is ended too.
        QCOMPARE(bytes.count("\n"), lines.size());
        QCOMPARE(bytes.count("\r\n"), lines.size());
        // The line ends on both sides make the match cover the whole NAME line.
        QVERIFY2(bytes.contains("\r\n" + nameLine + "\r\n"), bytes.constData());
    }

    void storedBytesOfLargeDocument()
    {
        // Many lines cross the pieces the encoder works in; none may be lost.
        QStringList lines;
        for (int i = 0; i < 20000; ++i)
            lines << QStringLiteral(u"<NAME>日本 %1").arg(i);
        const QByteArray bytes = TOFXWriter::EncodeDocument(lines, TOutputEncoding::Japanese);
        QCOMPARE(bytes.count("\r\n"), lines.size());
        // The last line carries the highest number, so a tail left unwritten in the encoder would
        // be noticed here.
        QVERIFY(bytes.endsWith(QByteArray("<NAME>\x93\xFA\x96\x7B 19999\r\n")));
        // No lines give no line ends: the result is the mark alone.
        QVERIFY(TOFXWriter::EncodeDocument({}, TOutputEncoding::Unicode) == QByteArray("\xEF\xBB\xBF"));
    }

    // A save that fails at any point leaves the file that was there as it
    // was and says why; one that does not fail replaces it. The document is
    // large enough to be written in several pieces.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<double>("failAt"); // share of the document written before the failure; <0: none
        QTest::newRow("first write fails") << 0.0;
        QTest::newRow("fails in the first piece") << 0.1;
        QTest::newRow("fails half-way") << 0.5;
        QTest::newRow("last byte fails") << 1.0;
        QTest::newRow("no failure") << -1.0;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(double, failAt);
        TOFXWriter::SetDeterministicReference(true);
        // Called for the account it creates; the transaction it returns is not part of the list.
        NewTransaction(1, -1, QStringLiteral("P"));
        QList<TParsedTransaction *> all;
        for (int i = 0; i < 20000; ++i) {
            auto *T = new TParsedTransaction(FAccount.get());
            // Days run from 1 to 28, which keeps each date inside January.
            T->SetDate(DateUtil::Encode(2024, 1, 1 + i % 28));
            T->SetAmount(-1.0 - i);
            T->SetPayee(QStringLiteral("PAYEE %1").arg(i));
            all << T;
        }
        const QByteArray document = DocumentBytes(TOFXWriter::WriterSettings(), SourceOf(all));
        // Guards the test's own premise: above 2 MiB (2097152 bytes) the save needs more than one
        // piece. A shorter document would leave the later failure points without meaning.
        QVERIFY(document.size() > 2 * (1 << 20));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.qfx"));
        {
            // Its own scope closes the file, and so flushes it, before the save begins.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old statement\r\n");
        }
        // With 1.0 the limit is one byte less than the document, so just the last byte fails. With
        // 0.0 it is 0 and the first write fails.
        const qint64 failAfter = failAt < 0 ? -1 : qint64(failAt * (document.size() - 1));
        TFailingSaveFile file(path, failAfter);
        const TOFXSaveResult saved = TOFXDocumentWriter::Save(file, TOFXWriter::WriterSettings(), SourceOf(all));

        QFile stored(path);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        if (failAt < 0) {
            QVERIFY(saved.Written);
            // All 20000 transactions share one account, so the tally counts a single statement.
            QCOMPARE(saved.Tally.Transactions, 20000);
            QCOMPARE(saved.Tally.Accounts, 1);
            QCOMPARE(stored.readAll(), document);
        } else {
            QVERIFY(!saved.Written);
            QCOMPARE(saved.Error, QStringLiteral("No space left on device"));
            // Transactions were passed to the writer before the failure, yet a failed save reports
            // none as written.
            QCOMPARE(saved.Tally.Transactions, 0);
            QCOMPARE(stored.readAll(), QByteArray("old statement\r\n"));
        }
        // QSaveFile writes to a temporary file in the same folder. The save object still exists
        // here, so Save itself has to have committed or discarded that file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.qfx"});
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestOFXWriter)
#include "tst_OFXWriter.moc"
