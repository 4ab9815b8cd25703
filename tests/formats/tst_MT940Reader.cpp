/*
 * Feeds MT940 and MT942 texts to TMT940Reader and compares each transaction with one line of text.
 * The test statementLines sets a :61: line, with or without its :86:, into the frame built by
 * Statement and reads it whole and in pieces. Further tests cover several statements in one text,
 * the German form of account number, lines that cannot be read and the recognition of a text by
 * its head.
 */
#include "formats/MT940Reader.h"
#include "TextPieces.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Items owns what the callback receives, and the account pointers that tests take from it are used
// only while the TRead lives.
struct TRead
{
    TBankReadResult Result;
    std::vector<std::unique_ptr<TParsedTransaction>> Items;
    QStringList Texts;
};

// The dash appears in the second date column whenever a :61: line has no entry date.
QString Day(TDate d) { return d == 0 ? QStringLiteral("-") : DateUtil::ToQDate(d).toString(Qt::ISODate); }

// "amount posted second payee|memo|reference|type".
QString Describe(const TParsedTransaction &t)
{
    return QStringLiteral("%1 %2 %3 %4|%5|%6|%7")
        .arg(QString::number(t.Amount(), 'f', 2), Day(t.Date()), Day(t.SettleDate()), t.Payee(), t.Memo(),
             t.Reference(), t.TransType());
}

TRead Read(const QString &text, bool inPieces = false)
{
    TRead r;
    const TImportItemCallback item = [&](TParsedTransaction *t) {
        r.Items.emplace_back(t);
        r.Texts << Describe(*t);
    };
    if (inPieces) {
        TLinePieces pieces(text);
        r.Result = TMT940Reader::ParsePieces(pieces, QStringLiteral("/tmp/konto.sta"), {}, item);
    } else {
        r.Result = TMT940Reader::ParseText(text, QStringLiteral("/tmp/konto.sta"), {}, item);
    }
    return r;
}

QString Statement(const QString &lines)
{
    return QStringLiteral(":20:STARTUMS\r\n:25:37040044/0532013000\r\n:28C:1/1\r\n:60F:C240301EUR100,00\r\n%1"
                          ":62F:C240305EUR90,00\r\n-\r\n")
        .arg(lines);
}

} // namespace

