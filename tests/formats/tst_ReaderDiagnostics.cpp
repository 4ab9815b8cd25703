/*
 * Feeds short OFX and QIF texts to the readers and compares the notes they leave, and the number
 * of records they report, with what each data row expects. NotesOf does one reading from text to
 * described notes, and the table-driven test calls it for either format. Two further tests talk to
 * the OFX reader directly, because they look at the notes' fields or steer the reading through its
 * progress callback. Each test runs in a fresh environment, and the account registry is emptied
 * after it, so one row cannot colour the next.
 */
#include "formats/OFXReader.h"
#include "formats/QIFParser.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "formats/ReadContext.h"

#include "TestEnvironment.h"
#include "TextPieces.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

enum class TFormat { Ofx, Qif };

// Lets a data row name its reader as a plain value; whatever is not Ofx goes to the QIF reader.
TReadResult ReadWith(TFormat format, TReadContext &context)
{
    return format == TFormat::Ofx ? TOFXReader::Read(context) : TQIFParser::Read(context);
}

// Reads text as one file, and answers the notes it made, each as the
// command line says it.
QStringList NotesOf(TFormat format, const QString &text, const QString &fileName, int *read = nullptr)
{
    // The pieces and the reading are declared before the context, which is built from both, so
    // they are still there for as long as it is used.
    TLinePieces pieces(text);
    TStandaloneReading reading(fileName);
    TReadContext context = reading.Context(&pieces);
    std::vector<std::unique_ptr<TParsedTransaction>> received;
    // The reader hands over raw pointers; the vector takes ownership and frees the transactions
    // when the function returns.
    context.Add = [&](TParsedTransaction *t) { received.emplace_back(t); };
    const int n = ReadWith(format, context).Records;
    // The record count is optional, so a caller that wants the notes alone can pass nothing.
    if (read)
        *read = n;
    QStringList notes;
    for (const TReaderDiagnostic &d : reading.Notes().List())
        notes << d.Describe();
    return notes;
}

// Mixes fields with an end tag (TRNAMT) and without one (CURDEF), so a note about either style
// would show up in the row that expects none.
const QString kOfxStatement = QStringLiteral(
    "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<DTSERVER>20240131<LANGUAGE>ENG<INTU.BID>3000</SONRS></SIGNONMSGSRSV1>\n"
    "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING"
    "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131\n"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240103</DTPOSTED><TRNAMT>-1.00</TRNAMT><FITID>1</FITID>"
    "<NAME>Shop</NAME><MEMO>m</MEMO></STMTTRN>\n"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>5<DTASOF>20240131</LEDGERBAL>"
    "<AVAILBAL><BALAMT>5<DTASOF>20240131</AVAILBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");

} // namespace

class TestReaderDiagnostics : public QObject
{
    Q_OBJECT

private:
    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup()
    {
        // The registry is cleared while the environment still stands; the environment goes last.
        ClearAccountRegistry();
        FEnv.reset();
    }

    void notes_data()
    {
        QTest::addColumn<TFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<int>("read");

        const TFormat ofx = TFormat::Ofx;
        const TFormat qif = TFormat::Qif;
        // Sign-on, envelopes, XML end tags and a vendor's own tag are OFX.
        QTest::newRow("OFX: a clean statement") << ofx << kOfxStatement << QStringList{} << 1;
        // XFOO is met three times: once in the statement, once in the transaction and once as an
        // end tag. The lower-case xbar is reported in capitals.
        QTest::newRow("OFX: unknown tags, one note per name")
            << ofx
            << QStringLiteral("<OFX><STMTRS><XFOO>1<STMTTRN><XFOO>2<TRNAMT>1</XFOO></STMTTRN><xbar></STMTRS>")
            << QStringList{"f.ofx: unknown tag <XFOO> passed over (3 times)", "f.ofx: unknown tag <XBAR> passed over"}
            << 1;
        // The three are "junk", "stray" and the empty tag at the end. The line break between
        // STMTRS and STMTTRN is blank and does not count.
        QTest::newRow("OFX: text outside tags")
            << ofx << QStringLiteral("<OFX> junk <STMTRS>\n<STMTTRN><TRNAMT>1</STMTTRN> stray \n</STMTRS><>")
            << QStringList{"f.ofx: text outside any tag passed over (3 times)"} << 1;
        // The last transaction has an amount but no date, which is enough to call it cut short.
        // Two are opened, yet one is counted.
        QTest::newRow("OFX: a transaction the file cuts off")
            << ofx << QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>1<STMTTRN><TRNAMT>2")
            << QStringList{"f.ofx:1: the file ends inside a transaction that has no date or amount yet: it is cut short"}
            << 1;
        // With date and amount both present the transaction counts, and the note says so instead
        // of calling it cut short.
        QTest::newRow("OFX: a whole transaction the file leaves open")
            << ofx << QStringLiteral("<OFX><STMTRS><STMTTRN><DTPOSTED>20240102\n<TRNAMT>2")
            << QStringList{"f.ofx:2: transaction without its end tag at the end of the file, read all the same"} << 1;
        // Two notes are expected, the open transaction's before the open list's, as the comparison
        // keeps their order.
        QTest::newRow("OFX: a list the file leaves open")
            << ofx << QStringLiteral("<OFX><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240102\n<TRNAMT>2")
            << QStringList{"f.ofx:2: transaction without its end tag at the end of the file, read all the same",
                           "f.ofx:2: the file ends inside the transaction list: it is cut short"}
            << 1;
        // The balance tag ends both the transaction and the list, so neither leaves a note
        // although no end tag was written.
        QTest::newRow("OFX: a list that ends at the balance")
            << ofx << QStringLiteral("<OFX><STMTRS><BANKTRANLIST><STMTTRN><DTPOSTED>20240102\n<TRNAMT>2\n<LEDGERBAL>")
            << QStringList{} << 1;
        // The half-written tag is noted twice: as an unknown name, and as the place where the file
        // stops.
        QTest::newRow("OFX: cut inside a tag")
            << ofx << QStringLiteral("<OFX><STMTRS><LEDGERBAL><BALAMT>1<DTAS")
            << QStringList{"f.ofx: unknown tag <DTAS> passed over", "f.ofx:1: the file ends inside a tag: it is cut short"}
            << 0;
        // The STMTTRN inside the comment is not taken for a transaction, so the count stays at 1.
        QTest::newRow("OFX: cut inside a comment")
            << ofx << QStringLiteral("<OFX><STMTRS><STMTTRN><DTPOSTED>20240102<TRNAMT>2</STMTTRN><!-- <STMTTRN>\n")
            << QStringList{"f.ofx:1: the file ends inside a comment: it is cut short"} << 1;
        // Without an OFX marker the single note replaces those that the unknown tag and the loose
        // text would otherwise give.
        QTest::newRow("OFX: no marker, nothing read")
            << ofx << QStringLiteral("<XFOO>junk>") << QStringList{"f.ofx: not an OFX file"} << 0;

        // Split percentages, a loan's lines and invoice lines are QIF.
        QTest::newRow("QIF: a clean statement")
            << qif << QStringLiteral("!Type:Bank\nD01/02/2024\nT-1\nPShop\nSFood\n%50\n$-1\nXI1\n^\n\n")
            << QStringList{} << 1;
        QTest::newRow("QIF: unknown letters, one note per letter with its first line")
            << qif << QStringLiteral("!Type:Bank\nD01/02/2024\nZfoo\nT-1\nZbar\nqlower\n^D02/02/2024\nZ\n^\n")
            << QStringList{"f.qif:3: unknown field letter \"Z\" passed over (3 times)",
                           "f.qif:6: unknown field letter \"q\" passed over"}
            << 2;
        QTest::newRow("QIF: the last record without its end")
            << qif << QStringLiteral("!Type:Bank\nD01/02/2024\nT-1\n^\n\nD02/02/2024\nT-2\n")
            << QStringList{"f.qif:6: record without its \"^\" at the end of the file, read all the same"} << 2;
    }

