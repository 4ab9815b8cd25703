/*
 * Sends small statements through TConversionWorkflow and checks each stage: decoded lines,
 * transactions and accounts, rows with their check marks, the document and the saved bytes.
 * Transactions come from LoadStatementFile, which also builds the rows, or from
 * AddTransactionCallback, after which UpdateTransactionsView must run before rows are used.
 * Settings are then changed on the workflow, and BuildDocument, PreviewDocument or Convert produce
 * the output from the checked rows. Locale facts, clock and writer settings are shared state, so
 * scoped objects pin them for one test.
 */
#include "app/CommandLine.h"
#include "app/ConversionWorkflow.h"
#include "app/ParsedTransactionView.h"
#include "app/RunMode.h"
#include "app/XlsxSheet.h"
#include "formats/OFXWriter.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"
#include "support/Dialogs.h"
#include "support/Storage.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"
#include "text/LineSource.h"

#include "TestEnvironment.h"

#include "update/ZipBuilder.h"

#include <QtTest>

namespace {

// Ends in a slash, so a file name can be appended as it is.
const QString kData = QStringLiteral(FENWRAY_TEST_DATA "/app/");

// The start-up state with a fixed order and fixed years, so that neither the machine's locale nor
// today's date decides how "02/01/2024" or a date without a year is read.
TDateHelperState MonthFirst2024()
{
    TDateHelperState s = TDateHelperState::StartUp();
    s.PreferredDateFormat = QStringLiteral("m/d/y");
    s.CurrentYear = 2024;
    s.DefaultYear = 2024;
    return s;
}

// Returns the path, or an empty string if the file cannot be opened or is written short; a load of
// that empty name then fails as missing. A literal passed as the bytes ends at its first zero, so
// data with zeros must come as a QByteArray with its length.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// An unreadable file gives empty bytes, so callers compare with content that is not empty.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The record names no account. In a written document its account appears as 10000001, the number
// the outlines below expect.
const QByteArray kOneBankQif = "!Type:Bank\nD03/05/2024\nT-12.50\nPCorner Cafe\n^\n";

// The account number 999 is written with leading zeros, as "000999" in the outlines. The values
// have no closing tags, as the SGML form of OFX allows.
const QByteArray kOneOfx =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
    "<BANKACCTFROM><BANKID>123<ACCTID>999<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240305<TRNAMT>-7.25<FITID>A1<NAME>Book Shop</STMTTRN>"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// The outline of a document: message sets, statement starts with their
// account, and amounts, in order.
QString Outline(const QStringList &lines)
{
    // Message sets must match a whole line, while account and amount go by the start of the line;
    // both tags are 8 characters long, hence mid(8). The lines "<BANKMSGSRSV1>", "<ACCTID>000111"
    // and "<TRNAMT>-1.00" give "bank #000111 -1.00". The input needs one tag per line, as the
    // writer puts them.
    static const QHash<QString, QString> marks = {
        {QStringLiteral("<BANKMSGSRSV1>"), QStringLiteral("bank")},
        {QStringLiteral("<CREDITCARDMSGSRSV1>"), QStringLiteral("card")},
        {QStringLiteral("<INVSTMTMSGSRSV1>"), QStringLiteral("invest")},
        {QStringLiteral("<SECLISTMSGSRSV1>"), QStringLiteral("seclist")},
    };
    QStringList out;
    for (const QString &line : lines) {
        if (marks.contains(line))
            out << marks.value(line);
        else if (line.startsWith(QLatin1String("<ACCTID>")))
            out << QLatin1Char('#') + line.mid(8);
        else if (line.startsWith(QLatin1String("<TRNAMT>")))
            out << line.mid(8);
    }
    return out.join(QLatin1Char(' '));
}

// The kinds used in this document are 0 for unknown, 1 for checking, 2 for card and 4 for
// investment.
TParsedAccount *NewAccount(const QString &id, quint8 kind)
{
    auto *a = new TParsedAccount(QStringLiteral("t.qif"));
    a->SetAccountID(id);
    a->SetAccountType(kind);
    return a;
}

// Adds a transaction dated in March 2024, so the day must be from 1 to 31. It joins the workflow
// through the callback but gets no row yet: UpdateTransactionsView has to run before a test asks
// for rows.
TParsedTransaction *Add(TConversionWorkflow &w, TParsedAccount *a, int day, double amount,
                        const QString &payee = QStringLiteral("P"))
{
    auto *t = new TParsedTransaction(a);
    // The time of 13:00 is fixed here because changeSignsAndYear checks that a change of year
    // keeps it.
    t->SetDate(DateUtil::AtOnePm(QDate(2024, 3, day)));
    t->SetAmount(amount);
    t->SetPayee(payee);
    w.AddTransactionCallback(t);
    return t;
}

// The payees in the order of the rows, not of loading, which is why the sorting tests can use it.
QStringList Payees(const TConversionWorkflow &w)
{
    QStringList out;
    for (int i = 0; i < w.RowCount(); ++i)
        out << w.RowTransaction(i)->Payee();
    return out;
}

} // namespace

class TestConversionWorkflow : public QObject
{
    Q_OBJECT

private:
    // Optional, so that init can build a new environment before each test function and data row,
    // and cleanup can take it down after it.
    std::optional<TTestEnvironment> FEnv;
    // Filled by the message box handler in unwritableOutputIsReported together with the count
    // below; init resets both.
    QString FLastMessage;
    int FMessages = 0;

private slots:
    void init()
    {
        FEnv.emplace();
        FLastMessage.clear();
        FMessages = 0;
        TParsedTransactionView::Header();
    }

    void cleanup() { FEnv.reset(); }

    void decodeLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The ANSI code page of the locale, which matters for rows whose bytes are neither UTF-16
        // nor valid UTF-8.
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QStringList>("lines");

