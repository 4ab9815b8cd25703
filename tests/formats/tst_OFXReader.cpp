/*
 * Checks OFX reading through three entry points, which take a list of lines, a whole text or
 * pieces, and expects the same transactions, accounts and progress reports from each. Small
 * builders such as Layout, Bank, Txn and Invest make the input. Read collects transactions in
 * FReceived and reports in FCalls, and helpers turn them into text for comparing. A test that
 * reads again must call Forget first, or the results of the earlier read are still there and are
 * counted again.
 */
#include "formats/OFXReader.h"
#include "TextPieces.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QtTest>

#include <functional>

namespace {

using TLines = QStringList;

// A tag and its value; aggregates have none.
struct TTok
{
    // Holds the angle brackets as well, and end tags of aggregates are tokens of their own.
    QString Tag;
    // Kept as it is written in a file, with entities still encoded. Layout takes an empty value as
    // the sign of an aggregate and adds no end tag for it.
    QString Value;
};

// XmlEndTags and SingleLineXml get the XML header and end tags for fields; the others get the SGML
// header and leave those tags out.
enum class TLayout { OneTagPerLine, XmlEndTags, SingleLine, SingleLineXml, CrLf, LowerCase, Indented };

// A small bank statement as tokens, so that the same content can be laid out
// in every way banks write it.
QList<TTok> BankStatementTokens()
{
    // The two transactions differ on purpose: the first has a time with a zone, an entity and a
    // memo, while the second has a bare day and no memo.
    return {
        {"<SIGNONMSGSRSV1>", {}}, {"<SONRS>", {}}, {"<STATUS>", {}}, {"<CODE>", "0"}, {"<SEVERITY>", "INFO"},
        {"</STATUS>", {}}, {"<DTSERVER>", "20240131"}, {"<LANGUAGE>", "ENG"}, {"</SONRS>", {}},
        {"</SIGNONMSGSRSV1>", {}}, {"<BANKMSGSRSV1>", {}}, {"<STMTTRNRS>", {}}, {"<TRNUID>", "1"},
        {"<STMTRS>", {}}, {"<CURDEF>", "USD"}, {"<BANKACCTFROM>", {}}, {"<BANKID>", "121000248"},
        {"<ACCTID>", "5550001"}, {"<ACCTTYPE>", "CHECKING"}, {"</BANKACCTFROM>", {}}, {"<BANKTRANLIST>", {}},
        {"<DTSTART>", "20240101"}, {"<DTEND>", "20240131"},
        {"<STMTTRN>", {}}, {"<TRNTYPE>", "DEBIT"}, {"<DTPOSTED>", "20240103120000.000[-5:EST]"},
        {"<TRNAMT>", "-12.50"}, {"<FITID>", "2024010301"}, {"<NAME>", "AT&amp;T WIRELESS"},
        {"<MEMO>", "Phone bill"}, {"</STMTTRN>", {}},
        {"<STMTTRN>", {}}, {"<TRNTYPE>", "CREDIT"}, {"<DTPOSTED>", "20240110"}, {"<TRNAMT>", "1000.00"},
        {"<FITID>", "2024011001"}, {"<NAME>", "PAYROLL"}, {"</STMTTRN>", {}},
        {"</BANKTRANLIST>", {}}, {"<LEDGERBAL>", {}}, {"<BALAMT>", "2000.00"}, {"<DTASOF>", "20240131"},
        {"</LEDGERBAL>", {}}, {"</STMTRS>", {}}, {"</STMTTRNRS>", {}}, {"</BANKMSGSRSV1>", {}},
    };
}

const QString kSgmlHeader = QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\n"
                                           "ENCODING:USASCII\nCHARSET:1252\nCOMPRESSION:NONE\n"
                                           "OLDFILEUID:NONE\nNEWFILEUID:NONE\n\n");
const QString kXmlHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>\n");

// The header keeps its own line feeds in every layout, so even the CR LF and single-line forms
// start with lines that end in a plain line feed.
QString Layout(const QList<TTok> &tokens, TLayout layout)
{
    const bool xml = layout == TLayout::XmlEndTags || layout == TLayout::SingleLineXml;
    const bool oneLine = layout == TLayout::SingleLine || layout == TLayout::SingleLineXml;
    QStringList parts{QStringLiteral("<OFX>")};
    for (const TTok &t : tokens) {
        // Only the tag is put in lower case. The values must stay as they are, since the test
        // compares the names with their capitals.
        const QString tag = layout == TLayout::LowerCase ? t.Tag.toLower() : t.Tag;
        QString part = tag + t.Value;
        // Dropping the first character and putting a new start before it turns the start tag into
        // its end tag. Aggregates are skipped here, because their end tags are already in the
        // token list.
        if (xml && !t.Value.isEmpty())
            part += QStringLiteral("</") + tag.mid(1);
        // Adds blanks and a tab on both sides, which the reader has to trim away.
        if (layout == TLayout::Indented)
            part = QStringLiteral(" \t  ") + part + QStringLiteral("  ");
        parts << part;
    }
    parts << QStringLiteral("</OFX>");
    const QString sep = oneLine ? QString() : layout == TLayout::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return (xml ? kXmlHeader : kSgmlHeader) + parts.join(sep);
}

