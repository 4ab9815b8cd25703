/*
 * Checks how a statement file finds its reader and that the chosen reader then works. ReaderFor is
 * asked first with a name alone, then with the opening bytes as well, which can overrule the
 * extension. A further test takes the reader it returns and compares the count made ahead, the
 * count Read reports and the transactions that arrive through Add. The last test holds the file
 * patterns to the extensions the readers take.
 */
#include "formats/StatementReaders.h"
#include "model/ParsedTransaction.h"
#include "text/LineSource.h"

#include "TestEnvironment.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

class TestStatementReaders : public QObject
{
    Q_OBJECT
    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    // The extension picks the reader, in any case; names no reader takes
    // (other statement-like extensions among them) get none.
    void readerByName_data()
    {
        QTest::addColumn<QString>("name");
        // An empty reader name in a row means that no reader should be found.
        QTest::addColumn<QString>("reader");
        QTest::newRow("qif") << "bank.qif" << "QIF";
        QTest::newRow("QIF upper") << "BANK.QIF" << "QIF";
        QTest::newRow("ofx") << "bank.ofx" << "OFX";
        QTest::newRow("qfx mixed") << "bank.QfX" << "OFX";
        QTest::newRow("qbo") << "bank.qbo" << "OFX";
        // The extension is taken from the file name itself; the ".qif" inside the folder's name
        // plays no part.
        QTest::newRow("folder dots") << "/tmp/a.qif.d/bank.ofx" << "OFX";
        QTest::newRow("qmtf") << "bank.qmtf" << "";
        QTest::newRow("ofc") << "bank.ofc" << "";
        QTest::newRow("csv") << "bank.csv" << "CSV";
        QTest::newRow("tsv") << "bank.TSV" << "CSV";
        QTest::newRow("txt") << "bank.txt" << "CSV";
        // A bare "qif" has no dot before it and so is a name, not an extension.
        QTest::newRow("no extension") << "qif" << "";
        QTest::newRow("ends in a dot") << "bank.qif." << "";
        QTest::newRow("camt") << "bank.XML" << "camt";
        QTest::newRow("sta") << "bank.sta" << "MT940";
        QTest::newRow("mt940") << "bank.mt940" << "MT940";
        QTest::newRow("940") << "bank.940" << "MT940";
        QTest::newRow("txt without MT940 in it is delimited text") << "bank.txt" << "CSV";
        QTest::newRow("xlsx is no text") << "bank.xlsx" << "";
    }
    void readerByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, reader);
        // With no content to look at, the extension alone decides; that is why .txt comes out as
        // CSV in these rows.
        const TStatementReader *found = ReaderFor(name, QByteArrayView());
        // No reader is a null pointer, turned here into a null QString, which compares equal to
        // the empty text of the rows.
        QCOMPARE(found ? found->Name : QString(), reader);
    }

    // A .txt file is a QIF export when it starts like one, else delimited text.
    void textFilesByTheirStart()
    {
        // The byte-order mark in front must not hide the "!Type" line from the check.
        QCOMPARE(ReaderFor(QStringLiteral("a.txt"), QByteArrayView("\xEF\xBB\xBF!Type:Bank\nD1/2/2024\n"))->Name,
                 QStringLiteral("QIF"));
        QCOMPARE(ReaderFor(QStringLiteral("a.txt"), QByteArrayView("Date;Amount\n"))->Name, QStringLiteral("CSV"));
        // OFX 2 is XML too: its processing instruction decides, not the extension.
        QCOMPARE(ReaderFor(QStringLiteral("a.xml"),
                           QByteArrayView("<?xml version=\"1.0\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>\n<OFX>"))
                     ->Name,
                 QStringLiteral("OFX"));
        // Same extension and same XML declaration as the case before, but without the OFX
        // instruction, so the camt reader gets it.
        QCOMPARE(ReaderFor(QStringLiteral("a.xml"),
                           QByteArrayView("<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                                          "camt.053.001.02\">"))
                     ->Name,
                 QStringLiteral("camt"));
        // The older OFX header is plain text, and it outweighs the .txt extension in the same way.
        QCOMPARE(ReaderFor(QStringLiteral("a.txt"), QByteArrayView("OFXHEADER:100\nDATA:OFXSGML\n"))->Name,
                 QStringLiteral("OFX"));
    }

    // Each row reads its own format: the transactions reach Add, and the
    // count made ahead for the progress bar agrees.
    void rowReadsItsFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("transactions");
        // Two records, each closed by its own "^", give 2.
        QTest::newRow("qif") << "a.qif"
                             << "!Type:Bank\nD01/02/2024\nT-1.00\nPOne\n^\nD01/03/2024\nT2.00\nPTwo\n^\n" << 2;
        // Fields such as TRNAMT have no end tags here, while STMTTRN is closed; one such block
        // gives 1.
        QTest::newRow("ofx") << "a.ofx"
                             << "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
                                "<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
                                "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-1.00<FITID>1<NAME>One</STMTTRN>"
                                "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n"
                             << 1;
        QTest::newRow("camt") << "a.xml"
                              << "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>"
                                 "<Stmt><Ntry><Amt Ccy=\"EUR\">1</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                                 "<BookgDt><Dt>2024-01-02</Dt></BookgDt></Ntry></Stmt></BkToCstmrStmt></Document>\n"
                              << 1;
        // The two ":61:" lines are the two transactions. By name alone this file would go to the
        // CSV reader.
        QTest::newRow("MT940 in a .txt file, by its content")
            << "a.txt" << ":20:X\n:25:1\n:61:240102D1,NMSCNONREF\n:61:240103C2,NMSCNONREF\n-\n" << 2;
    }
    void rowReadsItsFormat()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, transactions);
        // The same text serves twice: as bytes to choose the reader, and decoded for counting and
        // reading.
        const TStatementReader *reader = ReaderFor(name, text.toUtf8());
        // Ends the row here when no reader is found, since the lines below use the pointer.
        QVERIFY(reader);
        QCOMPARE(reader->CountRecords(text), transactions);
        std::vector<std::unique_ptr<TParsedTransaction>> read;
        // The context gets a bare pointer to the pieces, so this owner has to live until Read is
        // done.
        std::unique_ptr<TTextPieces> pieces = TStatementText::WholeText(text);
        TStandaloneReading reading(name);
        TReadContext context = reading.Context(pieces.get());
        // Each transaction arrives as a raw pointer and belongs to the vector from then on.
        context.Add = [&](TParsedTransaction *t) { read.emplace_back(t); };
        QCOMPARE(reader->Read(context).Records, transactions);
        // Checked apart from the reported count: a reader could count a record and still not hand
        // it over.
        QCOMPARE(int(read.size()), transactions);
    }

    // The open dialog offers exactly what the readers take.
    void patternsFollowTheRows()
    {
        // The whole string is compared, so order, capitals and separators matter, and a new
        // extension has to be added here too. TXT stands once, although several readers can take
        // such a file.
        QCOMPARE(ReaderPatterns(), QStringLiteral("*.QIF;*.OFX;*.QFX;*.QBO;*.XML;*.TXT;*.STA;*.MT940;*.940;*.CSV;*.TSV"));
    }
};

// Supplies a main() that needs no display. The moc file is included below because the Q_OBJECT
// class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestStatementReaders)
#include "tst_StatementReaders.moc"
