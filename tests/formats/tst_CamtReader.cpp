/*
 * Checks the reading of ISO 20022 account messages: small XML texts go through TCamtReader, and
 * what comes out is compared as one line of text per transaction. Document wraps a body put
 * together from Entry, Details and Detail, and Read collects the transactions handed to its
 * callback in a TRead. The tests entries and badFiles read each text twice, whole and in pieces,
 * and expect the same outcome. The layout of the helpers matters, because badFiles expects exact
 * line numbers: a line added to Document or Entry shifts them.
 */
#include "formats/CamtReader.h"
#include "TextPieces.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Items owns the transactions, so a pointer taken from it is good only while the TRead lives.
// Texts runs parallel to Items, with one described line for each transaction in the order it was
// handed on.
struct TRead
{
    TBankReadResult Result;
    std::vector<std::unique_ptr<TParsedTransaction>> Items;
    QStringList Texts;
};

// A TDate of 0 stands for no date. The dash keeps its place in the described line, so a missing
// date cannot be mistaken for a shifted column.
QString Day(TDate d) { return d == 0 ? QStringLiteral("-") : DateUtil::ToQDate(d).toString(Qt::ISODate); }

// "amount posted value payee|memo|reference|type" and "pending" when it is.
QString Describe(const TParsedTransaction &t)
{
    // All seven values go into one arg() call, which fills the placeholders in a single pass. With
    // chained calls, a payee or memo that holds a text like %5 would itself be filled in.
    QString s = QStringLiteral("%1 %2 %3 %4|%5|%6|%7")
                    .arg(QString::number(t.Amount(), 'f', 2), Day(t.Date()), Day(t.SettleDate()), t.Payee(), t.Memo(),
                         t.Reference(), t.TransType());
    return t.Pending() ? s + QStringLiteral(" pending") : s;
}

// Read from one text, or from pieces of a line each, so that every element
// is cut off somewhere and the reading has to go on with the next piece.
TRead Read(const QString &xml, bool inPieces)
{
    TRead r;
    // The callback takes over each transaction by putting the raw pointer into a unique_ptr. Its
    // text is made at the moment of handing over, so Texts shows the state the reader delivered.
    const TImportItemCallback item = [&](TParsedTransaction *t) {
        r.Items.emplace_back(t);
        r.Texts << Describe(*t);
    };
    if (inPieces) {
        // The pieces object is a local that lives through the whole ParsePieces call, which draws
        // its input from it.
        TLinePieces pieces(xml);
        r.Result = TCamtReader::ParsePieces(pieces, QStringLiteral("/tmp/statement.xml"), {}, item);
    } else {
        r.Result = TCamtReader::ParseText(xml, QStringLiteral("/tmp/statement.xml"), {}, item);
    }
    return r;
}

QString Document(const QString &body, const QString &message = QStringLiteral("053.001.02"),
                 const QString &block = QStringLiteral("BkToCstmrStmt"), const QString &statement = QStringLiteral("Stmt"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.%1\">\n<%2>\n"
                          "<GrpHdr><MsgId>1</MsgId></GrpHdr>\n<%3>\n<Id>S1</Id>\n"
                          "<Acct><Id><IBAN>DE89 3704 0044 0532 0130 00</IBAN></Id><Ccy>EUR</Ccy></Acct>\n"
                          "%4\n</%3>\n</%2>\n</Document>\n")
        .arg(message, block, statement, body);
}

// An entry covers nine lines and ends without a line feed, so a second entry appended to it starts
// on the line where the first one ends. The status comes last as a parameter but before the inner
// part in the text. It may be markup itself, as in the row that passes a Cd element.
QString Entry(const QString &amount, const QString &sign, const QString &inner, const QString &status = "BOOK")
{
    return QStringLiteral("<Ntry>\n<NtryRef>E1</NtryRef>\n<Amt Ccy=\"EUR\">%1</Amt>\n<CdtDbtInd>%2</CdtDbtInd>\n"
                          "<Sts>%3</Sts>\n<BookgDt><Dt>2024-03-04</Dt></BookgDt>\n<ValDt><Dt>2024-03-05</Dt></ValDt>\n"
                          "%4\n</Ntry>")
        .arg(amount, sign, status, inner);
}