// Lines as the loader gives them: split at LF, so a CR LF file keeps its CR.
TLines Lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// Lines as the loader splits a decoded file: at CR LF, LF or CR, a final
// line end adding no empty line.
TLines LinesAtAnyEnd(const QString &text)
{
    // For "a", CR LF, "b", CR the loop adds "a", steps over the LF, adds "b" and sets start to the
    // size of the text, so no empty line follows.
    TLines lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            continue;
        lines << text.mid(start, i - start);
        // A CR followed by an LF is one line end. The other order, LF and then CR, counts as two
        // and leaves an empty line between them.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is left over here.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString DateText(TDate d)
{
    return d == 0 ? QString() : DateUtil::ToQDateTime(d).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Fifteen significant digits drop the noise of binary fractions, so 5036.59 prints as written and
// 1000.00 as 1000.
QString Num(double v)
{
    return QString::number(v, 'g', 15);
}

// The fields the table rows name, as text.
QString FieldText(const TParsedTransaction *t, const QString &name)
{
    // Built once, at the first call. A field that a table row names must have an entry here, under
    // exactly the name used before the equals sign.
    static const QHash<QString, std::function<QString(const TParsedTransaction *)>> fields = {
        {"Date", [](auto *t) { return DateText(t->Date()); }},
        {"InitiatedDate", [](auto *t) { return DateText(t->InitiatedDate()); }},
        {"SettleDate", [](auto *t) { return DateText(t->SettleDate()); }},
        {"TradeDate", [](auto *t) { return DateText(t->TradeDate()); }},
        {"AmountIn", [](auto *t) { return Num(t->AmountIn()); }},
        {"AmountOut", [](auto *t) { return Num(t->AmountOut()); }},
        {"Payee", [](auto *t) { return t->Payee(); }},
        {"Memo", [](auto *t) { return t->Memo(); }},
        {"Reference", [](auto *t) { return t->Reference(); }},
        {"CheckNum", [](auto *t) { return t->CheckNum(); }},
        {"TransType", [](auto *t) { return t->TransType(); }},
        {"InvestmentAction", [](auto *t) { return t->InvestmentAction(); }},
        {"SecurityID", [](auto *t) { return t->SecurityID(); }},
        {"SecurityType", [](auto *t) { return t->SecurityType(); }},
        {"SecurityName", [](auto *t) { return t->SecurityName(); }},
        {"Ticker", [](auto *t) { return t->Ticker(); }},
        {"Price", [](auto *t) { return Num(t->Price()); }},
        {"Quantity", [](auto *t) { return Num(t->Quantity()); }},
        {"Commission", [](auto *t) { return Num(t->Commission()); }},
        {"Fees", [](auto *t) { return Num(t->Fees()); }},
        {"Markup", [](auto *t) { return Num(t->Markup()); }},
        {"OptionSellType", [](auto *t) { return t->OptionSellType(); }},
        {"OptionBuyType", [](auto *t) { return t->OptionBuyType(); }},
        {"Balance", [](auto *t) { return Num(t->Balance()); }},
        {"Row", [](auto *t) { return QString::number(t->Row()); }},
        {"Problem", [](auto *t) { return t->Problem(); }},
    };
    const auto it = fields.constFind(name);
    // A name that is not in the table gives a text which shows up in the failed comparison, so a
    // misspelt field does not pass unnoticed.
    return it == fields.cend() ? QStringLiteral("<unknown field %1>").arg(name) : (*it)(t);
}

// Leaves the fields without end tags, as SGML files do, and wraps the body in one bank statement
// with account number 1.
QString Bank(const QString &body)
{
    return QStringLiteral("<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><ACCTID>1"
                          "</BANKACCTFROM><BANKTRANLIST>%1</BANKTRANLIST></STMTRS></STMTTRNRS>"
                          "</BANKMSGSRSV1></OFX>")
        .arg(body);
}

QString Txn(const QString &fields)
{
    return QStringLiteral("<STMTTRN>") + fields + QStringLiteral("</STMTTRN>");
}

// An investment statement followed by its security list.
QString Invest(const QString &transactions, const QString &securities)
{
    // The security list comes after the transactions, so names and tickers can be filled in only
    // once the list is read. The UNIQUEID links the two.
    return QStringLiteral("<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240131<CURDEF>USD"
                          "<INVACCTFROM><BROKERID>broker.example<ACCTID>X-77</INVACCTFROM>"
                          "<INVTRANLIST>%1</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
                          "<SECLISTMSGSRSV1><SECLIST>%2</SECLIST></SECLISTMSGSRSV1></OFX>")
        .arg(transactions, securities);
}

// One line per account of the registry: number, type, raw type, name and
// the count of transactions.
QString AccountsText()
{
    QStringList out;
    // An empty account name leaves two blanks in a row, as in "Credit Card  n=1". An empty account
    // number leaves the line starting with a blank.
    for (const TParsedAccount *a : AccountRegistry())
        out << QStringLiteral("%1 %2 %3 %4 n=%5")
                   .arg(a->GetAccountID(), QString::number(a->AccountType()), a->AccountRawType(), a->AccountName(),
                        QString::number(a->Transactions().size()));
    return out.join(QStringLiteral(" | "));
}

// Starts from the US facts and swaps the two separators, so a difference in a result can come only
// from them.
TLocaleFacts CommaFacts()
{
    TLocaleFacts f = TLocaleFacts::EnglishUS();
    f.DecimalSeparator = QLatin1Char(',');
    f.ThousandSeparator = QLatin1Char('.');
    return f;
}

} // namespace

class TestOFXReader : public QObject
{
    Q_OBJECT

private:
    // Made anew for each data row by init and dropped by cleanup, after Forget has used the
    // account registry for the last time.
    std::optional<TTestEnvironment> FEnv;
    // Owned by the test: the receiver in Read only stores the pointers, and Forget deletes them. A
    // receiver that deletes its transactions itself must therefore not store them here.
    QList<TParsedTransaction *> FReceived;
    // Each pair is the mode and the progress of one report, in the order of the calls. Mode 0
    // opens a read and mode 2 closes it, while mode 1 is used both during reading and during
    // delivery.
    QList<QPair<int, int>> FCalls;
    // Left empty, every report is answered with true, which lets the reader go on. A test sets it
    // to answer false at a chosen point.
    std::function<bool(int, int)> FAnswer;

    // The default path has backslashes, and the account is expected to keep only test.ofx of it.
    int Read(const TLines &lines, const QString &fileName = QStringLiteral("C:\\Statements\\test.ofx"))
    {
        return TOFXReader::ParseStrings(
            lines, fileName,
            [this](int mode, int progress) {
                // The report is recorded before it is answered, so FCalls also shows the report at
                // which a test stopped the reader.
                FCalls.append({mode, progress});
                return FAnswer ? FAnswer(mode, progress) : true;
            },
            [this](TParsedTransaction *t) { FReceived.append(t); });
    }

    // Splits at LF only, so the CR LF layout reaches the reader with a CR at the end of each line.
    int Read(const QString &text) { return Read(Lines(text)); }

    // Date, amount, payee, memo and FITID of every received transaction.
    QString Received() const
    {
        QStringList out;
        for (const TParsedTransaction *t : FReceived)
            out << QStringLiteral("%1 %2 %3/%4/%5")
                       .arg(DateText(t->Date()), Num(t->Amount()), t->Payee(), t->Memo(), t->Reference());
        return out.join(QStringLiteral(" | "));
    }

    // What the reads so far left: transactions, reports and accounts.
    void Forget()
    {
        // The transactions are deleted while the accounts they point to are still registered; the
        // registry is emptied last.
        qDeleteAll(FReceived);
        FReceived.clear();
        FCalls.clear();
        FAnswer = nullptr;
        ClearAccountRegistry();
    }

private slots:
    void init()
    {
        FEnv.emplace();
        // With a fixed clock, a date wrongly filled in from today would at least be the same on
        // each run and easy to recognise.
        FEnv->PinClock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    }

    void cleanup()
    {
        Forget();
        FEnv.reset();
    }

    void layoutDoesNotMatter_data()
    {
        QTest::addColumn<QString>("text");
        const QList<TTok> tokens = BankStatementTokens();
        QTest::newRow("SGML, one tag per line") << Layout(tokens, TLayout::OneTagPerLine);
        QTest::newRow("XML with end tags") << Layout(tokens, TLayout::XmlEndTags);
        QTest::newRow("SGML on one line") << Layout(tokens, TLayout::SingleLine);
        QTest::newRow("XML on one line") << Layout(tokens, TLayout::SingleLineXml);
        QTest::newRow("CR LF line ends") << Layout(tokens, TLayout::CrLf);
        QTest::newRow("lower-case tags") << Layout(tokens, TLayout::LowerCase);
        QTest::newRow("indented") << Layout(tokens, TLayout::Indented);

        // Lines are trimmed and joined without a blank: a value or a tag
        // broken over two lines reads whole.
        QString broken = Layout(tokens, TLayout::OneTagPerLine);
        // The name breaks within a word, and the next line starts with blanks. It must read as
        // WIRELESS, which needs the trimming as well as the joining without a blank.
        broken.replace(QStringLiteral("AT&amp;T WIRELESS"), QStringLiteral("AT&amp;T WIRE\n   LESS"));
        // Breaks the tag and the amount, so neither is complete on one line: TRN and AMT join to
        // one tag, -12. and 50 to -12.50.
        broken.replace(QStringLiteral("<TRNAMT>-12.50"), QStringLiteral("<TRN\nAMT>-12.\n50"));
        QTest::newRow("value and tag broken over lines") << broken;

        // The marker may share its line with the header or the first tags.
        QTest::newRow("no line breaks at all")
            << Layout(tokens, TLayout::SingleLine).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    void layoutDoesNotMatter()
    {
        QFETCH(QString, text);
        QCOMPARE(Read(text), 2);
        // The zone in the first date is not applied: noon with -5:EST stays 12:00. The payee has
        // its entity decoded, and the missing memo leaves nothing between the slashes.
        QCOMPARE(Received(), QStringLiteral("2024-01-03 12:00:00 -12.5 AT&T WIRELESS/Phone bill/2024010301 | "
                                            "2024-01-10 00:00:00 1000 PAYROLL//2024011001"));
        QCOMPARE(AccountsText(), QStringLiteral("5550001 1 CHECKING CHECKING n=2"));
        const TParsedAccount *account = FReceived.first()->Account();
        QCOMPARE(account->BankID(), QStringLiteral("121000248"));
        QCOMPARE(account->Currency(), QStringLiteral("USD"));
        QCOMPARE(account->FileName(), QStringLiteral("test.ofx"));
    }

    void accountDetails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QStringList>("details"); // BankID, BranchID, Currency, IntuBID, ORG, FID, RawBalance

        // Each row needs a transaction, because a statement without one leaves no account to look
        // at.
        const QString one = Txn(QStringLiteral("<TRNAMT>-1.00"));
        QTest::newRow("checking")
            << QStringLiteral("<OFX><STMTRS><CURDEF>CAD<BANKACCTFROM><BANKID>0001<BRANCHID>22<ACCTID>778"
                              "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>%1</BANKTRANLIST></STMTRS></OFX>")
                   .arg(one)
            << "778 1 CHECKING CHECKING n=1" << QStringList{"0001", "22", "CAD", "", "", "", ""};
        QTest::newRow("savings") << QStringLiteral("<OFX><STMTRS><ACCTID>9<ACCTTYPE>SAVINGS%1</STMTRS>").arg(one)
                                 << "9 8 SAVINGS SAVINGS n=1" << QStringList{"", "", "", "", "", "", ""};
        // The word is kept as the raw type and the name, while the type number becomes 0.
        QTest::newRow("money market word is no known type")
            << QStringLiteral("<OFX><STMTRS><ACCTID>9<ACCTTYPE>MONEYMRKT%1</STMTRS>").arg(one)
            << "9 0 MONEYMRKT MONEYMRKT n=1" << QStringList{"", "", "", "", "", "", ""};
        // The statement element alone gives the type here. The raw type is then a fixed text, and
        // the name stays empty.
        QTest::newRow("credit card has no name")
            << QStringLiteral("<OFX><CCSTMTRS><CURDEF>EUR<CCACCTFROM><ACCTID>4111</CCACCTFROM>%1</CCSTMTRS>").arg(one)
            << "4111 2 Credit Card  n=1" << QStringList{"", "", "EUR", "", "", "", ""};
        QTest::newRow("investment")
            << QStringLiteral("<OFX><INVSTMTRS><INVACCTFROM><ACCTID>X1</INVACCTFROM>%1</INVSTMTRS>").arg(one)
            << "X1 4 Investment  n=1" << QStringList{"", "", "", "", "", "", ""};
        // A transaction list opens a bank account by itself, although no statement element and no
        // account number came before it.
        QTest::newRow("transaction list without statement")
            << QStringLiteral("<OFX><BANKTRANLIST>%1</BANKTRANLIST>").arg(one) << " 1 Bank  n=1"
            << QStringList{"", "", "", "", "", "", ""};
        // The sign-on block comes before any statement and is not read.
        QTest::newRow("sign-on institution ignored")
            << QStringLiteral("<OFX><SONRS><FI><ORG>Signon<FID>1</FI><INTU.BID>100</SONRS><STMTRS><ACCTID>5"
                              "%1</STMTRS>")
                   .arg(one)
            << "5 1 Bank  n=1" << QStringList{"", "", "", "", "", "", ""};
        // The available balance comes last and is 99, yet the raw balance stays 10.5: a BALAMT
        // counts only inside the ledger balance.
        QTest::newRow("institution inside statement")
            << QStringLiteral("<OFX><STMTRS><ACCTID>5<ORG>In<FID>2<INTU.BID>200%1<LEDGERBAL><BALAMT>10.5"
                              "</LEDGERBAL><AVAILBAL><BALAMT>99</AVAILBAL></STMTRS>")
                   .arg(one)
            << "5 1 Bank  n=1" << QStringList{"", "", "", "200", "In", "2", "10.5"};
        // A transfer names the other account; it must not become this one.
        QTest::newRow("transfer target is not the account")
            << QStringLiteral("<OFX><STMTRS><BANKACCTFROM><BANKID>1<ACCTID>5<ACCTTYPE>CHECKING</BANKACCTFROM>"
                              "<STMTTRN><TRNAMT>-5<BANKACCTTO><BANKID>2<ACCTID>6<ACCTTYPE>SAVINGS</BANKACCTTO>"
                              "</STMTTRN></STMTRS>")
            << "5 1 CHECKING CHECKING n=1" << QStringList{"1", "", "", "", "", "", ""};
        // In a card statement the number in CCACCTTO would be added to that of the account. In a
        // bank statement it must leave the 5 as it is.
        QTest::newRow("card paid from a bank account is no sub-account")
            << QStringLiteral("<OFX><STMTRS><ACCTID>5<STMTTRN><TRNAMT>-5<CCACCTTO><ACCTID>4111</CCACCTTO>"
                              "</STMTTRN></STMTRS>")
            << "5 1 Bank  n=1" << QStringList{"", "", "", "", "", "", ""};
    }

    void accountDetails()
    {
        QFETCH(QString, text);
        QFETCH(QString, accounts);
        QFETCH(QStringList, details);
        QCOMPARE(Read(text), 1);
        QCOMPARE(AccountsText(), accounts);
        const TParsedAccount *a = FReceived.first()->Account();
        // The extra parentheses keep the commas between the braces from being taken as separate
        // arguments of the macro.
        QCOMPARE((QStringList{a->BankID(), a->BranchID(), a->Currency(), a->IntuBID(), a->FinancialOrganization(),
                              a->FinancialOrganizationID(), a->RawBalance()}),
                 details);
    }

    void statementsAndAccounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("accounts");

        // Both placeholders are filled by one call with two arguments: the account number and the
        // transactions.
        const QString stmt = QStringLiteral("<STMTRS><ACCTID>%1<BANKTRANLIST>%2</BANKTRANLIST></STMTRS>");
        const QString t = Txn(QStringLiteral("<TRNAMT>-1"));
        QTest::newRow("two statements")
            << QStringLiteral("<OFX>") + stmt.arg("A", t + t) + stmt.arg("B", t) << 3 << "A 1 Bank  n=2 | B 1 Bank  n=1";
        // The account between A and C vanishes, and the order of the remaining ones is kept.
        QTest::newRow("statement without transactions leaves no account")
            << QStringLiteral("<OFX>") + stmt.arg("A", t) + stmt.arg("EMPTY", QString()) + stmt.arg("C", t) << 2
            << "A 1 Bank  n=1 | C 1 Bank  n=1";
        // SGML files whose statements lack end tags: the next start closes
        // the open one, with its transaction.
        QTest::newRow("next statement closes the open one")
            << QStringLiteral("<OFX><STMTRS><ACCTID>A<STMTTRN><TRNAMT>-1<CCSTMTRS><ACCTID>B<STMTTRN><TRNAMT>-2")
                   + QStringLiteral("</STMTTRN>")
            << 2 << "A 1 Bank  n=1 | B 2 Credit Card  n=1";
        // A stray end tag neither opens a statement nor upsets the reader, and the transaction
        // behind it has no account to go to.
        QTest::newRow("statement end without statement")
            << QStringLiteral("<OFX></STMTRS><ACCTID>X<STMTTRN><TRNAMT>-1</STMTTRN></CCSTMTRS>") << 0 << "";
        QTest::newRow("transaction outside statement") << QStringLiteral("<OFX><STMTTRN><TRNAMT>5</STMTTRN>") << 0
                                                       << "";
        // Account facts belong to the open statement; after its end they
        // describe nothing, and the closed account keeps its own.
        QTest::newRow("account tags after the statement end")
            << QStringLiteral("<OFX>") + stmt.arg("A", t) + QStringLiteral("<ACCTID>Z<ACCTTYPE>SAVINGS") << 1
            << "A 1 Bank  n=1";
        // QBO card statements name the card of each transaction; each change
        // of card number starts an account, also back to an earlier one.
        const QString card = QStringLiteral("<STMTTRN><TRNAMT>-1<CCACCTTO><ACCTID>%1</CCACCTTO></STMTTRN>");
        // The card numbers run 1111, 1111, 2222, 1111. A change starts a new account each time, so
        // 4000-1111 appears twice, with two transactions and then one.
        QTest::newRow("card sub-accounts")
            << QStringLiteral("<OFX><CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4000</CCACCTFROM>")
                   + card.arg("1111") + card.arg("1111") + card.arg("2222") + card.arg("1111")
                   + QStringLiteral("</CCSTMTRS>")
            << 4 << "4000-1111 2 Credit Card  n=2 | 4000-2222 2 Credit Card  n=1 | 4000-1111 2 Credit Card  n=1";
        // The transaction has neither date nor amount but is delivered all the same; the account
        // has no number, hence the blank at the start.
        QTest::newRow("empty transaction is kept")
            << QStringLiteral("<OFX><STMTRS><STMTTRN></STMTTRN></STMTRS>") << 1 << " 1 Bank  n=1";
        // A transaction still open when the text ends is cut off, not kept.
        QTest::newRow("truncated transaction dropped")
            << QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>-1</STMTTRN><STMTTRN><TRNAMT>-2") << 1
            << " 1 Bank  n=1";
    }

    void statementsAndAccounts()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, accounts);
        QCOMPARE(Read(text), count);
        QCOMPARE(FReceived.size(), count);
        QCOMPARE(AccountsText(), accounts);
        // Rows count from 1 through the whole file, not per account: with two transactions in A
        // and one in B, the one in B has row 3.
        for (int i = 0; i < FReceived.size(); ++i)
            QCOMPARE(FReceived.at(i)->Row(), i + 1);
    }

    void transactionFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "Field=value" of the first transaction

        // The posted date also fills the settle and trade dates when the file gives neither.
        QTest::newRow("posted and user date")
            << Bank(Txn("<DTPOSTED>20240105<DTUSER>20240103"))
            << QStringList{"Date=2024-01-05 00:00:00", "InitiatedDate=2024-01-03 00:00:00",
                           "SettleDate=2024-01-05 00:00:00", "TradeDate=2024-01-05 00:00:00"};
        // The user date stands in for the missing posted date, with its time.
        QTest::newRow("only user date") << Bank(Txn("<DTUSER>20240103101500"))
                                        << QStringList{"Date=2024-01-03 10:15:00",
                                                       "InitiatedDate=2024-01-03 10:15:00"};
        // The settle date decides the main date, although the trade date comes first in the text.
        QTest::newRow("settle before trade")
            << Bank(Txn("<DTTRADE>20240102<DTSETTLE>20240104"))
            << QStringList{"Date=2024-01-04 00:00:00", "InitiatedDate=2024-01-04 00:00:00",
                           "SettleDate=2024-01-04 00:00:00", "TradeDate=2024-01-02 00:00:00"};
        // An absent date is reported in other words than an unreadable one, and the date stays 0,
        // which prints as nothing.
        QTest::newRow("no date") << Bank(Txn("<TRNAMT>1")) << QStringList{"Date=", "InitiatedDate=", "Problem=no date"};
        // A date or amount that cannot be read marks the row; nothing takes
        // today's date or an amount of 0 in silence.
        QTest::newRow("date of zeros") << Bank(Txn("<DTPOSTED>00000000<TRNAMT>1"))
                                       << QStringList{"Date=", "Problem=unreadable date \"00000000\""};
        QTest::newRow("month 13") << Bank(Txn("<DTPOSTED>20241301<TRNAMT>1"))
                                  << QStringList{"Date=", "Problem=unreadable date \"20241301\""};
        QTest::newRow("no amount") << Bank(Txn("<DTPOSTED>20240105<NAME>Shop"))
                                   << QStringList{"AmountIn=0", "AmountOut=0", "Problem=no amount"};
        QTest::newRow("amount NaN") << Bank(Txn("<DTPOSTED>20240105<TRNAMT>NaN"))
                                    << QStringList{"AmountOut=0", "Problem=unreadable amount \"NaN\""};
        QTest::newRow("amount a dot") << Bank(Txn("<DTPOSTED>20240105<TRNAMT>."))
                                      << QStringList{"AmountOut=0", "Problem=unreadable amount \".\""};
        QTest::newRow("amount with exponent") << Bank(Txn("<DTPOSTED>20240105<TRNAMT>1e308"))
                                              << QStringList{"AmountIn=0", "Problem=unreadable amount \"1e308\""};
        QTest::newRow("amount of twenty digits")
            << Bank(Txn("<DTPOSTED>20240105<TRNAMT>12345678901234567890"))
            << QStringList{"AmountIn=0", "Problem=unreadable amount \"12345678901234567890\""};
        // Both problems are kept, joined by a semicolon, with the date before the amount.
        QTest::newRow("date and amount both unreadable")
            << Bank(Txn("<DTPOSTED>2024<TRNAMT>x"))
            << QStringList{"Problem=unreadable date \"2024\"; unreadable amount \"x\""};
        QTest::newRow("unreadable unit price")
            << Invest("<BUYSTOCK><INVBUY><INVTRAN><DTTRADE>20240105</INVTRAN><UNITPRICE>abc<TOTAL>-10</INVBUY></BUYSTOCK>", "")
            << QStringList{"Price=0", "Problem=unreadable unit price \"abc\""};
        QTest::newRow("a whole row has no problem") << Bank(Txn("<DTPOSTED>20240105<TRNAMT>-5")) << QStringList{"Problem="};
        // A posted date that is there but unreadable is not replaced by the user date, which fills
        // only the initiated date.
        QTest::newRow("unreadable posted date wins over user date")
            << Bank(Txn("<DTPOSTED>2024-01-05<DTUSER>20240103")) << QStringList{"Date=", "InitiatedDate=2024-01-03 00:00:00"};
        QTest::newRow("credit") << Bank(Txn("<TRNAMT>25.00")) << QStringList{"AmountIn=25", "AmountOut=0"};
        QTest::newRow("debit") << Bank(Txn("<TRNAMT>-12.50")) << QStringList{"AmountIn=0", "AmountOut=12.5"};
        QTest::newRow("zero has no sign") << Bank(Txn("<TRNAMT>0.00")) << QStringList{"AmountIn=0", "AmountOut=0"};
        QTest::newRow("decimal comma") << Bank(Txn("<TRNAMT>-130,00")) << QStringList{"AmountOut=130"};
        QTest::newRow("unreadable amount") << Bank(Txn("<DTPOSTED>20240105<TRNAMT>1.234.56"))
                                           << QStringList{"AmountIn=0", "AmountOut=0", "Problem=unreadable amount \"1.234.56\""};
        // Entity names are decoded in capitals too. The FITID keeps its &amp;, so the reference is
        // the text exactly as the bank wrote it.
        QTest::newRow("entities decoded in name and memo only")
            << Bank(Txn("<NAME>AT&amp;T<MEMO>B&AMP;Q &lt;3<FITID>A&amp;B"))
            << QStringList{"Payee=AT&T", "Memo=B&Q <3", "Reference=A&amp;B"};
        // Decimal and hexadecimal references are decoded as well as names. What is no valid
        // reference, such as &bogus; or &#xZZ;, stays as it is written.
        QTest::newRow("every character reference")
            << Bank(Txn("<NAME>&lt;wireless&gt; &quot;x&quot; &apos;a&#39;b&#x27;c&nbsp;d&#8364;<MEMO>AT&T & Sons &bogus; &#xZZ;"))
            << QStringList{"Payee=<wireless> \"x\" 'a'b'c d\u20AC", "Memo=AT&T & Sons &bogus; &#xZZ;"};
        // Inside CDATA an angle bracket or ampersand is plain text, so <b> starts no tag. The line
        // break in the memo goes without leaving a blank, and the type shows that no end tag is
        // needed after the section.
        QTest::newRow("CDATA values")
            << Bank(Txn("<NAME><![CDATA[CHECK 0 & <b>]]></NAME><MEMO><![CDATA[EFTPOS\nPURCHASE]]></MEMO><TRNTYPE><![CDATA[DEBIT]]>"))
            << QStringList{"Payee=CHECK 0 & <b>", "Memo=EFTPOSPURCHASE", "TransType=DEBIT"};
        // The amount in the comment is the later one, and a later amount would win, so 5 can come
        // out only if the comment is skipped.
        QTest::newRow("comment holding tags")
            << Bank(Txn("<DTPOSTED>20240105<TRNAMT>-5<!-- <TRNAMT>-90</TRNAMT> --><NAME>Shop"))
            << QStringList{"AmountOut=5", "Payee=Shop"};
        // The empty memo must not take the tag that follows it as its value or swallow the name.
        QTest::newRow("empty element closes itself") << Bank(Txn("<DTPOSTED>20240105<TRNAMT>-5<MEMO/><NAME>Shop"))
                                                     << QStringList{"Memo=", "Payee=Shop"};
        QTest::newRow("XML end tags of fields")
            << Bank(Txn("<NAME>Shop</NAME><MEMO>note</MEMO><CHECKNUM>1234</CHECKNUM><TRNTYPE>CHECK</TRNTYPE>"))
            << QStringList{"Payee=Shop", "Memo=note", "CheckNum=1234", "TransType=CHECK"};
        // A payee made only of words about the kind of payment tells nothing, so the memo takes
        // its place, with the double blank reduced to one.
        QTest::newRow("card keyword payee takes the memo")
            << Bank(Txn("<NAME>POS PURCHASE<MEMO>STARBUCKS  123")) << QStringList{"Payee=STARBUCKS 123"};
        // Both tags fill the same amount, sign included, so 1 in becomes 2 out.
        QTest::newRow("last amount wins") << Bank(Txn("<TRNAMT>1<TOTAL>-2")) << QStringList{"AmountOut=2"};

        const QString secList = QStringLiteral(
            "<STOCKINFO><SECINFO><SECID><UNIQUEID>123456789<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>Acme Corp"
            "<TICKER>ACME</SECINFO></STOCKINFO>");
        // The figures fit together: 100 units at 50.25 are 5025, and 9.99, 1.50 and 0.10 on top
        // make 5036.59. The settle date becomes the main date and the trade date stays separate.
        QTest::newRow("stock purchase")
            << Invest("<BUYSTOCK><INVBUY><INVTRAN><FITID>B1<DTTRADE>20240105<DTSETTLE>20240108</INVTRAN>"
                      "<SECID><UNIQUEID>123456789<UNIQUEIDTYPE>CUSIP</SECID><UNITS>100<UNITPRICE>50.25"
                      "<COMMISSION>9.99<FEES>1.5<MARKUP>0.1<TOTAL>-5036.59<SUBACCTSEC>CASH<SUBACCTFUND>CASH"
                      "</INVBUY><BUYTYPE>BUY</BUYSTOCK>",
                      secList)
            << QStringList{"InvestmentAction=BUYSTOCK", "SecurityID=123456789", "SecurityType=CUSIP",
                           "SecurityName=Acme Corp", "Ticker=ACME", "Quantity=100", "Price=50.25",
                           "Commission=9.99", "Fees=1.5", "Markup=0.1", "AmountOut=5036.59",
                           "Date=2024-01-08 00:00:00", "TradeDate=2024-01-05 00:00:00", "Reference=B1"};
        // INCOMETYPE begins like INCOME, the start of an aggregate. Taking it for one would give a
        // second transaction, and the test demands exactly one.
        QTest::newRow("income type stays inside income")
            << Invest("<INCOME><INVTRAN><FITID>I1<DTTRADE>20240110</INVTRAN><SECID><UNIQUEID>123456789"
                      "<UNIQUEIDTYPE>CUSIP</SECID><INCOMETYPE>DIV<TOTAL>12.34<SUBACCTSEC>CASH</INCOME>",
                      secList)
            << QStringList{"InvestmentAction=INCOME", "AmountIn=12.34", "SecurityName=Acme Corp", "Reference=I1"};
        // Without a SECID there is nothing to look up in the security list, so both security
        // fields stay empty. The units keep their minus.
        QTest::newRow("option sale")
            << Invest("<SELLOPT><INVSELL><INVTRAN><FITID>O1</INVTRAN><UNITS>-2</INVSELL><OPTSELLTYPE>SELLTOOPEN"
                      "</SELLOPT>",
                      QString())
            << QStringList{"InvestmentAction=SELLOPT", "OptionSellType=SELLTOOPEN", "Quantity=-2",
                           "SecurityID=", "SecurityName="};
        // The STMTTRN inside the wrapper makes the transaction; the wrapper makes none of its own
        // and sets no investment action.
        QTest::newRow("cash line of an investment statement")
            << Invest("<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<TRNAMT>500<NAME>Deposit</STMTTRN>"
                      "<SUBACCTFUND>CASH</INVBANKTRAN>",
                      QString())
            << QStringList{"InvestmentAction=", "AmountIn=500", "Payee=Deposit"};
    }

    void transactionFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(Read(text), 1);
        QStringList actual;
        for (const QString &e : expected) {
            // Takes the field name before the first equals sign and looks up its value, so the
            // lists compare as a whole and a failure shows the name with the value.
            const QString field = e.section(QLatin1Char('='), 0, 0);
            actual << field + QLatin1Char('=') + FieldText(FReceived.first(), field);
        }
        QCOMPARE(actual, expected);
    }

    void runningBalances_data()
    {
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<QString>("transactions");
        QTest::addColumn<QString>("balances");

        const QString a = Txn("<DTPOSTED>20240101<TRNAMT>100");
        const QString b = Txn("<DTPOSTED>20240102<TRNAMT>-30");
        const QString c = Txn("<DTPOSTED>20240103<TRNAMT>-20");
        // The ledger balance is the balance after the newest transaction.
        QTest::newRow("oldest first") << false << a + b + c << "1050 1020 1000";
        // The same three balances in the order of the file, so the dates must tell which
        // transaction is the newest.
        QTest::newRow("newest first") << false << c + b + a << "1000 1020 1050";
        QTest::newRow("one transaction") << false << c << "1000";
        QTest::newRow("decimal comma locale") << true << a + b + c << "1050 1020 1000";
    }

    // Only the aggregates of OFX start a transaction, and only markup that
    // is an element is read: comments, processing instructions and
    // declarations hold none, whatever tags they hold.
    void onlyRecordsMakeTransactions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("received");

        const QString a = Txn("<DTPOSTED>20240105<TRNAMT>-5<NAME>A");
        const QString b = Txn("<DTPOSTED>20240106<TRNAMT>-90<NAME>B");
        QTest::newRow("a transaction in a comment") << Bank(a + "<!-- " + b + " -->") << "2024-01-05 00:00:00 -5 A//";
        // The line ends inside the comment must not end it: tags that stand alone on a line are
        // still part of it.
        QTest::newRow("a comment over lines")
            << Bank(a + "<!--\n<STMTTRN>\n<TRNAMT>-1\n-->") << "2024-01-05 00:00:00 -5 A//";
        QTest::newRow("processing instruction and declaration")
            << Bank("<?fenwray skip <STMTTRN>?><!DOCTYPE x>" + a) << "2024-01-05 00:00:00 -5 A//";
        // SELL, OPT, FUND and BUY occur in the names of investment aggregates but are none
        // themselves, so a comparison by part of a name would start transactions here.
        QTest::newRow("parts of investment names are no aggregates")
            << Bank("<X><X><X></X><IN><SELL><FUND><OPT><E><BUY>" + a) << "2024-01-05 00:00:00 -5 A//";
        // The marker is found although a blank stands before its closing bracket.
        QTest::newRow("a root tag with a blank")
            << QStringLiteral("<?xml version=\"1.0\"?>\n<OFX >\n<STMTRS><BANKTRANLIST>") + a + "</BANKTRANLIST></STMTRS></OFX>"
            << "2024-01-05 00:00:00 -5 A//";
        // OFX 1.x leaves end tags out: a file that closes no aggregate
        // still ends its last transaction at the balance.
        QTest::newRow("no end tags at all")
            << QStringLiteral("<OFX><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240105<TRNAMT>-5<NAME>A"
                              "<STMTTRN><DTPOSTED>20240106<TRNAMT>-90<NAME>B<LEDGERBAL><BALAMT>10<DTASOF>20240106")
            << "2024-01-05 00:00:00 -5 A// | 2024-01-06 00:00:00 -90 B//";
        // The name behind the end of the list comes too late: the payee must still be A.
        QTest::newRow("a list end ends the open transaction")
            << QStringLiteral("<OFX><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240105<TRNAMT>-5<NAME>A</BANKTRANLIST>"
                              "<NAME>not the payee</STMTRS>")
            << "2024-01-05 00:00:00 -5 A//";
    }

    void onlyRecordsMakeTransactions()
    {
        QFETCH(QString, text);
        QFETCH(QString, received);
        Read(text);
        QCOMPARE(Received(), received);
    }

    void nestedUnknownTagsMakeNothing()
    {
        // 200,000 "<X>" once gave as many transactions of 0.00.
        QString text = QStringLiteral("<OFX><STMTRS><BANKTRANLIST>");
        // The tags are nested 200,000 deep and never closed. They must neither start a transaction
        // nor hide the real one behind them.
        text += QStringLiteral("<X>").repeated(200000);
        text += Txn("<DTPOSTED>20240105<TRNAMT>-5");
        QCOMPARE(Read(text), 1);
    }

    // The ledger balance goes through the amount reader like every amount.
    void ledgerBalance_data()
    {
        QTest::addColumn<bool>("commaLocale");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("balance");
        // Each text is read under both locales with the same expected value, so the separators
        // must be worked out from the text itself.
        for (const bool comma : {false, true}) {
            const char *l = comma ? "comma locale: " : "dot locale: ";
            QTest::addRow("%sdecimal comma", l) << comma << "17071,23" << "17071.23";
            // The last separator is the decimal one, and the currency sign and the dot between the
            // groups are dropped.
            QTest::addRow("%scurrency and groups", l) << comma << "R$ 5.326,43" << "5326.43";
            QTest::addRow("%sthousands comma", l) << comma << "1,234.56" << "1234.56";
            QTest::addRow("%snegative", l) << comma << "-12.5" << "-12.5";
            // Without a balance to start from, the transaction's balance stays 0.
            QTest::addRow("%sempty: no balance", l) << comma << "" << "0";
            QTest::addRow("%sno amount: no balance", l) << comma << "NaN" << "0";
        }
    }

    void ledgerBalance()
    {
        QFETCH(bool, commaLocale);
        QFETCH(QString, written);
        // Must be a named local: it has to live through the read below.
        const TScopedLocaleFacts locale(commaLocale ? CommaFacts() : TLocaleFacts::EnglishUS());
        Read(QStringLiteral("<OFX><STMTRS><BANKTRANLIST>%1</BANKTRANLIST><LEDGERBAL><BALAMT>%2</LEDGERBAL></STMTRS>")
                 .arg(Txn("<DTPOSTED>20240105<TRNAMT>-5"), written));
        QCOMPARE(FReceived.size(), 1);
        // QTEST fetches the expected value from the named column itself, so no QFETCH for it is
        // needed.
        QTEST(Num(FReceived.first()->Balance()), "balance");
    }

    void runningBalances()
    {
        QFETCH(bool, commaLocale);
        QFETCH(QString, transactions);
        QFETCH(QString, balances);
        const TScopedLocaleFacts locale(commaLocale ? CommaFacts() : TLocaleFacts::EnglishUS());
        Read(QStringLiteral("<OFX><STMTRS><BANKTRANLIST>%1</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00"
                            "</LEDGERBAL></STMTRS>")
                 .arg(transactions));
        // The balances are collected in the order of delivery, which is the order of the file in
        // each row.
        QStringList actual;
        for (const TParsedTransaction *t : FReceived)
            actual << Num(t->Balance());
        QCOMPARE(actual.join(QLatin1Char(' ')), balances);
    }

    void ofxStrToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: no date

        // The zone in brackets is passed over, not applied: the time stays noon.
        QTest::newRow("time, fraction and zone")
            << "20180131120000.000[-5:EST]" << QDateTime(QDate(2018, 1, 31), QTime(12, 0));
        QTest::newRow("day only") << "20180131" << QDateTime(QDate(2018, 1, 31), QTime(0, 0));
        QTest::newRow("milliseconds") << "20180131235959.789" << QDateTime(QDate(2018, 1, 31), QTime(23, 59, 59, 789));
        // A fraction is part of a second, not a count of milliseconds: .5 is 500, not 5.
        QTest::newRow("short fraction") << "20180131000001.5" << QDateTime(QDate(2018, 1, 31), QTime(0, 0, 1, 500));
        // The seconds may be left out, and the bracket then follows the minutes directly.
        QTest::newRow("zone without fraction") << "201801311230[+1:CET]" << QDateTime(QDate(2018, 1, 31), QTime(12, 30));
        // A bad fraction is dropped and the time kept, while a bad hour, as two rows further down,
        // loses the whole date.
        QTest::newRow("unreadable fraction") << "20180131120000.x" << QDateTime(QDate(2018, 1, 31), QTime(12, 0));
        QTest::newRow("no such day") << "20180230" << QDateTime();
        QTest::newRow("month 13") << "20181301" << QDateTime();
        QTest::newRow("hour 24") << "20180131240000" << QDateTime();
        QTest::newRow("dashes") << "2018-01-31" << QDateTime();
        QTest::newRow("year only") << "2018" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // The fifth character is the letter O, not a zero.
        QTest::newRow("letters") << "2018O131" << QDateTime();
        // A time other than midnight shows whether day and time are still told apart correctly
        // before the day that counts as zero.
        QTest::newRow("before the epoch") << "18991229180000"
                                          << QDateTime(QDate(1899, 12, 29), QTime(18, 0));
    }

    void ofxStrToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const TDate d = TOFXReader::OFXStrToDate(text);
        // An invalid QDateTime in the table asks for 0, the value for no date. Returning here
        // keeps the checks on day and time from running on it.
        if (!expected.isValid()) {
            QCOMPARE(d, 0.0);
            return;
        }
        QCOMPARE(DateUtil::ToQDate(d), expected.date());
        QCOMPARE(DateUtil::ToQTime(d), expected.time());
        // The fraction of a second does not depend on the decimal separator.
        const TScopedLocaleFacts comma(CommaFacts());
        // Reads the text again under the comma locale; the rows with fractions would differ if the
        // seconds were read with the locale's separator.
        QCOMPARE(TOFXReader::OFXStrToDate(text), d);
    }

    void progressCallbacks()
    {
        const QString t = Txn("<TRNAMT>-1");
        const QString text = QStringLiteral("<OFX><STMTRS><ACCTID>A%1%1</STMTRS><STMTRS><ACCTID>B%1</STMTRS>").arg(t);
        QCOMPARE(Read(text), 3);
        QCOMPARE(FCalls.first(), qMakePair(0, 0));
        // The closing report comes even after the last account and carries no count.
        QCOMPARE(FCalls.last(), qMakePair(2, 0));
        // After reading, each delivered transaction reports its position in
        // its account.
        QCOMPARE(FCalls.mid(FCalls.size() - 4, 3), (QList<QPair<int, int>>{{1, 0}, {1, 1}, {1, 0}}));
    }

    void stopWhileReading()
    {
        const QString t = Txn("<TRNAMT>-1");
        // Stop as soon as one transaction is read: it is still delivered.
        FAnswer = [](int mode, int progress) { return !(mode == 1 && progress == 1); };
        QCOMPARE(Read(QStringLiteral("<OFX><STMTRS><ACCTID>A%1%1%1</STMTRS>").arg(t)), 1);
        QCOMPARE(FReceived.size(), 1);
        QCOMPARE(FCalls.last(), qMakePair(2, 0));
    }

    void stopDuringDelivery()
    {
        const QString t = Txn("<TRNAMT>-1");
        // False after the first delivered transaction skips the rest of its
        // account, not the next account.
        FAnswer = [this](int mode, int) { return !(mode == 1 && FReceived.size() == 1); };
        // The return value counts what was read, not what was delivered, so it is 4 although only
        // two arrive.
        QCOMPARE(Read(QStringLiteral("<OFX><STMTRS><ACCTID>A%1%1%1</STMTRS><STMTRS><ACCTID>B%1</STMTRS>").arg(t)), 4);
        QCOMPARE(FReceived.size(), 2);
        QCOMPARE(FReceived.at(0)->AccountID(), QStringLiteral("A"));
        QCOMPARE(FReceived.at(1)->AccountID(), QStringLiteral("B"));
    }

    void receiverDestroysAtOnce()
    {
        // A receiver may destroy each transaction as it comes.
        int seen = 0;
        const QString t = Txn("<TRNAMT>-1");
        // Calls the reader directly, because Read would store pointers that Forget deletes a
        // second time. The reader must not touch a transaction after handing it over.
        const int n = TOFXReader::ParseStrings(
            Lines(QStringLiteral("<OFX><STMTRS><ACCTID>A%1%1%1</STMTRS>").arg(t)), "x.ofx",
            [](int, int) { return true; },
            [&seen](TParsedTransaction *tr) {
                ++seen;
                delete tr;
            });
        QCOMPARE(n, 3);
        QCOMPARE(seen, 3);
    }

    // The decoded text is read in place; it must read exactly like its lines.
    void textReadsLikeItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");

        const QList<TTok> tokens = BankStatementTokens();
        QTest::newRow("CR LF line ends") << Layout(tokens, TLayout::CrLf) << 2;
        // A lone CR ends a line too, in the header as well as in the data.
        QTest::newRow("CR line ends") << Layout(tokens, TLayout::OneTagPerLine).replace(QLatin1Char('\n'), QLatin1Char('\r'))
                                      << 2;
        QTest::newRow("one line without a line end") << Layout(tokens, TLayout::SingleLineXml) << 2;
        QTest::newRow("indented, blank lines, final line end")
            << Layout(tokens, TLayout::Indented).replace(QStringLiteral("\n"), QStringLiteral("\n \t\n\n")) + "\r\n" << 2;
        // Values and tags going on over line ends of every kind are joined;
        // the marker's own line keeps its trailing blanks.
        QTest::newRow("broken values and tags")
            << QStringLiteral("<OFX><STMTRS><STMTTRN><NAME>AT&amp;  \r\n  T\rWIRE\n\nLESS<MEMO>m\r\n<TRN\rAMT>-1\n2.5\r\n"
                              "</STMTTRN><STMTTRN><NAME>x</NAME\n>\n<FITID>7\n</STMTTRN>\n")
            << 2;
        // Reading starts at the OFX marker, so the transaction before it does not count.
        QTest::newRow("later OFX marker wins over OFC")
            << QStringLiteral("<OFC><STMTTRN><TRNAMT>1\n\r<OFX><STMTRS><STMTTRN><TRNAMT>2</STMTTRN>") << 1;
        QTest::newRow("no marker") << QStringLiteral("<STMTRS>\r\n<STMTTRN><TRNAMT>2</STMTTRN>\n") << 0;
    }

    void textReadsLikeItsLines()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        // Every field of every transaction and account, and every report.
        const auto describe = [this] {
            static const QStringList fields = {"Date", "AmountIn", "AmountOut", "Payee", "Memo", "Reference",
                                               "TransType", "Balance", "Row"};
            QStringList out{AccountsText()};
            for (const TParsedTransaction *t : std::as_const(FReceived)) {
                for (const QString &field : fields)
                    out << FieldText(t, field);
            }
            for (const auto &call : std::as_const(FCalls))
                out << QStringLiteral("%1:%2").arg(call.first).arg(call.second);
            return out;
        };

        QCOMPARE(Read(LinesAtAnyEnd(text)), count);
        // Taken before Forget empties the state it describes.
        const QStringList fromLines = describe();
        const QString fileName = QStringLiteral("C:\\Statements\\test.ofx");
        // Records the reports just as Read does, so the lists of calls can be compared too.
        const TLoadCallback progress = [this](int mode, int n) {
            FCalls.append({mode, n});
            return true;
        };
        const TImportItemCallback receive = [this](TParsedTransaction *t) { FReceived.append(t); };
        Forget();
        QCOMPARE(TOFXReader::ParseText(text, fileName, progress, receive), count);
        QCOMPARE(describe(), fromLines);

        // A line at a time: values kept from lines whose piece went.
        Forget();
        // A fresh pieces object for this read. A value may run over several pieces, so the reader
        // has to keep its text beyond the piece it began in.
        TLinePieces pieces(text);
        QCOMPARE(TOFXReader::ParsePieces(pieces, fileName, progress, receive), count);
        QCOMPARE(describe(), fromLines);
    }

    void badInput_data()
    {
        QTest::addColumn<TLines>("lines");
        QTest::addColumn<int>("count");

        const QString ten = QString(10 * 1024 * 1024, QLatin1Char('x'));
        QTest::newRow("no lines") << TLines{} << 0;
        // Cutting the first five characters removes exactly the <OFX> marker; the rest is a sound
        // statement.
        QTest::newRow("no marker") << Lines(Bank(Txn("<TRNAMT>1")).mid(5)) << 0;
        QTest::newRow("only the marker") << TLines{"<OFX>"} << 0;
        // The older OFC marker is accepted as well, when no OFX marker follows.
        QTest::newRow("OFC marker") << TLines{"<OFC><STMTRS><STMTTRN><TRNAMT>1</STMTTRN></STMTRS>"} << 1;
        QTest::newRow("lone <") << TLines{"<OFX>", "<"} << 0;
        // The cut-off tag at the end is no start of a transaction and does not harm the complete
        // one before it.
        QTest::newRow("truncated tag at the end") << TLines{"<OFX><STMTRS><STMTTRN><TRNAMT>5</STMTTRN><STMTTR"} << 1;
        QTest::newRow("tags without values")
            << TLines{"<OFX><STMTRS><ACCTID><STMTTRN><TRNAMT><DTPOSTED><NAME></STMTTRN></STMTRS>"} << 1;
        // The doubled bracket before the first STMTTRN keeps it from counting as a start;
        // otherwise the next one would close it and the count would be 2.
        QTest::newRow("nested garbage")
            << TLines{"<OFX><STMTRS>", "<<STMTTRN>>>", "<a<b<c>>d>", "<STMTTRN><TRNAMT>5", "<><//>", "</STMTTRN>",
                      "<>x<", "</STMTRS"}
            << 1;
        QTest::newRow("empty tags start nothing") << TLines{"<OFX><STMTRS><></><STMTTRN></STMTTRN></STMTRS>"} << 1;
        QTest::newRow("10 MB value") << TLines{"<OFX><STMTRS><STMTTRN><NAME>" + ten + "</STMTTRN></STMTRS>"} << 1;
        // Never closed and without date or amount, so nothing is delivered, however long the value
        // is.
        QTest::newRow("10 MB value without end") << TLines{"<OFX><STMTRS><STMTTRN><NAME>" + ten} << 0;
        // Each bracket could begin a tag. Searching the rest of the text again for each of them
        // would take time that grows with the square of the length.
        QTest::newRow("10 MB of <") << TLines{"<OFX>" + QString(ten.size(), QLatin1Char('<'))} << 0;
        QTest::newRow("10 MB of >") << TLines{"<OFX><STMTRS>" + QString(ten.size(), QLatin1Char('>'))} << 0;
        QTest::newRow("10 MB tag") << TLines{"<OFX><STMTRS><" + ten + ">1<STMTTRN></STMTTRN>"} << 1;
        // Spreads the same load over a million lines, so joining the lines must not become slow
        // either.
        QTest::newRow("a million lines of <") << TLines{"<OFX><STMTRS><STMTTRN>"} + TLines(1000000, "<") << 0;
        QTest::newRow("a million lines of >") << TLines{"<OFX><STMTRS><STMTTRN>"} + TLines(1000000, ">") << 0;
        // The open comment swallows everything behind it, and the transaction left open has an
        // amount but no date and is dropped.
        QTest::newRow("a comment never closed") << TLines{"<OFX><STMTRS><STMTTRN><TRNAMT>1<!--"} + TLines(100000, "<STMTTRN>")
                                                << 0;
        // Unlike the unfinished transaction in the row above, this one has both a date and an
        // amount before the text breaks off, and it is expected to count.
        QTest::newRow("a CDATA section never closed")
            << TLines{"<OFX><STMTRS><STMTTRN><DTPOSTED>20240101<TRNAMT>1<NAME><![CDATA["} + TLines(100000, "]]")
            << 1;
        QTest::newRow("a million comment starts") << TLines{"<OFX><STMTRS>"} + TLines(1000000, "<!---->") << 0;
        // Starts and ends of comments, instructions and CDATA sections cross each other here. The
        // transaction has its date and amount before them and must come out once.
        QTest::newRow("markup declarations mixed")
            << TLines{"<OFX><STMTRS><STMTTRN><DTPOSTED>20240101<TRNAMT>1"} + TLines(100000, "<!<?<![CDATA[>]]>-->?>") << 1;
        QTest::newRow("control characters") << TLines{QStringLiteral("<OFX><STMTRS><STMTTRN><NAME>\x01\x02</STMTTRN>")}
                                            << 1;
    }

    void badInput()
    {
        QFETCH(TLines, lines);
        QFETCH(int, count);
        QCOMPARE(Read(lines), count);
        QCOMPARE(FReceived.size(), count);
        // The closing report must come for every input, even for no lines at all, so that a caller
        // can rely on it to finish its progress display.
        QCOMPARE(FCalls.last(), qMakePair(2, 0));
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below the
// class because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOFXReader)
#include "tst_OFXReader.moc"