class TestMT940Reader : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    // One :61: line with the :86: after it, if any.
    void statementLines_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("expected");
        // The line splits into value date 240304, entry date 0305, mark D, amount 9, type NTRF and
        // the reference. NONREF is the word for no reference and leaves that column empty.
        QTest::newRow("entry date is the posted date, value date the second")
            << ":61:2403040305D9,NTRFNONREF\r\n" << "-9.00 2024-03-05 2024-03-04 |||NTRF";
        // With one date only, the value date becomes the posted date and the second date stays
        // empty.
        QTest::newRow("no entry date") << ":61:240304C12,5NMSCREF42\r\n" << "12.50 2024-03-04 - ||REF42|NMSC";
        // KREF+ stands before the double slash and the bank's own reference behind it; the latter
        // is kept. The line that follows belongs to the same field and goes to the memo.
        QTest::newRow("the bank's reference wins; a space before the type")
            << ":61:2006080608D12,35 NRTIKREF+//2016021783252833\r\n/OCMT/EUR11,85//CHGS/EUR0,50/\r\n"
            << "-12.35 2020-06-08 2020-06-08 |/OCMT/EUR11,85//CHGS/EUR0,50/|2016021783252833|NRTI";
        QTest::newRow("short type padded with a blank")
            << ":61:100722D25,03NOV NONREF\r\n" << "-25.03 2010-07-22 - |||NOV";
        // The amount ends where the digits do, at the N of NTRF. The customer's part holds a date
        // and a time, which must not be taken for anything else.
        QTest::newRow("amount without a decimal comma")
            << ":61:1407290729C500NTRF29-07-2014 10:05//B4G29PGDCK1QFV3E\r\n"
            << "500.00 2014-07-29 2014-07-29 ||B4G29PGDCK1QFV3E|NTRF";
        QTest::newRow("no reference at all") << ":61:200219C10,00NMSC\r\n" << "10.00 2020-02-19 - |||NMSC";
        // The entry date has no year. 0102 next to a value date of 31 December 2023 lies in 2024,
        // since 2 January 2023 would be almost a year off.
        QTest::newRow("booked in the next year") << ":61:2312310102D1,00NTRFNONREF\r\n"
                                                 << "-1.00 2024-01-02 2023-12-31 |||NTRF";
        // Year 99 is read as 1999, and the entry date then crosses into 2000.
        QTest::newRow("a year of the 1990s") << ":61:9912310101C1,00NTRFNONREF\r\n"
                                             << "1.00 2000-01-01 1999-12-31 |||NTRF";
        QTest::newRow("booked in the year before") << ":61:2401021231D1,00NTRFNONREF\r\n"
                                                   << "-1.00 2023-12-31 2024-01-02 |||NTRF";
        QTest::newRow("reversal of a credit is money out") << ":61:240304RC10,00NTRFNONREF\r\n"
                                                          << "-10.00 2024-03-04 - |||NTRF";
        QTest::newRow("reversal of a debit is money in") << ":61:240304RD10,00NTRFNONREF\r\n"
                                                        << "10.00 2024-03-04 - |||NTRF";
        // An R behind the mark is a funds code, while an R before it means a reversal. CR thus
        // stays money in, where RC is money out.
        QTest::newRow("funds code after the mark") << ":61:240304CR10,00NTRFNONREF\r\n"
                                                   << "10.00 2024-03-04 - |||NTRF";
        // ENDABRECHN and UNG are split by both a line end and a new subfield and must close up to
        // one word, as must the two parts of the name. The posting text in ?00 does not appear,
        // because there is a purpose.
        QTest::newRow("German subfields: purpose ?20-?29, name ?32 ?33, lines joined without a blank")
            << ":61:240304D12,35NDDTKREF\r\n:86:105?00SEPA-LASTSCHRIFT?10931?20EREF+A1.2000?21.4961336 ENDABRECHN\r\n"
               "?22UNG NR. 5?30CSDBDE71XXX?31DE50712345600?32STADTWERKE MUS?33TERSTADT\r\n"
            << "-12.35 2024-03-04 - STADTWERKE MUSTERSTADT|EREF+A1.2000.4961336 ENDABRECHNUNG NR. 5|KREF|NDDT";
        // The blank between ONE and TWO belongs to the value of ?20. Trimming each subfield before
        // joining would give ONETWO.
        QTest::newRow("more purpose in ?60") << ":61:240304D1,NMSCNONREF\r\n:86:177?20ONE ?60TWO\r\n"
                                             << "-1.00 2024-03-04 - |ONE TWO||NMSC";
        // The posting text steps in as the memo only because no purpose subfield is there.
        QTest::newRow("only the posting text") << ":61:240304D1,NMSCNONREF\r\n:86:805?00ABSCHLUSS?30\r\n"
                                               << "-1.00 2024-03-04 - |ABSCHLUSS||NMSC";
        QTest::newRow("subfields marked with >") << ":61:240304D1,NMSCNONREF\r\n:86:000>20PURPOSE>32NAME\r\n"
                                                 << "-1.00 2024-03-04 - NAME|PURPOSE||NMSC";
        // Free text is joined with a blank, unlike subfields, and the empty line adds none. The
        // run of blanks inside the first line is kept.
        QTest::newRow("free text over lines, blank lines between")
            << ":61:240304D1,NMSCNONREF\r\n:86:GIRO   428428 KPN\r\n\r\nBETREFT FACTUUR\r\n"
            << "-1.00 2024-03-04 - |GIRO   428428 KPN BETREFT FACTUUR||NMSC";
    }

    void statementLines()
    {
        QFETCH(QString, lines);
        QFETCH(QString, expected);
        for (const bool inPieces : {false, true}) {
            const TRead r = Read(Statement(lines), inPieces);
            QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Error));
            QCOMPARE(r.Texts, QStringList{expected});
        }
    }

    // SWIFT envelopes, bank header lines, and three statements: two of one
    // account, which are one account with the last closing balance, and
    // an interim report (MT942) of another without balances.
    void statementsAndEnvelopes()
    {
        // The second statement ends with an :86: after its closing balance. It describes the
        // statement, so the memo of the -2.00 line must stay empty. The third has neither an
        // opening nor a closing balance, and the text ends without a line end.
        const QString text = "{1:F01KNABNL2HAXXX0000000000}{2:I940KNABNL2HXXXXN3020}{4:\r\n"
                             ":20:A\r\n:25:NL00KNAB0123456789\r\n:28C:1/1\r\n:60F:C240301EUR0,\r\n"
                             ":61:240301C5,NTRFNONREF//R1\r\n:86:FIRST\r\n:62F:C240301EUR5,\r\n-}\r\n"
                             "ABNANL2A\r\n940\r\nABNANL2A\r\n"
                             ":20:B\r\n:25:NL00KNAB0123456789\r\n:28C:2/1\r\n:60M:C240301EUR5,\r\n"
                             ":61:240302D2,NTRFNONREF//R1\r\n:62M:C240302EUR3,\r\n:86:statement info, not a line's\r\n-\r\n"
                             ":20:C\r\n:25:DE00500105170000000001\r\n:28C:1\r\n:34F:EUR0,\r\n:13D:2403021200+0100\r\n"
                             ":61:240302D7,5NMSCNONREF\r\n:86:166?20PENDING\r\n:90D:1EUR7,5\r\n-";
        const TRead r = Read(text);
        QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Error));
        // R1 occurs in two statements of the same account, so the second use becomes R1-2: repeats
        // are counted beyond the single statement.
        QCOMPARE(r.Texts, (QStringList{"5.00 2024-03-01 - |FIRST|R1|NTRF", "-2.00 2024-03-02 - ||R1-2|NTRF",
                                       "-7.50 2024-03-02 - |PENDING||NMSC"}));
        const TParsedAccount *a = r.Items[0]->Account();
        QCOMPARE(r.Items[1]->Account(), a);
        QCOMPARE(a->AccountID(), QStringLiteral("NL00KNAB0123456789"));
        QCOMPARE(a->Currency(), QStringLiteral("EUR"));
        QCOMPARE(a->Balance(), 3.0);
        // The last closing balance is 3.00; taking back the -2.00 of the second statement gives
        // 5.00 after the first transaction.
        QCOMPARE(r.Items[0]->Balance(), 5.0);
        const TParsedAccount *b = r.Items[2]->Account();
        QVERIFY(b != a);
        QCOMPARE(b->AccountID(), QStringLiteral("DE00500105170000000001"));
    }

    void germanAccountNumber()
    {
        const TRead r = Read(Statement(":61:240304D1,NMSCNONREF\r\n"));
        QCOMPARE(r.Items.size(), size_t(1));
        // The :25: field is split at the slash into bank code and account number, and the leading
        // zero of the number is kept.
        QCOMPARE(r.Items[0]->Account()->BankID(), QStringLiteral("37040044"));
        QCOMPARE(r.Items[0]->Account()->AccountID(), QStringLiteral("0532013000"));
        QCOMPARE(r.Items[0]->Account()->Balance(), 90.0);
    }

    void brokenStatementLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("date cut short") << "2403D1,00NTRF";
        QTest::newRow("no such day") << "240230D1,00NTRF";
        // The value date is good, but 1332 is no month and day, and that is enough to refuse the
        // line.
        QTest::newRow("no such entry day") << "2403041332D1,00NTRF";
        QTest::newRow("neither credit nor debit") << "240304X1,00NTRF";
        QTest::newRow("no amount") << "240304DNTRF";
        QTest::newRow("empty") << "";
    }

    // Nothing is handed on, and the message names the line.
    void brokenStatementLine()
    {
        QFETCH(QString, line);
        const TRead r = Read(Statement(":61:240304D1,NMSCNONREF\r\n:61:" + line + "\r\n:86:X\r\n"));
        QCOMPARE(r.Result.Error, QStringLiteral("line 6: :61: statement line \"%1\" cannot be read").arg(line));
        QCOMPARE(r.Items.size(), size_t(0));
        QCOMPARE(AccountRegistry().size(), 0);
    }

    void isMT940_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("mt940");
        QTest::newRow("first field :20:") << Statement("") << true;
        QTest::newRow("SWIFT block") << "{1:F01INGBNL2AXXXX00001}\r\n{2:I940INGBNL2AXXXN}\r\n{4:\r\n" << true;
        QTest::newRow("bank header lines first") << "ABNANL2A\r\n940\r\nABNANL2A\r\n:20:ABN AMRO BANK NV\r\n" << true;
        // A :20: does occur, but a :25: comes first, so finding the tag somewhere in the text is
        // not enough.
        QTest::newRow("another first field") << ":25:123\r\n:20:X\r\n" << false;
        QTest::newRow("delimited text") << "Date;Amount;Payee\r\n01.03.2024;-1,00;Shop\r\n" << false;
    }

    void isMT940()
    {
        QFETCH(QString, head);
        QFETCH(bool, mt940);
        QCOMPARE(TMT940Reader::IsMT940(head), mt940);
    }
};

QTEST_GUILESS_MAIN(TestMT940Reader)
#include "tst_MT940Reader.moc"