    void notes()
    {
        QFETCH(TFormat, format);
        QFETCH(QString, text);
        QFETCH(QStringList, notes);
        QFETCH(int, read);
        // Starts at a value no row expects, so a count that was never written cannot pass for a
        // real 0.
        int n = -1;
        QCOMPARE(NotesOf(format, text, format == TFormat::Ofx ? "f.ofx" : "f.qif", &n), notes);
        QCOMPARE(n, read);
    }

    // A file of a million stray pieces and of many made-up tags gives a
    // handful of notes, the counts adding up.
    void boundedByKindAndName()
    {
        QString text = QStringLiteral("<OFX><STMTRS>");
        // Eight names more than get a note of their own, so the overflow has a known size.
        const int names = int(TReaderDiagnostics::MaxSubjects) + 8;
        for (int i = 0; i < names; ++i)
            text += QStringLiteral("<X%1>").arg(i);
        // The end tag is a known one and adds no note; it keeps the x pieces apart, so that they
        // count as a million and not as one long text.
        text += QStringLiteral("</BANKTRANLIST>x").repeated(1000000);
        TLinePieces pieces(text);
        TStandaloneReading reading(QStringLiteral("big.ofx"));
        TReadContext context = reading.Context(&pieces);
        TOFXReader::Read(context);
        const QList<TReaderDiagnostic> &notes = reading.Notes().List();
        // One note for each name up to the limit, one that gathers the remaining names, and one
        // for the stray text.
        QCOMPARE(notes.size(), TReaderDiagnostics::MaxSubjects + 2);
        QCOMPARE(notes.at(0).Subject, QStringLiteral("X0"));
        QCOMPARE(notes.at(TReaderDiagnostics::MaxSubjects).Text(), QStringLiteral("other unknown tags passed over"));
        // MaxSubjects + 8 names less the MaxSubjects that were noted singly leaves 8.
        QCOMPARE(notes.at(TReaderDiagnostics::MaxSubjects).Count, 8);
        QCOMPARE(notes.last().Kind, TReaderDiagnostic::TKind::TextOutsideTags);
        QCOMPARE(notes.last().Count, 1000000);
    }

    // A reading stopped half-way leaves its transaction open without the
    // file being at fault.
    void stopped()
    {
        TLinePieces pieces(QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>1<STMTTRN><TRNAMT>2<XFOO>"));
        TStandaloneReading reading(QStringLiteral("f.ofx"));
        TReadContext context = reading.Context(&pieces);
        int calls = 0;
        // Calls with another mode go on and are not counted. Of the mode 1 calls the first two
        // answer true and the third, with calls at 3, answers false and stops the reading.
        context.Progress = [&](int mode, int) { return mode != 1 || ++calls < 3; };
        TOFXReader::Read(context);
        // Neither the open transaction nor the unknown XFOO behind it leaves a note. Read to its
        // end, nearly the same text gives a cut-short note in the table above.
        QCOMPARE(reading.Notes().List().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReaderDiagnostics)
#include "tst_ReaderDiagnostics.moc"