QString Detail(const QString &inner) { return QStringLiteral("<TxDtls>\n%1\n</TxDtls>").arg(inner); }

// Takes the texts of one or more Detail calls joined together, so a batch is a single NtryDtls
// with several TxDtls in it.
QString Details(const QString &details) { return QStringLiteral("<NtryDtls>\n%1\n</NtryDtls>").arg(details); }

} // namespace

class TestCamtReader : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    // Qt Test calls init and cleanup around each data row, so every row starts with an environment
    // of its own.
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void entries_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");

        // Holds both a domain code and a bank's own code. The debit row expects PMNT/ICDT/ESCT, so
        // the domain code goes first and NTRF+116 is left aside.
        const QString code = "<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>ICDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn>"
                             "<Prtry><Cd>NTRF+116</Cd><Issr>DK</Issr></Prtry></BkTxCd>";
        // Both parties are named, so only the direction of the entry can decide which becomes the
        // payee. The two Ustrd elements are expected in the memo joined by a blank.
        const QString parties = "<RltdPties><Dbtr><Nm>Anna Payer</Nm></Dbtr><Cdtr><Nm>Shop GmbH</Nm></Cdtr></RltdPties>"
                                "<RmtInf><Ustrd>Invoice 42</Ustrd><Ustrd>March</Ustrd></RmtInf>";
        QTest::newRow("debit: the creditor is the payee")
            << Document(Entry("12.50", "DBIT", "<AcctSvcrRef>REF-1</AcctSvcrRef>" + code + Details(Detail(parties))))
            << QStringList{"-12.50 2024-03-04 2024-03-05 Shop GmbH|Invoice 42 March|REF-1|PMNT/ICDT/ESCT"};
        QTest::newRow("credit: the debtor is the payee")
            << Document(Entry("12.50", "CRDT", "<AcctSvcrRef>REF-1</AcctSvcrRef>" + Details(Detail(parties))))
            << QStringList{"12.50 2024-03-04 2024-03-05 Anna Payer|Invoice 42 March|REF-1|"};
        // Without a domain code the bank's own code becomes the type. There is no AcctSvcrRef
        // either, so the reference falls back to E1 from NtryRef.
        QTest::newRow("later versions: party under Pty, status under Cd, the bank's own code")
            << Document(Entry("7", "DBIT",
                              "<BkTxCd><Prtry><Cd>NMSC+805</Cd></Prtry></BkTxCd>"
                                  + Details(Detail("<RltdPties><Cdtr><Pty><Nm>Power Ltd</Nm></Pty></Cdtr></RltdPties>")),
                              "<Cd>BOOK</Cd>"),
                        "053.001.08")
            << QStringList{"-7.00 2024-03-04 2024-03-05 Power Ltd||E1|NMSC+805"};
        QTest::newRow("no bank reference: the entry reference; free text of the entry")
            << Document(Entry("1.00", "CRDT", "<AddtlNtryInf>Interest</AddtlNtryInf>"))
            << QStringList{"1.00 2024-03-04 2024-03-05 |Interest|E1|"};
        // The details carry their own signs: 10.00 and 25.00 out and 5.00 back in make 30.00 out,
        // which equals the entry. The first and third have no reference of their own and take B
        // from the entry. The third becomes B-2, not B-3, because the suffix counts the uses of
        // the same reference, not the position in the batch.
        QTest::newRow("batch whose details add up: one per detail")
            << Document(Entry("30.00", "DBIT",
                              "<AcctSvcrRef>B</AcctSvcrRef>"
                                  + Details(Detail("<Amt Ccy=\"EUR\">10.00</Amt><RltdPties><Cdtr><Nm>One</Nm></Cdtr>"
                                                   "</RltdPties>")
                                            + Detail("<Refs><AcctSvcrRef>B-x</AcctSvcrRef></Refs><AmtDtls><TxAmt>"
                                                     "<Amt Ccy=\"EUR\">25.00</Amt></TxAmt></AmtDtls>"
                                                     "<RltdPties><Cdtr><Nm>Two</Nm></Cdtr></RltdPties>")
                                            + Detail("<Amt Ccy=\"EUR\">5.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                                                     "<RltdPties><Dbtr><Nm>Back</Nm></Dbtr></RltdPties>"))))
            << QStringList{"-10.00 2024-03-04 2024-03-05 One||B|", "-25.00 2024-03-04 2024-03-05 Two||B-x|",
                           "5.00 2024-03-04 2024-03-05 Back||B-2|"};
        // 10.00 and 15.00 make 25.00, not 30.00, so splitting would lose 5.00. One transaction for
        // the whole entry is expected instead.
        QTest::newRow("batch whose details do not add up: the entry")
            << Document(Entry("30.00", "DBIT",
                              Details(Detail("<Amt Ccy=\"EUR\">10.00</Amt>") + Detail("<Amt Ccy=\"EUR\">15.00</Amt>"))))
            << QStringList{"-30.00 2024-03-04 2024-03-05 ||E1|"};
        // The first detail alone already gives 30.00, but a detail without an amount rules out the
        // split, even when the sum fits.
        QTest::newRow("batch with a detail without an amount: the entry")
            << Document(Entry("30.00", "DBIT", Details(Detail("<Amt Ccy=\"EUR\">30.00</Amt>") + Detail(""))))
            << QStringList{"-30.00 2024-03-04 2024-03-05 ||E1|"};
        // RvslInd does not turn the sign around: the entry is marked CRDT, so 12.50 comes in
        // although it is a reversal.
        QTest::newRow("reversal: the direction is the entry's own")
            << Document(Entry("12.50", "CRDT", "<RvslInd>true</RvslInd>"))
            << QStringList{"12.50 2024-03-04 2024-03-05 ||E1|"};
        // The second entry is left out altogether, and the count in the result must be 1 as well.
        QTest::newRow("pending is listed as pending, information is no booking")
            << Document(Entry("3.00", "DBIT", "", "PDNG") + Entry("4.00", "DBIT", "", "INFO"))
            << QStringList{"-3.00 2024-03-04 2024-03-05 ||E1| pending"};
        // The first placeholder is the instructed amount in USD, the second the transaction amount
        // in EUR, which is the account's currency.
        const QString usd = "<AmtDtls><InstdAmt><Amt Ccy=\"USD\">%1</Amt></InstdAmt>"
                            "<TxAmt><Amt Ccy=\"EUR\">%2</Amt></TxAmt></AmtDtls>";
        QTest::newRow("foreign currency: the amount in the account's currency")
            << Document(Entry("92.00", "DBIT", Details(Detail(usd.arg("100.00", "92.00")))))
            << QStringList{"-92.00 2024-03-04 2024-03-05 ||E1|"};
        // 55.20 and 36.80 EUR make the 92.00 of the entry, while 60.00 and 40.00 USD would make
        // 100.00. The split is found only if TxAmt is the amount that counts.
        QTest::newRow("foreign-currency batch adds up in the account's currency")
            << Document(Entry("92.00", "DBIT",
                              Details(Detail(usd.arg("60.00", "55.20")) + Detail(usd.arg("40.00", "36.80")))))
            << QStringList{"-55.20 2024-03-04 2024-03-05 ||E1|", "-36.80 2024-03-04 2024-03-05 ||E1-2|"};
        // Amounts of 60.00 and 40.00 USD say nothing about how 92.00 EUR is shared out, so the
        // entry stays whole.
        QTest::newRow("foreign-currency batch with instructed amounts only: the entry")
            << Document(Entry("92.00", "DBIT",
                              Details(Detail("<Amt Ccy=\"USD\">60.00</Amt>") + Detail("<Amt Ccy=\"USD\">40.00</Amt>"))))
            << QStringList{"-92.00 2024-03-04 2024-03-05 ||E1|"};
        // The day is taken as written, not converted: 23:30 at +02:00 is already 00:30 of the next
        // day at +03:00, so a conversion could move the booking to 2 April.
        QTest::newRow("dates with a time and a zone: the day written")
            << Document("<Ntry><Amt Ccy=\"EUR\">1</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts>"
                        "<BookgDt><DtTm>2017-04-01T23:30:00+02:00</DtTm></BookgDt><ValDt><Dt>2017-04-01+02:00</Dt>"
                        "</ValDt></Ntry>")
            << QStringList{"-1.00 2017-04-01 2017-04-01 |||"};
        // Without a booking date the value date fills both columns. The second entry repeats the
        // bank reference X and is expected as X-2, so that the two stay distinct.
        QTest::newRow("value date only")
            << Document("<Ntry><Amt Ccy=\"EUR\">1</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
                        "<ValDt><Dt>2024-02-29</Dt></ValDt><AcctSvcrRef>X</AcctSvcrRef></Ntry>"
                        "<Ntry><Amt Ccy=\"EUR\">2</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
                        "<ValDt><Dt>2024-02-29</Dt></ValDt><AcctSvcrRef>X</AcctSvcrRef></Ntry>")
            << QStringList{"1.00 2024-02-29 2024-02-29 ||X|", "2.00 2024-02-29 2024-02-29 ||X-2|"};
        QTest::newRow("report (camt.052) and notification (camt.054)")
            << Document(Entry("1", "DBIT", ""), "052.001.06", "BkToCstmrAcctRpt", "Rpt")
                   .replace("</Document>", "</Document>")
            << QStringList{"-1.00 2024-03-04 2024-03-05 ||E1|"};
        // The message number, the block and the statement element change together; the entries
        // inside are built the same way for each message.
        QTest::newRow("notification")
            << Document(Entry("1", "CRDT", ""), "054.001.04", "BkToCstmrDbtCdtNtfctn", "Ntfctn")
            << QStringList{"1.00 2024-03-04 2024-03-05 ||E1|"};
    }

    void entries()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);
        // Both passes expect the same references, so the numbering of repeats must start afresh
        // with each read: a second pass that gave E1-2 for E1 would fail.
        for (const bool inPieces : {false, true}) {
            const TRead r = Read(xml, inPieces);
            QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Error));
            QCOMPARE(r.Texts, expected);
            QCOMPARE(r.Result.Transactions, expected.size());
        }
    }

    void accounts()
    {
        // The balances are in CHF although the account says EUR. The check on the currency below
        // thus shows that the account's own Ccy counts.
        const QString balance = "<Bal><Tp><CdOrPrtry><Cd>%1</Cd></CdOrPrtry></Tp><Amt Ccy=\"CHF\">%2</Amt>"
                                "<CdtDbtInd>%3</CdtDbtInd><Dt><Dt>2024-03-31</Dt></Dt></Bal>";
        QString xml = Document(balance.arg("OPBD", "100.00", "CRDT") + balance.arg("CLBD", "250.75", "DBIT")
                               + Entry("1", "DBIT", "") + Entry("2", "DBIT", ""));
        // Appends two statements behind the first: one with an account number that is no IBAN, a
        // BIC and no Ccy, and one without entries. The search text must match the line ends that
        // Document writes.
        xml.replace("</Stmt>\n</BkToCstmrStmt>",
                    "</Stmt>\n<Stmt><Acct><Id><Othr><Id>0012345</Id></Othr></Id><Svcr><FinInstnId><BIC>BANKCHZZ</BIC>"
                    "</FinInstnId></Svcr></Acct>"
                        + Entry("5", "CRDT", "").replace("EUR", "CHF") + "</Stmt>\n"
                    "<Stmt><Acct><Id><IBAN>X</IBAN></Id></Acct></Stmt></BkToCstmrStmt>");
        const TRead r = Read(xml, false);
        QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Error));
        // Two transactions come from the first statement and one from the second; the statement
        // without entries adds none.
        QCOMPARE(r.Items.size(), size_t(3));
        const TParsedAccount *first = r.Items[0]->Account();
        const TParsedAccount *second = r.Items[2]->Account();
        QCOMPARE(r.Items[1]->Account(), first);
        QVERIFY(second != first);
        QCOMPARE(first->AccountID(), QStringLiteral("DE89370400440532013000"));
        QCOMPARE(first->Currency(), QStringLiteral("EUR"));
        // The closing balance is marked DBIT and so is negative. The opening balance of 100.00
        // would lead to 97.00 after entries of -1 and -2, so it plays no part in the result.
        QCOMPARE(first->Balance(), -250.75);
        // The closing balance is the balance after the last entry.
        QCOMPARE(r.Items[1]->Balance(), -250.75);
        // The balance is worked out backwards: -250.75 after the last entry, less that entry's
        // -2.00, leaves -248.75 after the first.
        QCOMPARE(r.Items[0]->Balance(), -248.75);
        QCOMPARE(second->AccountID(), QStringLiteral("0012345"));
        QCOMPARE(second->BankID(), QStringLiteral("BANKCHZZ"));
        // The second account names no currency itself; CHF can only come from its entry, whose EUR
        // was replaced above.
        QCOMPARE(second->Currency(), QStringLiteral("CHF"));
        QCOMPARE(first->FileName(), QStringLiteral("statement.xml"));
    }

    // Nothing is handed on from a file that cannot be read whole, and the
    // message says where.
    void badFiles_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("error");
        const QString good = Entry("1", "DBIT", "");
        QTest::newRow("another message") << Document(good, "056.001.01") << "line 2: not a camt.052, camt.053 or camt.054 message (document Document in \"urn:iso:std:iso:20022:tech:xsd:camt.056.001.01\")";
        QTest::newRow("a payment order")
            << QString(Document(good)).replace("camt.053.001.02", "pain.001.001.03")
            << "line 2: not a camt.052, camt.053 or camt.054 message (document Document in \"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\")";
        QTest::newRow("cut off") << Document(good + good).left(400) << "line 14: Premature end of document.";
        // Both entries are complete here and only the last closing tag is cut, which is still
        // enough to refuse the file.
        QTest::newRow("cut off in the closing tags") << Document(good + good).chopped(5) << "line 27: Premature end of document.";
        QTest::newRow("not XML") << "hello" << "line 1: Start tag expected.";
        QTest::newRow("amount not a number") << Document(good + Entry("1,50", "DBIT", ""))
                                             << "line 16: amount \"1,50\" is not a number";
        QTest::newRow("neither credit nor debit") << Document(good + Entry("1", "", ""))
                                                  << "line 16: entry marked \"\", neither CRDT nor DBIT";
        QTest::newRow("mismatched tags") << Document(good).replace("</Amt>", "</Amount>")
                                         << "line 10: Opening and ending tag mismatch.";
    }

    void badFiles()
    {
        QFETCH(QString, xml);
        QFETCH(QString, error);
        // The expected message is the same for both passes, so line numbers must go on counting
        // from piece to piece.
        for (const bool inPieces : {false, true}) {
            const TRead r = Read(xml, inPieces);
            QCOMPARE(r.Result.Error, error);
            QCOMPARE(r.Items.size(), size_t(0));
            QCOMPARE(AccountRegistry().size(), 0);
        }
    }

    void isCamt_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("camt");
        QTest::newRow("camt.053") << Document("") << true;
        // A later version of the message is recognised too, so the check must not hang on a fixed
        // list of the versions used above.
        QTest::newRow("camt.052.001.13") << Document("", "052.001.13") << true;
        QTest::newRow("camt.056") << Document("", "056.001.01") << false;
        // OFX 2 is XML as well, so an XML declaration alone does not make a text camt.
        QTest::newRow("OFX 2") << "<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><OFX>" << false;
    }

    void isCamt()
    {
        QFETCH(QString, head);
        QFETCH(bool, camt);
        QCOMPARE(TCamtReader::IsCamt(head), camt);
    }
};

QTEST_GUILESS_MAIN(TestCamtReader)
#include "tst_CamtReader.moc"