        const QStringList cafe{QStringLiteral("PCafé"), QStringLiteral("^")};
        // The mark is not part of the first line, and the line end after "^" does not start
        // another line.
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFPCaf\xC3\xA9\r\n^\r\n") << 1252 << cafe;
        // Bytes that are valid UTF-8 are read as such even without a mark. Code page 1252 would
        // have made two characters of C3 A9.
        QTest::newRow("utf-8 without mark") << QByteArray("PCaf\xC3\xA9\n^\n") << 1252 << cafe;
        // The length is given because the text holds zero bytes: 2 for the mark and 2 for each of
        // 8 units make 18.
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFEP\0C\0a\0f\0\xE9\0\r\0\n\0^\0", 18) << 1252 << cafe;
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0P\0C\0a\0f\0\xE9\0\r\0\n\0^", 18) << 1252 << cafe;
        // E9 followed by a line end is not valid UTF-8, so the code page decides.
        QTest::newRow("ansi 1252") << QByteArray("PCaf\xE9\r\n^") << 1252 << cafe;
        QTest::newRow("ansi of a cyrillic locale")
            << QByteArray("P\xCC\xE8\xF0\n^") << 1251 << QStringList{QStringLiteral("PМир"), QStringLiteral("^")};
        // The mark is dropped, but the text after it is not valid UTF-8 and still goes through the
        // code page.
        QTest::newRow("utf-8 mark over ansi text") << QByteArray("\xEF\xBB\xBFPCaf\xE9\n^") << 1252 << cafe;
        // Two CRs in a row hold an empty line between them, and the last line counts although
        // nothing ends it.
        QTest::newRow("cr alone ends lines") << QByteArray("a\rb\r\rc") << 1252
                                             << QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(),
                                                            QStringLiteral("c")};
        // CR LF is one line end, but LF CR is two, which gives the empty line between "b" and "c".
        // The CR after "c" adds nothing.
        QTest::newRow("line ends of each kind at the end")
            << QByteArray("a\r\n\r\nb\n\rc\r") << 1252
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString(), QStringLiteral("c")};
        // One line end makes one empty line, while a file without bytes has no lines at all.
        QTest::newRow("a lone line end") << QByteArray("\n") << 1252 << QStringList{QString()};
        QTest::newRow("empty") << QByteArray() << 1252 << QStringList();
    }

    void decodeLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QStringList, lines);
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        facts.AnsiCodePage = codePage;
        // The changed facts hold until the end of the test; DecodeLines takes the code page from
        // them.
        TScopedLocaleFacts scoped(facts);
        QCOMPARE(TConversionWorkflow::DecodeLines(bytes), lines);
        // The raw view's index of the same text finds the same lines.
        const TSourceLines indexed(TStatementText::DecodeText(bytes));
        QStringList shown;
        for (qsizetype i = 0; i < indexed.size(); ++i)
            shown << indexed.at(i);
        QCOMPARE(shown, lines);
        // Line ends are not part of the length, and a text without lines has the length 0.
        qsizetype longest = 0;
        for (const QString &line : lines)
            longest = std::max(longest, line.size());
        QCOMPARE(indexed.Longest(), longest);
    }

    void decodeInPieces_data()
    {
        // Takes over the columns and rows of decodeLines. The rows added below leave "lines"
        // empty, because decodeInPieces compares with the text decoded whole.
        decodeLines_data();
        // Only the first mark of a file is taken away.
        QTest::newRow("utf-8 mark at a line start") << QByteArray("PA\n\xEF\xBB\xBFPB\n") << 1252 << QStringList();
        // 0x81 starts a character of two bytes in this code page, but a line feed follows. The
        // pieces must treat the pair as the whole decoding does, although a cut may fall right
        // after that line feed.
        QTest::newRow("two-byte code page, lead byte before a line feed")
            << QByteArray("P\x93\xfa\n\x81\n^\n") << 932 << QStringList();
        // A line of megabytes with no tag to cut it before is read whole,
        // however it is asked for.
        QTest::newRow("a line of megabytes")
            << QByteArray(5 << 20, 'x').append("\xC3\xA9\n^") << 1252 << QStringList();
        // The tags follow directly after characters of two and three bytes, so a cut before "<"
        // must leave these whole. The text also ends without a line feed.
        QTest::newRow("tags with characters of several bytes before them")
            << QByteArray("<OFX><NAME>Caf\xC3\xA9<MEMO>\xE2\x82\xAC</MEMO>\r\n<X>\xC3\xA9") << 1252 << QStringList();
        // The second byte of a pair can be an ASCII character, as the 0x40 here. In this code page
        // it is at least 0x40, so 0x3C is a real "<" and a cut before it splits no pair.
        QTest::newRow("two-byte code page, tags on one line")
            << QByteArray("<A>\x93\xfa<B>\x81\x40<C>") << 932 << QStringList();
        // Grown to at least 5 MiB, above the 4 MiB from which decodeInPieces demands more than one
        // piece. Without cuts at tags, everything after the header would be one piece.
        QByteArray oneLine("OFXHEADER:100\r\n\r\n<OFX>");
        while (oneLine.size() < (5 << 20))
            oneLine.append("<STMTTRN><TRNAMT>-1.00<NAME>Caf\xC3\xA9</STMTTRN>");
        QTest::newRow("an OFX file of megabytes on one line") << oneLine << 1252 << QStringList();
        // A surrogate pair's units are never 0x000A or 0x003C.
        const QString utf16Text = QStringLiteral("<OFX><NAME>Caf\u00e9 \U0001F600<MEMO>\u0a0a\u3c3c</MEMO>\r\n^\n");
        // U+0A0A and U+3C3C hold the byte of a line feed and of "<" in both halves. A search by
        // bytes instead of by units would cut inside them.
        QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
        // The same units in both byte orders: "<" becomes 3C 00 in the first and 00 3C in the
        // second.
        for (const QChar c : utf16Text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            le.append(lo).append(hi);
            be.append(hi).append(lo);
        }
        QTest::newRow("utf-16 le with tags and a surrogate pair") << le << 1252 << QStringList();
        QTest::newRow("utf-16 be with tags and a surrogate pair") << be << 1252 << QStringList();
    }

    // Pieces of any size read as the whole text: each ends after a line
    // feed, or, where tags may be cut, before a "<", so CR LF and characters
    // of several bytes are never cut.
    void decodeInPieces()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QStringList, lines);
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        facts.AnsiCodePage = codePage;
        TScopedLocaleFacts scoped(facts);
        Q_UNUSED(lines);
        // The text decoded in one go is the measure for every way of reading in pieces below.
        const QString whole = TConversionWorkflow::DecodeText(bytes);
        // Concerns the one row with a mark in the middle of the text: there it stays, as the
        // character U+FEFF. The other rows pass by the first half of the condition.
        QVERIFY(!bytes.contains("\xEF\xBB\xBFPB") || whole.contains(QStringLiteral("\uFEFFPB")));
        // The same pieces, cut from the bytes or read from the file a block
        // at a time.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("s.qif")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed before reading, so that buffered bytes are on disk when ReadInPieces opens the
        // file.
        file.close();
        using TCuts = TStatementText::TCuts;
        const bool tagged = bytes.contains('<');
        for (const TCuts cuts : {TCuts::LineFeeds, TCuts::LineFeedsAndTags}) {
            // The size is a wish, not a limit. Sizes of 1, 2 and 5 bytes can fall inside a
            // character or between CR and LF, so a piece has to run on to the next allowed cut.
            for (const qsizetype size : {1, 2, 5, 64 * 1024}) {
                QString error;
                std::unique_ptr<TTextPieces> fromFile =
                    TStatementText::ReadInPieces(file.fileName(), error, size, cuts);
                QVERIFY2(fromFile, qPrintable(error));
                std::unique_ptr<TTextPieces> fromBytes = TConversionWorkflow::DecodeInPieces(bytes, size, cuts);
                // Plain pointers, so that both sources share one loop; the unique_ptrs above keep
                // ownership.
                for (TTextPieces *pieces : {fromBytes.get(), fromFile.get()}) {
                    // The first pass lets go of each piece before the next is read, so its buffer
                    // may be used again. The second pass, after Rewind, holds all pieces, and one
                    // decoded into a held buffer would show as a wrong text.
                    for (int pass = 0; pass < 2; ++pass) {
                        QString joined;
                        QString piece;
                        // A piece may be decoded into the buffer of the one
                        // before, but never into one that is still held.
                        QStringList held;
                        int count = 0;
                        while (pieces->Next(piece)) {
                            // Checks the place of each cut: the text so far ends with a line feed,
                            // or the new piece starts with "<" where tags may be cut. The first
                            // piece has no cut before it.
                            if (!joined.isEmpty()) {
                                const bool atTag = cuts == TCuts::LineFeedsAndTags && piece.startsWith(u'<');
                                QVERIFY2(joined.endsWith(QLatin1Char('\n')) || atTag, qPrintable(joined.right(20)));
                            }
                            // Appended as a view, so the characters are copied. A QString appended
                            // to an empty one could share its buffer, and the first pass would
                            // then hold a piece after all.
                            joined.append(QStringView(piece));
                            ++count;
                            if (pass == 1)
                                held << piece;
                        }
                        QCOMPARE(joined, whole);
                        if (pass == 1)
                            QCOMPARE(held.join(QString()), whole);
                        // Tags cut a line of megabytes into pieces.
                        if (tagged && cuts == TCuts::LineFeedsAndTags && bytes.size() > (4 << 20))
                            QVERIFY(count > 1);
                        // A UTF-16 file is read in pieces too, not whole.
                        const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
                        // The shortest UTF-16 rows have 18 bytes and a line feed before the "^",
                        // so with a small size two pieces are possible and demanded. This is asked
                        // of the file reader alone.
                        if (utf16 && pieces == fromFile.get() && size < 8)
                            QVERIFY(count > 1);
                        pieces->Rewind();
                    }
                }
                // Next returning false does not say whether the text ended or a read failed, so
                // the failure is asked for separately once both passes are done.
                QVERIFY(TStatementText::ReadFailure(*fromFile).isEmpty());
            }
        }
    }

    void loadDispatchesByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("accepted");
        // Empty where the file is refused; the number of dated transactions expected is derived
        // from it.
        QTest::addColumn<QString>("payee");

        QTest::newRow("qif") << "s.qif" << kOneBankQif << true << "Corner Cafe";
        QTest::newRow("extension in capitals") << "s.QIF" << kOneBankQif << true << "Corner Cafe";
        QTest::newRow("ofx") << "s.ofx" << kOneOfx << true << "Book Shop";
        QTest::newRow("qfx") << "s.qfx" << kOneOfx << true << "Book Shop";
        QTest::newRow("qbo") << "s.QBO" << kOneOfx << true << "Book Shop";
        // The last extension is .txt, which several formats share, so here the content decides.
        QTest::newRow("qif.txt (a QIF export named .txt)") << "statement.qif.txt" << kOneBankQif << true << "Corner Cafe";
        // The first line names the columns, and the date is in ISO order, so nothing is left to
        // ask about the mapping.
        QTest::newRow("csv") << "s.csv" << QByteArray("Date,Payee,Amount\n2024-01-15,Corner Cafe,-4.50\n") << true << "Corner Cafe";
        QTest::newRow("tsv") << "s.TSV" << QByteArray("Date\tPayee\tAmount\n2024-01-15\tCorner Cafe\t-4.50\n") << true << "Corner Cafe";
        // The content is a good QIF record, but an extension that is not offered is refused
        // without regard to it.
        QTest::newRow("qmtf is not offered") << "s.qmtf" << kOneBankQif << false << "";
        QTest::newRow("no extension") << "statement" << kOneOfx << false << "";
    }

    void loadDispatchesByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, accepted);
        QFETCH(QString, payee);
        QTemporaryDir dir;
        const QString path = WriteFile(dir, name, content);
        TConversionWorkflow w;
        const TLoadResult result = w.LoadStatementFile(path);
        QCOMPARE(result.Ok(), accepted);
        // A refused name has a status of its own, apart from that of a file whose reader failed.
        QCOMPARE(int(result.Status), int(accepted ? TLoadResult::TStatus::Read : TLoadResult::TStatus::NotAStatement));
        QCOMPARE(result.Dated, payee.isEmpty() ? 0 : 1);
        QCOMPARE(Payees(w), payee.isEmpty() ? QStringList() : QStringList{payee});
        // The source lines are those of a file that was read; a refused one leaves them empty.
        QCOMPARE(w.SourceLines().isEmpty(), !accepted);
    }

    // The banks' formats by extension, and by content where the extension
    // is shared; a file a reader stops at adds nothing and says where.
    void bankFormatsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason"); // of a failure, or the payee read
        using S = TLoadResult::TStatus;
        // One debit of 1,50 on 4 March 2024. The name in subfield ?32 is the payee the rows
        // expect, not the purpose in ?20.
        const QByteArray mt940 = ":20:X\r\n:25:DE00123\r\n:60F:C240301EUR0,\r\n:61:240304D1,50NMSCNONREF\r\n"
                                 ":86:166?20RENT?32LANDLORD\r\n:62F:D240304EUR1,50\r\n-\r\n";
        const QByteArray camt = "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\">"
                                "<BkToCstmrStmt><Stmt><Acct><Id><IBAN>DE00</IBAN></Id></Acct><Ntry><Amt Ccy=\"EUR\">2</Amt>"
                                "<CdtDbtInd>DBIT</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-03-04</Dt></BookgDt>"
                                "<NtryDtls><TxDtls><RltdPties><Cdtr><Nm>SHOP</Nm></Cdtr></RltdPties></TxDtls></NtryDtls>"
                                "</Ntry></Stmt></BkToCstmrStmt></Document>\n";
        QTest::newRow(".sta") << "s.sta" << mt940 << int(S::Read) << "LANDLORD";
        QTest::newRow(".mt940") << "s.MT940" << mt940 << int(S::Read) << "LANDLORD";
        QTest::newRow(".940") << "s.940" << mt940 << int(S::Read) << "LANDLORD";
        QTest::newRow("MT940 in a .txt file") << "s.txt" << mt940 << int(S::Read) << "LANDLORD";
        // The envelope stands before the first field, so recognising the content must look past
        // it. The .txt extension gives no help.
        QTest::newRow("MT940 in a SWIFT envelope, .txt")
            << "s.txt" << "{1:F01BANKDEFFXXX0000000000}{2:I940BANKDEFFXXXN}{4:\r\n" + mt940 << int(S::Read)
            << "LANDLORD";
        QTest::newRow("camt.053 .xml") << "s.xml" << camt << int(S::Read) << "SHOP";
        // One number in the namespace is changed and the structure stays, so the refusal rests on
        // the namespace.
        QTest::newRow("camt of another message")
            << "s.xml" << QByteArray(camt).replace("camt.053", "camt.056") << int(S::ReaderError)
            << "line 2: not a camt.052, camt.053 or camt.054 message";
        QTest::newRow("broken :61:") << "s.sta" << QByteArray(mt940).replace("240304D1,50", "240399D1,50")
                                     << int(S::ReaderError)
                                     << "line 4: :61: statement line \"240399D1,50NMSCNONREF\" cannot be read";
        // The last two of the ten bytes are zero, hence the length. The same bytes named .xlsx in
        // the last row get the same answer, so there the content outweighs the extension.
        QTest::newRow("Excel 97-2003") << "s.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)
                                       << int(S::LegacyWorkbook) << "save it as XLSX or CSV";
        // The entry holds a few bytes but announces 2147483648. The error names that figure, so
        // the announced size is enough to refuse it. The shift needs LL because 1 << 31 does not
        // fit an int.
        ZipBuilder::TFile bomb{"xl/worksheets/sheet1.xml", "<worksheet/>"};
        bomb.AnnouncedSize = 1LL << 31;
        QTest::newRow("zip bomb") << "s.xlsx"
                                  << ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"/>"
                                                                            "</sheets></workbook>"},
                                                        bomb})
                                  << int(S::ReaderError) << "xl/worksheets/sheet1.xml: inflates to 2147483648 bytes";
        // The archive and its workbook part are readable, yet without a sheet there is nothing to
        // load, and that is an error rather than an empty result.
        QTest::newRow("workbook without a sheet")
            << "s.xlsx" << ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}})
            << int(S::ReaderError) << "the workbook has no sheet";
        QTest::newRow("Excel 97-2003 named .xlsx")
            << "s.xlsx" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10) << int(S::LegacyWorkbook)
            << "save it as XLSX or CSV";
    }

    void bankFormatsLoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        TConversionWorkflow w;
        const TLoadResult result = w.LoadStatementFile(WriteFile(dir, name, content));
        QCOMPARE(int(result.Status), status);
        // On success the "reason" column holds the expected payee; otherwise it is a part of the
        // message. A failed file must leave neither transactions nor accounts behind.
        if (result.Ok()) {
            QCOMPARE(Payees(w), QStringList{reason});
            QCOMPARE(w.AccountCount(), 1);
        } else {
            QVERIFY2(result.Reason().contains(reason), qPrintable(result.Reason()));
            QCOMPARE(w.TransactionCount(), 0);
            QCOMPARE(w.AccountCount(), 0);
        }
    }

    // A workbook's first sheet loads as a CSV of its rows would; its rows
    // are kept and shown as text.
    void spreadsheetLoadsAsItsRows()
    {
        // The cells carry no references, so their order in the row gives the column. The header
        // cells are inline text, and the second row holds plain numbers.
        const QByteArray sheet = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Date</t></is></c>"
                                 "<c t=\"inlineStr\"><is><t>Amount</t></is></c></row>"
                                 "<row><c s=\"1\"><v>45292</v></c><c><v>-1.5</v></c></row></sheetData></worksheet>";
        // s="1" picks the second xf, whose format 14 is a built-in date format. That is what turns
        // the number 45292 into 1 January 2024 instead of an amount.
        const QByteArray styles = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("book.xlsx"),
                                       ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"/>"
                                                                              "</sheets></workbook>"},
                                                          {"xl/styles.xml", styles},
                                                          {"xl/worksheets/sheet1.xml", sheet}}));
        TConversionWorkflow w;
        const TLoadResult result = w.LoadStatementFile(path);
        QVERIFY2(result.Ok(), qPrintable(result.Reason()));
        QCOMPARE(result.Transactions, 1);
        QCOMPARE(w.Transaction(0)->Amount(), -1.5);
        QCOMPARE(DateUtil::ToQDate(w.Transaction(0)->Date()), QDate(2024, 1, 1));
        // The kept rows hold text: the date in ISO form and the amount with a dot.
        QCOMPARE(w.SpreadsheetRows(), (QList<QStringList>{{"Date", "Amount"}, {"2024-01-01", "-1.5"}}));
        // A row of the sheet becomes one source line with tabs between its cells; index 1 is the
        // row after the header.
        QCOMPARE(w.SourceLines().at(1), QStringLiteral("2024-01-01\t-1.5"));
        // The next file read takes their place.
        QVERIFY(w.LoadStatementFile(WriteFile(dir, QStringLiteral("s.qif"), kOneBankQif)));
        // The rows belong to the last file read, and a QIF file has none.
        QVERIFY(w.SpreadsheetRows().isEmpty());
    }

    // A sheet whose dates fit two orders fails without a window; the
    // window's mapping dialog is shown the sheet's rows and settles it.
    void ambiguousSheetAsksForTheMapping()
    {
        // The date goes in as text and the amount as a number. A date stored as a number would
        // have a single meaning and raise no question.
        const auto row = [](const char *date, const char *amount) {
            return "<row><c t=\"inlineStr\"><is><t>" + QByteArray(date) + "</t></is></c><c><v>" + amount + "</v></c></row>";
        };
        // In both dates day and month are at most 12, so no row settles whether 01/02 is in
        // January or February.
        const QByteArray sheet = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Date</t></is></c>"
                                 "<c t=\"inlineStr\"><is><t>Amount</t></is></c></row>"
                                 + row("01/02/2024", "-1.5") + row("03/04/2024", "2") + "</sheetData></worksheet>";
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("book.xlsx"),
                                       ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"/>"
                                                                              "</sheets></workbook>"},
                                                          {"xl/worksheets/sheet1.xml", sheet}}));
        {
            TConversionWorkflow w;
            const TLoadResult result = w.LoadStatementFile(path);
            // With nobody to ask, the load fails rather than guess, and the message names the ways
            // to give the order.
            QCOMPARE(int(result.Status), int(TLoadResult::TStatus::ReaderError));
            QVERIFY2(result.Reason().contains(QLatin1String("pass --date-order or use a profile")),
                     qPrintable(result.Reason()));
            QCOMPARE(w.TransactionCount(), 0);
        }
        TConversionWorkflow w;
        QList<QStringList> shown;
        // The callback sees the rows and may change the mapping; true continues the load with it,
        // false gives the load up.
        w.SetSheetMappingAsk([&](const QString &, const TXlsxRows &rows, TCSVMapping &mapping) {
            shown = rows.Rows;
            mapping.DateOrder = QStringLiteral("d/m/y");
            return true;
        });
        const TLoadResult result = w.LoadStatementFile(path);
        QVERIFY2(result.Ok(), qPrintable(result.Reason()));
        // The dialog gets the dates as the sheet spells them, before any order is applied.
        QCOMPARE(shown.value(1), (QStringList{"01/02/2024", "-1.5"}));
        QCOMPARE(w.TransactionCount(), 2);
        // With day first, 01/02/2024 is 1 February.
        QCOMPARE(DateUtil::ToQDate(w.Transaction(0)->Date()), QDate(2024, 2, 1));
        // Cancelled, the sheet adds nothing.
        TConversionWorkflow cancelled;
        cancelled.SetSheetMappingAsk([](const QString &, const TXlsxRows &, TCSVMapping &) { return false; });
        QVERIFY(!cancelled.LoadStatementFile(path).Ok());
        QCOMPARE(cancelled.TransactionCount(), 0);
    }

    // A camt entry not yet booked is listed, unchecked.
    void pendingEntriesStartUnchecked()
    {
        // %1 stands for the amount and %2 for the status. QByteArray::replace changes its object,
        // so each use below works on a copy.
        const QByteArray entry = "<Ntry><Amt Ccy=\"EUR\">%1</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>%2</Sts>"
                                 "<BookgDt><Dt>2024-03-04</Dt></BookgDt></Ntry>";
        const QByteArray camt = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\"><BkToCstmrAcctRpt>"
                                "<Rpt>" + QByteArray(entry).replace("%1", "1").replace("%2", "BOOK")
                                + QByteArray(entry).replace("%1", "2").replace("%2", "PDNG")
                                + "</Rpt></BkToCstmrAcctRpt></Document>";
        QTemporaryDir dir;
        TConversionWorkflow w;
        QVERIFY(w.LoadStatementFile(WriteFile(dir, QStringLiteral("r.xml"), camt)));
        QCOMPARE(w.RowCount(), 2);
        QVERIFY(w.IsRowChecked(0));
        // The pending entry has the status PDNG. It gets a row but no check mark, and so stays out
        // of the list prepared for writing.
        QVERIFY(!w.IsRowChecked(1));
        QCOMPARE(w.CheckedCount(), 1);
        QCOMPARE(int(w.PrepareTransactionList().size()), 1);
    }

    void loadFailuresAreTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        using S = TLoadResult::TStatus;
        // The reasons are compared without regard to letter case.
        QTest::newRow("missing") << "missing.qif" << int(S::Missing) << "No such file or directory";
        QTest::newRow("empty name") << "" << int(S::Missing) << "No such file or directory";
        QTest::newRow("a folder named like a statement") << "folder.qif" << int(S::Folder) << "Is a directory";
        QTest::newRow("unreadable") << "locked.qif" << int(S::Unreadable) << "Permission denied";
        // An empty file can be read, so it is not reported as missing or unreadable but as not
        // being of the format its name promises.
        QTest::newRow("read, nothing in it") << "empty.qif" << int(S::WrongFormat) << "not a QIF file";
        QTest::newRow("read, prose") << "notes.qif" << int(S::WrongFormat) << "not a QIF file";
        QTest::newRow("binary bytes named .qif") << "junk.qif" << int(S::WrongFormat) << "not a QIF file";
        QTest::newRow("binary bytes named .ofx") << "junk.ofx" << int(S::WrongFormat) << "not an OFX file";
    }

    void loadFailuresAreTold()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // A folder with a statement's extension passes the check of the name, so it takes a look
        // at the disk to tell it from a file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.qif")));
        WriteFile(dir, QStringLiteral("empty.qif"), "");
        WriteFile(dir, QStringLiteral("notes.qif"), "Remember to pay the rent.\nAnd the milk.\n");
        // A picture renamed: its first bytes are no text.
        WriteFile(dir, QStringLiteral("junk.qif"), QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\nD01/02/2024\nT-5\n^", 26));
        // There are OFX tags after bytes that are no text, and the last byte is half a UTF-8
        // character: finding a tag does not make it an OFX file. The length keeps the zero at the
        // start.
        WriteFile(dir, QStringLiteral("junk.ofx"), QByteArray("\x00\xFF\x01<OFX><STMTTRN><TRNAMT>1\xC3", 27));
        const QString locked = WriteFile(dir, QStringLiteral("locked.qif"), kOneBankQif);
        // Leaves the owner nothing but the right to write, so opening the file for reading fails.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        // A user such as root can read the file all the same, and the expected error would not
        // come.
        if (name == u"locked.qif" && QFile(locked).open(QIODevice::ReadOnly))
            QSKIP("file permissions do not hold for this user");
        TConversionWorkflow w;
        // The empty name is passed as it is. Joined to the folder it would name the folder itself
        // and give another status.
        const TLoadResult result = w.LoadStatementFile(name.isEmpty() ? name : dir.filePath(name));
        QCOMPARE(int(result.Status), status);
        QVERIFY2(result.Reason().contains(reason, Qt::CaseInsensitive), qPrintable(result.Reason()));
        QCOMPARE(result.Dated, 0);
    }

    // Rows whose date or amount could not be read stay in the list,
    // unchecked, and the result names them; a cut file says where it ends.
    void readerVerdictsReachTheResult()
    {
        QTemporaryDir dir;
        const QString qif = WriteFile(dir, QStringLiteral("s.qif"),
                                      "!Type:Bank\nD03/05/2024\nT-1\nPA\n^\nD13/45/2024\nT-2\nPB\n^\nD03/06/2024\nTNaN\nPC\n^\n"
                                      "D03/07/2024\nPD\n");
        TConversionWorkflow w;
        const TLoadResult result = w.LoadStatementFile(qif);
        // Bad rows and a cut end do not make the load fail; they are told beside the result.
        QVERIFY(result.Ok());
        QCOMPARE(result.Transactions, 3);
        QCOMPARE(result.InvalidRows,
                 (QList<TLoadResult::TInvalidRow>{{6, QStringLiteral("unreadable date \"13/45/2024\"")},
                                                   {10, QStringLiteral("unreadable amount \"NaN\"")}}));
        QVERIFY(result.Truncated);
        // The open record has no amount, so it is not among the 3 transactions, and the end is
        // given as the last line of the file.
        QCOMPARE(result.TruncatedLine, 15);
        QCOMPARE(result.TruncationText(),
                 QStringLiteral("the file is cut short: 3 transactions read; it ends at line 15, inside a record that has no amount yet"));
        QCOMPARE(Payees(w), (QStringList{"A", "B", "C"}));
        QCOMPARE(w.CheckedCount(), 1);
        QVERIFY(w.IsRowChecked(0));
        QVERIFY(!w.IsRowChecked(1));
        QVERIFY(!w.IsRowChecked(2));
        // A value that could not be read is 0, for the date as for the amount.
        QCOMPARE(w.RowTransaction(1)->Date(), 0.0);
        QCOMPARE(w.RowTransaction(2)->Amount(), 0.0);
        // Checked by the user, such a row is written as it stands.
        w.SetRowChecked(2, true);
        // Row 0 and the row just checked; the row with the bad date is still left out.
        QCOMPARE(w.PrepareTransactionList().size(), size_t(2));
    }

    // Each payee and memo the output encoding cannot hold counts once.
    void encodingLossIsCounted_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("lostWithoutFirst"); // the Cyrillic row unchecked
        // Western spells accents in ASCII; code page 1255 has no "é", and
        // 932 has Cyrillic and Chinese but neither Hebrew nor "é".
        QTest::newRow("Western") << "Western" << 3 << 2;
        // The Cyrillic payee, "Café" and the Chinese memo are lost. The last two stand in one row
        // and count apart.
        QTest::newRow("Hebrew") << "Hebrew" << 3 << 2;
        // The Hebrew payee and "Café" are lost. The Cyrillic row was no loss, so leaving it out
        // changes nothing.
        QTest::newRow("Japanese") << "Japanese" << 2 << 2;
        QTest::newRow("Unicode") << "Unicode" << 0 << 0;
    }

    void encodingLossIsCounted()
    {
        QFETCH(QString, encoding);
        QFETCH(int, lost);
        QTemporaryDir dir;
        // Cyrillic, Hebrew, a question mark of its own, accents Western
        // spells in ASCII, and Chinese in a memo.
        const QString qif = WriteFile(dir, QStringLiteral("s.qif"),
                                      "!Type:Bank\nD03/05/2024\nT-1\nP\xD0\x9C\xD0\xBE\xD1\x81\n^\n"
                                      "D03/05/2024\nT-1\nP\xD7\xA9\xD7\x9C\n^\nD03/05/2024\nT-1\nPWhat?\n^\n"
                                      "D03/05/2024\nT-1\nPCaf\xC3\xA9\nM\xE4\xB8\xAD\n^\n");
        TConversionWorkflow w;
        QVERIFY(w.LoadStatementFile(qif).Ok());
        // The name must be one of the known encodings, because the optional result is used without
        // a check.
        w.Settings().Output.Encoding = *OutputEncodingNamed(encoding);
        // The payee "What?" has a question mark of its own. Counting question marks in the output
        // would take it for a loss, and none of the expected numbers includes it.
        QCOMPARE(w.CountEncodingLoss(), lost);
        // Rows that are not checked will not be written, so their losses do not count.
        w.SetRowChecked(0, false);
        QTEST(w.CountEncodingLoss(), "lostWithoutFirst");
    }

    void sameFileByDeviceAndInode()
    {
        QTemporaryDir dir;
        const QString a = WriteFile(dir, QStringLiteral("a.qfx"), "x");
        // The same content as the first file, so that comparing bytes would not pass for comparing
        // files.
        const QString b = WriteFile(dir, QStringLiteral("b.qfx"), "x");
        QVERIFY(QFile::link(a, dir.filePath(QStringLiteral("link.qfx"))));
        QVERIFY(TConversionWorkflow::IsSameFile(a, a));
        // The path differs in text and leads through a link, yet ends at the same file.
        QVERIFY(TConversionWorkflow::IsSameFile(a, dir.filePath(QStringLiteral("./link.qfx"))));
        // Goes up one folder and down again by its name, another spelling of the same path.
        QVERIFY(TConversionWorkflow::IsSameFile(a, dir.path() + QStringLiteral("/../") + QDir(dir.path()).dirName() + QStringLiteral("/a.qfx")));
        QVERIFY(!TConversionWorkflow::IsSameFile(a, b));
        // A path without a file matches nothing. Without this, a new output file could be taken
        // for one of the inputs.
        QVERIFY(!TConversionWorkflow::IsSameFile(a, dir.filePath(QStringLiteral("missing.qfx"))));
    }

    void ansiFileKeepsAccentedLetters()
    {
        TScopedLocaleFacts facts(TLocaleFacts::EnglishUS());
        QTemporaryDir dir;
        // E9 and FC followed by ASCII characters are not valid UTF-8, so the pinned code page has
        // to give the accented letters.
        const QString path =
            WriteFile(dir, QStringLiteral("ansi.qif"), "!Type:Bank\r\nD03/05/2024\r\nT-4.00\r\nPCaf\xE9 M\xFCller\r\n^\r\n");
        TConversionWorkflow w;
        QVERIFY(w.LoadStatementFile(path));
        QCOMPARE(Payees(w), QStringList{QStringLiteral("Café Müller")});
    }

    void filesAccumulateUntilCleared()
    {
        QTemporaryDir dir;
        const QString a = WriteFile(dir, QStringLiteral("a.qif"), kOneBankQif);
        const QString b = WriteFile(dir, QStringLiteral("b.ofx"), kOneOfx);
        TConversionWorkflow w;
        QVERIFY(w.LoadStatementFile(a));
        // Unchecked before the second load, to show below that a load does not keep earlier marks.
        w.SetRowChecked(0, false);
        QVERIFY(w.LoadStatementFile(b));
        QCOMPARE(Payees(w), (QStringList{QStringLiteral("Corner Cafe"), QStringLiteral("Book Shop")}));
        // Every rebuild numbers the rows and checks them again.
        QCOMPARE(w.RowTransaction(1)->Row(), 2);
        QCOMPARE(w.CheckedCount(), 2);
        // Transactions add up over the loads, but the source lines are those of the last file.
        QCOMPARE(w.SourceLines().first(), QStringLiteral("OFXHEADER:100"));
        w.ClearListView();
        QCOMPARE(w.RowCount(), 0);
        QCOMPARE(w.TransactionCount(), 0);
    }

    void clearingReleasesAccounts()
    {
        TConversionWorkflow w;
        // The counts below are compared with this start rather than with a fixed number.
        const int before = w.AccountCount();
        const QString path = kData + QStringLiteral("bank-and-card-with-split.qif");
        QVERIFY(w.LoadStatementFile(path));
        QCOMPARE(w.RowCount(), 3);
        const int afterOneLoad = w.AccountCount();
        QVERIFY(afterOneLoad > before);
        // Reloading replaces what was there. If old accounts stayed behind, ten rounds would raise
        // the count, though the rows would still be 3.
        for (int i = 0; i < 10; ++i)
            w.ReloadFile(path);
        QCOMPARE(w.RowCount(), 3);
        QCOMPARE(w.AccountCount(), afterOneLoad);
        w.ClearListView();
        QCOMPARE(w.AccountCount(), before);
        // The registry shared by the whole process must not hold an account either.
        QVERIFY(AccountRegistry().isEmpty());
    }

    // The accounts a load reads are its own until it is kept: a cancelled
    // load takes them with it and leaves the list before it whole; a kept
    // one hands them to the workflow, and a replacing one lets the old
    // accounts go. None is left to the process-wide registry.
    void loadOwnsItsAccountsUntilKept_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("adding") << false;
        QTest::newRow("replacing") << true;
    }

    void loadOwnsItsAccountsUntilKept()
    {
        QFETCH(bool, replace);
        const QString first = kData + QStringLiteral("bank-and-card-with-split.qif");
        const QString second = kData + QStringLiteral("investment-actions.qif");
        int secondAccounts = 0;
        {
            // The second file is loaded by itself to learn its number of accounts, so the sums
            // below hold whatever the file contains.
            TConversionWorkflow alone;
            QVERIFY(alone.LoadStatementFile(second));
            secondAccounts = alone.AccountCount();
        }
        QVERIFY(secondAccounts > 0);
        TConversionWorkflow w;
        QVERIFY(w.LoadStatementFile(first));
        const int firstAccounts = w.AccountCount();
        const int firstTransactions = w.TransactionCount();

        // A load of one or more files runs from BeginLoad over LoadFile to EndLoad. EndLoad(false)
        // drops what was read, and even in replacing mode the old list must still be there.
        w.BeginLoad(replace);
        QVERIFY(w.LoadFile(second));
        w.EndLoad(false);
        QCOMPARE(w.AccountCount(), firstAccounts);
        QCOMPARE(w.TransactionCount(), firstTransactions);
        // Equal counts could hide links to the wrong accounts, so each transaction is also looked
        // up in the account it points to.
        for (int i = 0; i < w.TransactionCount(); ++i)
            QVERIFY(w.Transaction(i)->Account()->Transactions().contains(w.Transaction(i)));

        w.BeginLoad(replace);
        QVERIFY(w.LoadFile(second));
        w.EndLoad(true);
        // Replacing leaves just the second file's accounts, adding leaves the sum of both. The
        // cancelled load before must not show in either number.
        QCOMPARE(w.AccountCount(), (replace ? 0 : firstAccounts) + secondAccounts);
        QVERIFY(AccountRegistry().isEmpty());
    }

    void datesReadAgainWhenFileIsDayFirst()
    {
        QTemporaryDir dir;
        // Loaded first, ambiguous on its own: read month first, as the
        // preferred order says, and so it stays.
        const QString earlier = WriteFile(dir, QStringLiteral("earlier.qif"), "!Type:Bank\nD02/01/2024\nT-1.00\nPEarlier\n^\n");
        TConversionWorkflow w;
        w.SetDateSettings(MonthFirst2024());
        const TLoadResult first = w.LoadStatementFile(earlier);
        // 02/01/2024 fits both orders and there is no other date in the file, so the result is
        // marked undecided and carries a warning, which the decided file below does not.
        QCOMPARE(int(first.DateOrder.Basis), int(TFileDateOrder::TBasis::Undecided));
        QCOMPARE(first.DateWarning(), earlier + QStringLiteral(": no date decides between D/M/Y and M/D/Y; read as M/D/Y"));
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(0)->Date()), QDate(2024, 2, 1));

        // Day first only by its last date: every date of it is read so.
        const TLoadResult second = w.LoadStatementFile(kData + QStringLiteral("day-first-late.qif"));
        QCOMPARE(int(second.DateOrder.Basis), int(TFileDateOrder::TBasis::Decided));
        // The line that settled the order is kept, because the reason shown to the user names it.
        QCOMPARE(second.DateOrder.Line, 6);
        QVERIFY(second.DateWarning().isEmpty());
        QCOMPARE(w.RowCount(), 3);
        // The row of the first file is untouched: the order found for the second file holds for
        // that file alone.
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(0)->Date()), QDate(2024, 2, 1));
        // 03/04/2024 stands before the deciding date and is read as 3 April all the same.
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(1)->Date()), QDate(2024, 4, 3));
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(2)->Date()), QDate(2024, 4, 15));
        // The account's date range follows the dates as they are now.
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(1)->Account()->MinDate()), QDate(2024, 4, 3));
        // A file read later starts from the preferred order again.
        QCOMPARE(w.DateSettings().PreferredDateFormat, QStringLiteral("m/d/y"));
        // The reason is asked per row and answers for the row's file. It names the file without
        // its folder, where the warning above gives the full path.
        QCOMPARE(w.DateOrderReason(w.RowTransaction(2)),
                 QStringLiteral("Dates read as D/M/Y: line 6 (15/04/2024) can be read only that way"));
        QCOMPARE(w.DateOrderReason(w.RowTransaction(0)),
                 QStringLiteral("earlier.qif: no date decides between D/M/Y and M/D/Y; read as M/D/Y"));

        // The Dates box: the undecided file follows it at once, the decided
        // one keeps its order; rows and check marks stay.
        w.SetRowChecked(0, false);
        // Returns 1 here, where one file with one record changes, and 0 further down, where the
        // file is read in that order already.
        QCOMPARE(w.SetDateOrder(QStringLiteral("D/M/Y")), 1);
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(0)->Date()), QDate(2024, 1, 2));
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(1)->Date()), QDate(2024, 4, 3));
        QVERIFY(!w.IsRowChecked(0));
        // The two rows of the decided file keep their marks; the unchecked row is the one whose
        // date changed.
        QCOMPARE(w.CheckedCount(), 2);
        // Not an order its dates allow: the first after it that they do.
        QCOMPARE(w.SetDateOrder(QStringLiteral("Y/M/D")), 1);
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(0)->Date()), QDate(2024, 2, 1));
        QCOMPARE(w.SetDateOrder(QStringLiteral("M/D/Y")), 0);
        // The account's range is worked out anew with each change, otherwise 2 January could
        // remain in it.
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(0)->Account()->MaxDate()), QDate(2024, 2, 1));
    }

    // Split parts stand in their account with their parent's date: when the
    // parent's date is read again or given a year, the statement's date
    // range follows the parts too.
    void splitPartsFollowTheirParentsDate()
    {
        QTemporaryDir dir;
        TConversionWorkflow w;
        w.SetDateSettings(MonthFirst2024());
        // 15/04 makes the file day first, so 03/04 is read again as 3 April. The two parts, -4 and
        // -6, add up to the -10 of their parent.
        const QString dayFirst = WriteFile(dir, QStringLiteral("split.qif"),
                                           "!Type:Bank\nD03/04/2024\nT-10\nSA\n$-4\nSB\n$-6\n^\nD15/04/2024\nT-1\n^\n");
        QVERIFY(w.LoadStatementFile(dayFirst));
        const TParsedAccount *A = w.RowTransaction(0)->Account();
        // Parts left at the first reading, 4 March, would pull the earliest date down to it.
        QCOMPARE(DateUtil::ToQDate(A->MinDate()), QDate(2024, 4, 3));

        // Dates without a year, which take the default year 2024 until SetYear gives another.
        const QString yearless = WriteFile(dir, QStringLiteral("yearless.qif"),
                                           "!Type:Bank\nD3/4\nT-10\nSA\n$-4\nSB\n$-6\n^\nD3/5\nT-1\n^\n");
        QVERIFY(w.LoadStatementFile(yearless));
        // Rows 0 and 1 belong to the first file. The split parts have no rows of their own.
        const TParsedAccount *B = w.RowTransaction(2)->Account();
        w.SetYear(2021);
        QCOMPARE(DateUtil::ToQDate(B->MinDate()), QDate(2021, 3, 4));
        QCOMPARE(DateUtil::ToQDate(B->MaxDate()), QDate(2021, 3, 5));
        // The first file writes its years, so the new year does not touch it.
        QCOMPARE(DateUtil::ToQDate(A->MinDate()), QDate(2024, 4, 3));
    }

    // A real export with two-digit years, month first: its own dates decide
    // the order, whatever the machine's locale says.
    void twoDigitYearsDecideOnEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *name : {"en_US", "en_GB", "de_DE", "fr_FR", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void twoDigitYearsDecideOnEveryLocale()
    {
        QFETCH(QString, locale);
        const QString path = QStringLiteral(FENWRAY_CORPUS_DIR "/gnucash/cbb-export.qif");
        // The file belongs to a corpus that need not be installed, so its absence skips the test.
        if (!QFileInfo::exists(path))
            QSKIP("corpus not present");
        const QLocale system = locale == u"C" ? QLocale::c() : QLocale(locale);
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        // The short date format is what the preferred order comes from. Changing it shows that the
        // dates in the file outweigh the locale.
        facts.ShortDateFormat = system.dateFormat(QLocale::ShortFormat);
        TScopedLocaleFacts pinned(facts);
        TConversionWorkflow w;
        const TLoadResult loaded = w.LoadStatementFile(path);
        QCOMPARE(int(loaded.DateOrder.Basis), int(TFileDateOrder::TBasis::Decided));
        QCOMPARE(loaded.DateOrder.Order, QStringLiteral("m/d/y"));
        QStringList posted;
        // Reads the dates back from the finished document: "<DTPOSTED>" has 10 characters, and the
        // next 8 are year, month and day. They stay in document order.
        for (const QString &line : w.BuildDocument()) {
            if (line.startsWith(QLatin1String("<DTPOSTED>")))
                posted << line.mid(10, 8);
        }
        QCOMPARE(posted, (QStringList{"19971011", "19971011", "19971011", "19970712", "19970920", "19970930",
                                      "19971124", "19971027", "19970623", "19970929", "19970929"}));
    }

    // Writing asks whether a memo's words are dates and learns nothing from
    // it: the next file's ambiguous dates take the order its own dates, or
    // the preferred order, say.
    void convertingTeachesNoDateOrder_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QDate>("date");
        // The ambiguous file follows the preferred order; with the next row it shows both
        // directions.
        QTest::newRow("month first preferred") << "M/D/Y" << QByteArray("!Type:Bank\nD03/04/2024\nT-1\n^\n")
                                               << QDate(2024, 3, 4);
        QTest::newRow("day first preferred") << "D/M/Y" << QByteArray("!Type:Bank\nD03/04/2024\nT-1\n^\n")
                                             << QDate(2024, 4, 3);
        // 04/13 can only be month first, which outweighs the preferred day first, so 03/04 is 4
        // March.
        QTest::newRow("month first by its own dates")
            << "D/M/Y" << QByteArray("!Type:Bank\nD03/04/2024\nT-1\n^\nD04/13/2024\nT-2\n^\n") << QDate(2024, 3, 4);
    }

    void convertingTeachesNoDateOrder()
    {
        QFETCH(QString, preferred);
        QFETCH(QByteArray, second);
        QFETCH(QDate, date);
        TScopedOFXWriterSettings writer;
        QTemporaryDir dir;
        // The memo starts with a date that can only be day first. If writing learned from it, the
        // month-first row would come out as 3 April.
        const QString memo = WriteFile(
            dir, QStringLiteral("memo.ofx"),
            "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
            "<BANKACCTFROM><BANKID>123<ACCTID>999<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
            "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240305<TRNAMT>-7.25<FITID>A1<MEMO>13/01/2024 ACME</STMTTRN>"
            "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n");
        const QString out = dir.filePath(QStringLiteral("out.qfx"));
        TConversionWorkflow w;
        w.SetDateOrder(preferred);
        QVERIFY(w.LoadStatementFile(memo));
        QVERIFY(w.Convert(out));
        QStringList lines;
        QVERIFY(TConversionWorkflow::ReadLines(out, lines));
        QVERIFY(lines.contains(QStringLiteral("<NAME>ACME"))); // the memo's date was asked about

        // Cleared first, so that row 0 is the first transaction of the second file.
        w.ClearListView();
        QVERIFY(w.LoadStatementFile(WriteFile(dir, QStringLiteral("second.qif"), second)));
        QCOMPARE(DateUtil::ToQDate(w.RowTransaction(0)->Date()), date);
    }

    // Each file's result names what its reader passed over, whether the
    // file is loaded alone, in a load of several or from the command line;
    // each file's ambiguous dates are read by its own order.
    void loadResultsCarryTheirOwnNotes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("each file alone") << "alone";
        QTest::newRow("one load of both") << "load";
        QTest::newRow("command line") << "command line";
    }

    void loadResultsCarryTheirOwnNotes()
    {
        QFETCH(QString, how);
        TScopedOFXWriterSettings writer;
        QTemporaryDir dir;
        const QString a = WriteFile(dir, QStringLiteral("a.qif"), "!Type:Bank\nD02/01/2024\nZx\nT-1.00\n^\n");
        // The date can only be day first, and the closing "^" is missing, which gives this file a
        // note of its own.
        const QString b = WriteFile(dir, QStringLiteral("b.qif"), "!Type:Bank\nD15/04/2024\nT-2.00\nPB\n");
        TConversionWorkflow w;
        std::vector<TLoadResult> results;
        if (how == u"alone") {
            // The elements of a braced list are evaluated from left to right, so a is read before
            // b, as the indexes below expect.
            results = {w.LoadStatementFile(a), w.LoadStatementFile(b)};
        } else if (how == u"load") {
            w.BeginLoad(true);
            results = {w.LoadFile(a), w.LoadFile(b)};
            w.EndLoad(true);
        } else {
            // The request goes through the parser, and the results come back in the order of the
            // inputs.
            results = w.ConvertRequest(ParseCommandLine({a, b, dir.filePath(QStringLiteral("out.qfx"))})).Inputs;
        }
        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(results[0].Diagnostics.size(), 1);
        // The note starts with path and line and names the letter, so it can be shown without
        // further context.
        QCOMPARE(results[0].Diagnostics.first().Describe(), a + QStringLiteral(":3: unknown field letter \"Z\" passed over"));
        QCOMPARE(results[1].Diagnostics.size(), 1);
        QCOMPARE(results[1].Diagnostics.first().Kind, TReaderDiagnostic::TKind::UnclosedRecord);
        QCOMPARE(results[1].Diagnostics.first().FileName, b);
        // Each file's dates are read by its own order: the first file's
        // ambiguous date is not read again by the second's.
        QCOMPARE(DateUtil::ToQDate(w.Transaction(0)->Date()), QDate(2024, 2, 1));
        QCOMPARE(int(results[0].DateOrder.Basis), int(TFileDateOrder::TBasis::Undecided));
        QCOMPARE(results[1].DateOrder.Order, QStringLiteral("d/m/y"));
        // The day-first file does not change the order preferred for the next one.
        QCOMPARE(w.DateSettings().PreferredDateFormat, QStringLiteral("m/d/y"));
    }

    // Memorized records are templates: whether the file's dates make the
    // loader read every date again or not, the statement's dates are those
    // of its own records.
    void memorizedRecordsStayOutOfTheStatement_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("dates read once") << "m/d/y";
        QTest::newRow("dates read again") << "d/m/y";
    }

    void memorizedRecordsStayOutOfTheStatement()
    {
        QFETCH(QString, order);
        TDateHelperState state = MonthFirst2024();
        // With "d/m/y", 03/25 does not fit, so all dates of the file are read a second time. With
        // "m/d/y" the first reading stands.
        state.PreferredDateFormat = order;
        TScopedOFXWriterSettings writer;
        QTemporaryDir dir;
        // The template is dated 2020 and would pull the start of the statement back by four years
        // if it counted.
        const QString path = WriteFile(dir, QStringLiteral("m.qif"),
                                       "!Type:Memorized\nD01/02/2020\nPRent\nT-500\n^\n!Type:Bank\nD03/25/2024\n"
                                       "T-10\nPA\n^\nD03/26/2024\nT-5\nPB\n^\n");
        TConversionWorkflow w;
        w.SetDateSettings(state);
        // Two of the three records count.
        QCOMPARE(w.LoadStatementFile(path).Dated, 2);
        QVERIFY(w.Convert(dir.filePath(QStringLiteral("out.qfx"))));
        QStringList lines;
        QVERIFY(TConversionWorkflow::ReadLines(dir.filePath(QStringLiteral("out.qfx")), lines));
        // The tag of 9 characters and a date of 8 make 17; for the end date 7 and 8 make 15.
        // value(0) gives an empty string if the line is missing, so the test then fails instead of
        // stopping short.
        QCOMPARE(lines.filter(QStringLiteral("<DTSTART>")).value(0).left(17), QStringLiteral("<DTSTART>20240325"));
        QCOMPARE(lines.filter(QStringLiteral("<DTEND>")).value(0).left(15), QStringLiteral("<DTEND>20240326"));
        // The template's -500.00 must not appear among the amounts.
        QCOMPARE(Outline(lines), QStringLiteral("bank #10000001 -10.00 -5.00"));
    }

    void sortByColumn_data()
    {
        QTest::addColumn<QString>("language");
        // Letter case does not count in text columns, whatever the language.
        QTest::newRow("english") << "en";
        QTest::newRow("german") << "de";
        QTest::newRow("c locale") << "C";
    }

    void sortByColumn()
    {
        QFETCH(QString, language);
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        facts.LanguageCode = language;
        TScopedLocaleFacts scoped(facts);
        TConversionWorkflow w;
        TParsedAccount *a = NewAccount(QStringLiteral("1"), 1);
        // Added in neither the order of dates nor of amounts, so that each click below has
        // something to move.
        Add(w, a, 3, 5.0, QStringLiteral("beta"));
        Add(w, a, 1, -0.0, QStringLiteral("Alpha"));
        Add(w, a, 2, 0.0, QStringLiteral("alpha"));
        Add(w, a, 4, -9.0, QStringLiteral("Gamma"));
        w.UpdateTransactionsView();
        using V = TParsedTransactionView;
        // Columns are asked for by kind, so the test does not depend on their positions.
        const int amount = V::ColumnOfKind(V::ckAmount);
        const int name = V::ColumnOfKind(V::ckName);

        // The first click on a column sorts ascending, and further clicks on it turn the direction
        // around; there is no unsorted state between.
        w.ClickColumn(amount);
        QCOMPARE(w.SortDirection(), TSortDirection::Ascending);
        // -0.00 and 0.00 are equal and keep their order.
        QCOMPARE(Payees(w), (QStringList{"Gamma", "Alpha", "alpha", "beta"}));
        w.ClickColumn(amount);
        QCOMPARE(w.SortDirection(), TSortDirection::Descending);
        // Descending is not the ascending list read backwards: "Alpha" and "alpha" have equal
        // amounts and stay in the order they had.
        QCOMPARE(Payees(w), (QStringList{"beta", "Alpha", "alpha", "Gamma"}));
        w.ClickColumn(amount);
        QCOMPARE(w.SortDirection(), TSortDirection::Ascending);
        QCOMPARE(Payees(w).first(), QStringLiteral("Gamma"));

        // Another column starts ascending again, whatever the last direction was.
        w.ClickColumn(name);
        QCOMPARE(w.SortColumn(), name);
        QCOMPARE(Payees(w), (QStringList{"Alpha", "alpha", "beta", "Gamma"}));
        w.ClickColumn(V::ColumnOfKind(V::ckDate));
        QCOMPARE(Payees(w), (QStringList{"Alpha", "alpha", "beta", "Gamma"}));
        // Check marks travel with their rows.
        w.SetRowChecked(3, false);
        // The second click on the date column sorts descending, which takes "Gamma" from row 3 to
        // row 0 together with its missing mark.
        w.ClickColumn(V::ColumnOfKind(V::ckDate));
        QVERIFY(!w.IsRowChecked(0));
        QCOMPARE(w.RowTransaction(0)->Payee(), QStringLiteral("Gamma"));
    }

    void changeSignsAndYear()
    {
        TConversionWorkflow w;
        TParsedAccount *a = NewAccount(QStringLiteral("1"), 1);
        // The parent has -30, and its two parts below take -10 and -20 of it.
        TParsedTransaction *parent = Add(w, a, 5, -30.0);
        parent->SetSplitParent(true);
        for (double v : {-10.0, -20.0}) {
            // The part joins the account and the parent's list but not the workflow, so it gets no
            // row and the parent stays row 0.
            auto *part = new TParsedTransaction(a);
            part->SetSplitPart(true);
            part->SetSplitAmount(v);
            parent->Split().append(part);
        }
        TParsedTransaction *plain = Add(w, a, 6, 4.0);
        w.UpdateTransactionsView();
        w.SetRowChecked(1, false);

        // Turns the sign of every transaction and takes the split parts along, so that the parts
        // still add up to their parent.
        w.ChangeAmountSign();
        QCOMPARE(parent->Amount(), 30.0);
        QCOMPARE(parent->GetSplitAmounts(1), 20.0);
        QCOMPARE(plain->Amount(), -4.0); // unchecked rows too
        w.ChangeAmountSign();
        // The amount is back at -30, which AmountOut gives as a positive 30.
        QCOMPARE(parent->AmountOut(), 30.0);
        QCOMPARE(parent->GetSplitAmounts(0), -10.0);

        w.NegateAmount(0);
        QCOMPARE(parent->Amount(), 30.0);
        QCOMPARE(parent->GetSplitAmounts(0), -10.0); // one row's sign leaves its parts alone

        // The year box gives its year to the dates written without one, and
        // to nothing else; the rows keep their check marks.
        parent->SetRawDate(QStringLiteral("3/5"));
        plain->SetRawDate(QStringLiteral("2024-Mar-06"));
        // Added after the rows were built, so it has no row, as the count of checks below shows.
        // SetYear still changes it, because it works on the transactions.
        TParsedTransaction *leap = Add(w, a, 1, 1.0);
        leap->SetDate(DateUtil::AtOnePm(QDate(2024, 2, 29)));
        leap->SetRawDate(QStringLiteral("29 Feb"));
        w.SetYear(2021);
        QCOMPARE(DateUtil::ToQDate(parent->Date()), QDate(2021, 3, 5));
        QCOMPARE(DateUtil::ToQTime(parent->Date()), QTime(13, 0)); // the time of day stays
        QCOMPARE(DateUtil::ToQDate(plain->Date()), QDate(2024, 3, 6));
        // 2021 has no 29 February, so the date moves to the last day of the month rather than into
        // March.
        QCOMPARE(DateUtil::ToQDate(leap->Date()), QDate(2021, 2, 28));
        // The range now mixes the years: its start follows the changed leap day and its end the
        // date that kept its own year.
        QCOMPARE(DateUtil::ToQDate(a->MinDate()), QDate(2021, 2, 28));
        QCOMPARE(DateUtil::ToQDate(a->MaxDate()), QDate(2024, 3, 6));
        QVERIFY(w.IsRowChecked(0));
        QVERIFY(!w.IsRowChecked(1));
        QCOMPARE(w.CheckedCount(), 1);
        // Both years are set, so files read later use the new one for dates that have none.
        QCOMPARE(w.DateSettings().DefaultYear, 2021);
        QCOMPARE(w.DateSettings().CurrentYear, 2021);
    }

    void payeeMapping()
    {
        TConversionWorkflow w;
        TParsedAccount *a = NewAccount(QStringLiteral("1"), 1);
        TParsedTransaction *t = Add(w, a, 1, -1.0, QStringLiteral("PAYPAL *UBER TRIP"));
        // The stars match any text on either side, and letter case does not count: "UBER" is found
        // by "uber".
        w.Settings().PayeeMapping = QStringList{QStringLiteral("*uber*=Uber")};
        w.UpdateTransactionsView();
        QCOMPARE(t->MappedPayee(), QStringLiteral("Uber"));
        w.Settings().PayeeMapping.clear();
        // Changed mapping settings take effect when the rows are built again. With no entry left,
        // the mapped payee is the payee itself.
        w.RepopulateItems();
        QCOMPARE(t->MappedPayee(), QStringLiteral("PAYPAL *UBER TRIP"));
    }

    void passes_data()
    {
        QTest::addColumn<QString>("accountType");
        QTest::addColumn<bool>("onlyInvestment");
        QTest::addColumn<QString>("outline");

        // Rows sorted by date alternate between checking (111), card (222)
        // and an account of unknown kind (333); the kind of the last comes
        // from the account-type box.
        QTest::newRow("unknown kind as checking")
            << "CHECKING" << false << "bank #000111 -1.00 #000333 -6.00 #000111 -3.00 -4.00 card #000222 -2.00 -5.00";
        // Account 333 now goes with the cards. By date the rows are -2 (222), -6 (333) and -5
        // (222), and each change of account starts a statement, so 222 appears twice.
        QTest::newRow("unknown kind as credit card")
            << "CREDIT CARD" << false << "bank #000111 -1.00 -3.00 -4.00 card #000222 -2.00 #000333 -6.00 #000222 -5.00";
        // The text is neither checking nor credit card, and the account is then written with the
        // bank statements.
        QTest::newRow("a box text that names no kind")
            << "MONEYMRKT" << false << "bank #000111 -1.00 #000333 -6.00 #000111 -3.00 -4.00 card #000222 -2.00 -5.00";
        // Message sets without rows are left out altogether, and the list of securities follows
        // the investment statement.
        QTest::newRow("only investment rows checked") << "CHECKING" << true << "invest #000444 7.00 seclist";
    }

    void passes()
    {
        QFETCH(QString, accountType);
        QFETCH(bool, onlyInvestment);
        QFETCH(QString, outline);
        TScopedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)), 0);
        TScopedOFXWriterSettings writer;
        TConversionWorkflow w;
        TParsedAccount *checking = NewAccount(QStringLiteral("111"), 1);
        TParsedAccount *card = NewAccount(QStringLiteral("222"), 2);
        TParsedAccount *unknown = NewAccount(QStringLiteral("333"), 0);
        TParsedAccount *invest = NewAccount(QStringLiteral("444"), 4);
        // Added account by account; the click on the date column below mixes them. Days 2 of card
        // and unknown are equal and keep this order.
        Add(w, checking, 1, -1.0);
        Add(w, checking, 3, -3.0);
        Add(w, checking, 4, -4.0);
        Add(w, card, 2, -2.0);
        Add(w, card, 5, -5.0);
        Add(w, unknown, 2, -6.0);
        Add(w, invest, 9, 7.0);
        w.UpdateTransactionsView();
        w.ClickColumn(TParsedTransactionView::ColumnOfKind(TParsedTransactionView::ckDate));
        // In the investment case this clears the marks, and the next line sets the last row alone.
        // In the others it is the reverse: everything but that row is checked.
        w.SetAllChecked(!onlyInvestment);
        w.SetRowChecked(w.RowCount() - 1, onlyInvestment); // the investment row sorts last
        // Read when the document is built, so it can be set after the rows exist.
        w.Settings().Output.AccountType = accountType;
        const QStringList doc = w.BuildDocument();
        QCOMPARE(Outline(doc), outline);
        // A message set is opened once, although the accounts inside it alternate and start
        // several statements.
        QCOMPARE(doc.count(QStringLiteral("<BANKMSGSRSV1>")), outline.contains(QLatin1String("bank")) ? 1 : 0);
        QCOMPARE(doc.last(), QStringLiteral("</OFX>"));
    }

    // The preview is the head of the document Convert writes, with the
    // count of the lines after it, also when the document is formatted in
    // several pieces.
    void previewIsTheHeadOfTheDocument_data()
    {
        QTest::addColumn<int>("transactions");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("short document, all shown") << 2 << 300 << "Western";
        QTest::newRow("head of a short document") << 2 << 5 << "Unicode";
        // The preview ends long before the document does, so the lines after it must be counted
        // without being returned.
        QTest::newRow("document of many pieces") << 20000 << 300 << "Unicode";
        // The head asked for is longer than a single piece, so it has to be put together from
        // several.
        QTest::newRow("head longer than a piece") << 20000 << 60000 << "Western";
    }

    void previewIsTheHeadOfTheDocument()
    {
        QFETCH(int, transactions);
        QFETCH(int, maxLines);
        QFETCH(QString, encoding);
        // The document is built twice below, and a fixed clock keeps the times in it the same.
        TScopedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)), 0);
        TScopedOFXWriterSettings writer;
        const QChar separator = LocaleFacts().DecimalSeparator;
        TConversionWorkflow w;
        TParsedAccount *checking = NewAccount(QStringLiteral("111"), 1);
        // Days run from 1 to 28, all valid in March, and each amount and payee differs, so a lost
        // or doubled line would show.
        for (int i = 0; i < transactions; ++i)
            Add(w, checking, 1 + i % 28, -1.0 - i, QStringLiteral("Café %1").arg(i));
        w.UpdateTransactionsView();
        w.Settings().Output.Encoding = *OutputEncodingNamed(encoding);
        // References must not change between the two builds, or the lines could not be compared.
        w.Settings().Output.DeterministicReference = true;
        const QStringList doc = w.BuildDocument();

        // Starts at a value that is no count, so the test notices if the preview does not set it.
        qsizetype more = -1;
        const QStringList preview = w.PreviewDocument(maxLines, more);
        // mid() stops at the end of the document. For the short one with 300 lines allowed, the
        // preview is the whole document and no lines follow.
        QCOMPARE(preview, doc.mid(0, maxLines));
        QCOMPARE(more, doc.size() - preview.size());
        // Writing uses a dot as the decimal separator for a while; stopping after the head must
        // bring the old one back too.
        QCOMPARE(LocaleFacts().DecimalSeparator, separator);

        w.SetAllChecked(false);
        // Without a checked row the preview is empty: not even the header is shown.
        QCOMPARE(w.PreviewDocument(maxLines, more), QStringList());
        QCOMPARE(more, 0);
    }

    void saveStoresBytesOfTheEncoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("name");

        // This encoding puts its mark before the header, and both letters keep their own bytes.
        QTest::newRow("unicode") << "Unicode" << QByteArray("\xEF\xBB\xBF") << QByteArray("<NAME>Caf\xC3\xA9 \xD7\xA9");
        // The accent is dropped, giving "Cafe", and the Hebrew letter has no ASCII spelling and
        // becomes a question mark.
        QTest::newRow("western is ascii") << "Western" << QByteArray("OFXHEADER") << QByteArray("<NAME>Cafe ?");
        // The other way round: the code page holds the Hebrew letter as F9 but has no "é".
        QTest::newRow("hebrew") << "Hebrew" << QByteArray("OFXHEADER") << QByteArray("<NAME>Caf? \xF9");
    }

    void saveStoresBytesOfTheEncoding()
    {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, name);
        TScopedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)), 0);
        TScopedOFXWriterSettings writer;
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.qfx"));
        TConversionWorkflow w;
        Add(w, NewAccount(QStringLiteral("1"), 1), 1, -1.0, QStringLiteral("Café ש"));
        w.UpdateTransactionsView();
        w.Settings().Output.Encoding = *OutputEncodingNamed(encoding);
        QVERIFY(w.Convert(out));
        const QByteArray bytes = ReadBytes(out);
        QVERIFY(bytes.startsWith(start));
        // With the line end included, extra characters after the payee would fail as well.
        QVERIFY2(bytes.contains(name + "\r\n"), bytes.constData());
        QVERIFY(bytes.endsWith("</OFX>\r\n"));
        // Equal counts mean that no line feed stands without its carriage return.
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    }

    void conversionUsesDotAndRestoresComma()
    {
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        // A locale that uses comma and dot the other way round. Unless the separator is changed
        // for writing, the amount would come out with a comma.
        facts.DecimalSeparator = QLatin1Char(',');
        facts.ThousandSeparator = QLatin1Char('.');
        TScopedLocaleFacts scoped(facts);
        TScopedOFXWriterSettings writer;
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out.qfx"));
        TConversionWorkflow w;
        Add(w, NewAccount(QStringLiteral("1"), 1), 1, -1234.5);
        w.UpdateTransactionsView();
        w.Settings().Output.Balance = 99.5;
        QVERIFY(w.Convert(out));
        const QByteArray bytes = ReadBytes(out);
        // Two decimals, a dot and no separator for the thousands, for the amount as for the
        // balance.
        QVERIFY(bytes.contains("<TRNAMT>-1234.50\r\n"));
        QVERIFY(bytes.contains("<BALAMT>99.50\r\n"));
        // The change lasts for the conversion only; afterwards numbers on the screen follow the
        // locale again.
        QCOMPARE(LocaleFacts().DecimalSeparator, QLatin1Char(','));
    }

    void unwritableOutputIsReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "no/such/folder/out.qfx";
        // An empty name joined to the folder gives the folder itself, which cannot be written as a
        // file.
        QTest::newRow("a folder") << "";
    }

    void unwritableOutputIsReported()
    {
        QFETCH(QString, target);
        // Stands in for the message box: it counts the calls and answers OK, so an unexpected
        // message shows in the count instead of waiting for a user.
        TScopedMessageBoxHandler box([this](const QString &text, int, TMsgIcon, const QString &) {
            FLastMessage = text;
            ++FMessages;
            return int(mbOK);
        });
        QTemporaryDir dir;
        TConversionWorkflow w;
        Add(w, NewAccount(QStringLiteral("1"), 1), 1, -1.0);
        w.UpdateTransactionsView();
        const QChar separator = LocaleFacts().DecimalSeparator;
        const TSaveResult saved = w.Convert(dir.filePath(target));
        // Convert returns failures with the system's reason, and the caller can show it.
        QVERIFY(!saved.Written);
        QVERIFY(!saved.SystemError.isEmpty());
        // The caller tells the user; the workflow shows nothing itself.
        QCOMPARE(FMessages, 0);
        // The separator must come back on the failing path too.
        QCOMPARE(LocaleFacts().DecimalSeparator, separator);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("profile");
        // The text the window's file box would show, as a name in the test folder; empty stands
        // for an empty box.
        QTest::addColumn<QString>("fileBox");
        QTest::addColumn<QString>("outline");

        QTest::newRow("one input, output in capitals")
            << QStringList{"a.qif", "out.QFX"} << true << true << "" << "a.qif" << "bank #10000001 -12.50";
        // Both inputs are bank statements, so they share one message set and keep the order of the
        // arguments.
        QTest::newRow("two inputs in order") << QStringList{"a.qif", "b.ofx", "out.qfx"} << true << true << ""
                                             << "b.ofx" << "bank #10000001 -12.50 #000999 -7.25";
        // The profile is named without a path and is not counted as an input.
        QTest::newRow("profile first") << QStringList{"P", "a.qif", "out.qfx"} << true << true << "P" << "a.qif"
                                       << "bank #10000001 -12.50";
        // An input without transactions does not stop the others, and it is still the one shown in
        // the file box.
        QTest::newRow("an empty input among others") << QStringList{"a.qif", "empty.qif", "out.qfx"} << true << true
                                                     << "" << "empty.qif" << "bank #10000001 -12.50";
        // The lone .qfx after a profile is not an output, so nothing is converted, and the file
        // box stays empty.
        QTest::newRow("profile and output only") << QStringList{"P", "out.qfx"} << false << false << "P" << "" << "";
        QTest::newRow("output alone") << QStringList{"old.qfx"} << false << false << "" << "old.qfx" << "";
        // A failed input, or no transaction at all, writes nothing: not
        // even over an output that is there.
        QTest::newRow("input of another extension") << QStringList{"a.doc", "old.qfx"} << true << false << ""
                                                    << "a.doc" << "";
        // The conversion was tried, so it counts as converted, but it saved nothing.
        QTest::newRow("missing input") << QStringList{"gone.qif", "old.qfx"} << true << false << "" << "" << "";
        // One failed input is enough to hold back the output, even with good ones on both sides of
        // it.
        QTest::newRow("one missing among good ones") << QStringList{"a.qif", "gone.qif", "b.ofx", "old.qfx"} << true
                                                     << false << "" << "b.ofx" << "";
        QTest::newRow("no transactions in any input") << QStringList{"empty.qif", "old.qfx"} << true << false << ""
                                                      << "empty.qif" << "";
        // Arguments left over from a setup that failed are not a request to convert, and the name
        // "setup" must not reach the file box.
        QTest::newRow("setup arguments after a failed setup")
            << QStringList{"setup", "a.qif"} << false << false << "" << "" << "";
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, converted);
        QFETCH(bool, saved);
        QFETCH(QString, profile);
        QFETCH(QString, fileBox);
        QFETCH(QString, outline);
        TScopedOFXWriterSettings writer;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("profiles")));
        const QString profiles = dir.filePath(QStringLiteral("profiles")) + QLatin1Char('/');
        // Being there makes it a profile. Its content "x" plays no part, since the inputs it is
        // used with are QIF files.
        WriteFile(dir, QStringLiteral("profiles/P.csvmap"), "x");
        WriteFile(dir, QStringLiteral("a.qif"), kOneBankQif);
        WriteFile(dir, QStringLiteral("b.ofx"), kOneOfx);
        // Holds a good QIF record, so that its refusal is due to the extension.
        WriteFile(dir, QStringLiteral("a.doc"), kOneBankQif);
        WriteFile(dir, QStringLiteral("empty.qif"), "!Type:Bank\n");
        WriteFile(dir, QStringLiteral("old.qfx"), "old");
        WriteFile(dir, QStringLiteral("setup"), "");
        // Set on every row, so that the value from the setup row does not reach another.
        SetSetupCopyFailed(args.first() == u"setup");
        QStringList paths;
        // A profile goes by its bare name, while files get the path of the test folder.
        for (const QString &arg : args)
            paths << (arg == u"P" ? arg : dir.filePath(arg));

        TConversionWorkflow w;
        const TCommandLine request = ParseProgramArguments(paths, profiles);
        const TConversionWorkflow::TConversionOutcome result = w.ConvertRequest(request);
        QCOMPARE(result.Converted, converted);
        QCOMPARE(result.Saved, saved);
        QCOMPARE(result.Save.Written, saved);
        // The request is checked as well as the outcome, because the window takes its profile and
        // file box from it.
        QCOMPARE(request.Profile, profile);
        QCOMPARE(TConversionWorkflow::FileBoxText(request), fileBox.isEmpty() ? QString() : dir.filePath(fileBox));
        // Every input named has its result, in order.
        QCOMPARE(qsizetype(result.Inputs.size()), converted ? args.size() - 1 - (profile.isEmpty() ? 0 : 1) : 0);
        if (saved) {
            QCOMPARE(result.Save.Transactions, result.TransactionsRead());
            // Each of these inputs holds one account.
            QCOMPARE(result.Save.Accounts, int(std::count_if(result.Inputs.begin(), result.Inputs.end(),
                                                             [](const TLoadResult &r) { return r.Transactions > 0; })));
            QStringList lines;
            QVERIFY(TConversionWorkflow::ReadLines(result.OutputFile, lines));
            QCOMPARE(Outline(lines), outline);
            QCOMPARE(lines.last(), QStringLiteral("</OFX>"));
        }
        // Holds for all rows: in none of them does a conversion succeed with this file as its
        // output.
        QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("old.qfx"))), QByteArray("old"));
    }

    void settingsReadAndWrite()
    {
        QTemporaryDir dir;
        TStorage store(dir.filePath(QStringLiteral("Fenwray.ini")));
        TMainSettings fresh;
        // The file holds nothing yet, so the country chooses the currency and the other values are
        // defaults.
        fresh.Read(store, QStringLiteral("ca"));
        QCOMPARE(fresh.Output.Currency, QStringLiteral("CAD"));
        QCOMPARE(fresh.Output.IntuBid, QStringLiteral("2"));
        QCOMPARE(fresh.Output.Target, TOutputSettings::Targets().first());
        QCOMPARE(fresh.Output.Encoding, TOutputEncoding::Western);
        QVERIFY(fresh.Output.PayeeMemoDuplicate);
        QVERIFY(!fresh.Output.OpenAfterSave);
        QVERIFY(!fresh.Output.StandardInvestments);
        // Not stored: the order of the system's short date format.
        QCOMPARE(fresh.InputDateFormat, QStringLiteral("M/D/Y"));
        {
            TLocaleFacts german = TLocaleFacts::EnglishUS();
            german.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
            TScopedLocaleFacts facts(german);
            TMainSettings dayFirst;
            // Still nothing is stored, so "dd.MM.yyyy" decides. The separator differs, but the
            // order of the parts is what counts.
            dayFirst.Read(store, QStringLiteral("de"));
            QCOMPARE(dayFirst.InputDateFormat, QStringLiteral("D/M/Y"));
        }

        TMainSettings s;
        s.Output.Currency = QStringLiteral("EUR");
        s.Output.IntuBid = QStringLiteral("3101");
        s.Output.Encoding = TOutputEncoding::Unicode;
        s.Output.Target = TOutputSettings::Targets().at(2);
        // Spaces at the ends, a semicolon, an equals sign and quotes have a meaning in INI files
        // and must come back unchanged.
        s.Output.AccountNumber = QStringLiteral(" 12;34 = \"x\" ");
        s.Output.PayeeMemoDuplicate = false;
        s.Output.StandardInvestments = true;
        s.Output.IntuBidHistory = QStringList{QStringLiteral("3101"), QStringLiteral("2")};
        // The comma belongs to the entry, so a stored list must not be split at it.
        s.PayeeMapping = QStringList{QStringLiteral("AMAZON*=Amazon, Inc.")};
        s.InputDateFormat = QStringLiteral("D/M/Y");
        s.CurrentProfile = QStringLiteral("P");
        s.Write(store);

        // A second store on the same path reads from the disk, which shows that Write has reached
        // the file.
        TStorage again(dir.filePath(QStringLiteral("Fenwray.ini")));
        TMainSettings back;
        back.Read(again, QStringLiteral("ca")); // stored values win over the country rule
        QCOMPARE(back.Output.Currency, QStringLiteral("EUR"));
        QCOMPARE(back.Output.IntuBid, QStringLiteral("3101"));
        QCOMPARE(back.Output.Encoding, TOutputEncoding::Unicode);
        QCOMPARE(back.Output.Target, TOutputSettings::Targets().at(2));
        QCOMPARE(back.Output.AccountNumber, s.Output.AccountNumber);
        QVERIFY(!back.Output.PayeeMemoDuplicate);
        QVERIFY(back.Output.StandardInvestments);
        QCOMPARE(back.PayeeMapping, s.PayeeMapping);
        QCOMPARE(back.InputDateFormat, QStringLiteral("D/M/Y"));
        QCOMPARE(back.CurrentProfile, QStringLiteral("P"));

        // Values no selector offers fall back to the first item.
        again.WriteString(QStringLiteral("encoding"), QStringLiteral("Klingon"));
        again.WriteString(QStringLiteral("qfxversion"), QStringLiteral("Quicken 1999"));
        again.WriteString(QStringLiteral("inputdateformat"), QStringLiteral("x"));
        back.Read(again, QString());
        QCOMPARE(back.Output.Encoding, TOutputEncoding::Western);
        QCOMPARE(back.Output.Target, TOutputSettings::Targets().first());
        // The date order is the exception: it falls back to the system's order, which is month
        // first in this environment.
        QCOMPARE(back.InputDateFormat, QStringLiteral("M/D/Y"));
    }

    // Over a file where every key holds an old value, settings with empty
    // paths, profile and lists write each key as its row says.
    void settingsKeysWrittenAsTheirRowsSay()
    {
        QTemporaryDir dir;
        TStorage store(dir.filePath(QStringLiteral("Fenwray.ini")));
        const QString old = QStringLiteral("old");
        QSet<QString> names;
        // Names are compared in small letters, so two keys that differ in case alone count as
        // doubled. Each key then gets an old value, to tell below what Write did to it.
        for (const TMainSettings::TKey &key : TMainSettings::Keys()) {
            QVERIFY2(!names.contains(key.Name.toLower()), qPrintable(key.Name));
            names.insert(key.Name.toLower());
            store.WriteString(key.Name, old);
        }
        // Fresh settings, in which paths, profile and lists are empty. This is the state in which
        // the kinds of key behave differently.
        TMainSettings().Write(store);
        using W = TMainSettings::TKey::TWritten;
        for (const TMainSettings::TKey &key : TMainSettings::Keys()) {
            // Left alone, removed or overwritten are the three outcomes, told apart by the old
            // value. There is no default case, so a compiler can warn when a new kind is not
            // handled.
            switch (key.When) {
            case W::WhenNotEmpty: QCOMPARE(store.ReadString(key.Name), old); break;
            case W::RemovedWhenEmpty:
            case W::Cleared: QVERIFY2(!store.ValueStored(key.Name), qPrintable(key.Name)); break;
            case W::Always:
            case W::WrittenOnly: QVERIFY2(store.ReadString(key.Name) != old, qPrintable(key.Name)); break;
            }
            // Read is empty for keys that are cleared or merely written; the other kinds must have
            // a reader, or their stored value would be lost.
            QCOMPARE(bool(key.Read), key.When != W::Cleared && key.When != W::WrittenOnly);
        }
    }

    void intuBidHistoryKeepsTenMostRecent()
    {
        TOutputSettings o;
        // Eleven entries for a list of ten: "1" is the oldest and drops out. The spaces around
        // each number are not stored.
        for (int i = 1; i <= 11; ++i) {
            o.IntuBid = QStringLiteral(" %1 ").arg(i);
            o.RememberIntuBid();
        }
        // "5" is in the list already, so it is neither doubled nor moved: the first entry is still
        // "11" and the length still 10.
        o.IntuBid = QStringLiteral("5");
        o.RememberIntuBid();
        QCOMPARE(o.IntuBidHistory.size(), 10);
        QCOMPARE(o.IntuBidHistory.first(), QStringLiteral("11"));
        QCOMPARE(o.IntuBidHistory.last(), QStringLiteral("2"));
    }

    void proposedSaveNames_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("hint or empty") << "" << "file1.qfx";
        // The folder is dropped and the extension replaced, so the proposal is a bare file name.
        QTest::newRow("statement") << "/home/u/statement.qif" << "statement.qfx";
        // The name has nothing before its dot, so there is no base to build on and the default is
        // proposed.
        QTest::newRow("only an extension") << "/home/u/.qif" << "file1.qfx";
    }

    void proposedSaveNames()
    {
        QFETCH(QString, input);
        QFETCH(QString, proposed);
        QCOMPARE(TConversionWorkflow::ProposedSaveName(input), proposed);
        // Another extension is replaced, a missing one added; the folder stays, unlike in the
        // proposed name.
        QCOMPARE(TConversionWorkflow::ForceQfxExtension(QStringLiteral("/t/report.txt")), QStringLiteral("/t/report.qfx"));
        QCOMPARE(TConversionWorkflow::ForceQfxExtension(QStringLiteral("/t/report")), QStringLiteral("/t/report.qfx"));
    }
};

// Runs without a GUI application, so loading, sorting and converting must not need a window.
QTEST_GUILESS_MAIN(TestConversionWorkflow)
#include "tst_ConversionWorkflow.moc"
