/*
 * Feeds small QIF texts to the reader and checks what comes out: transactions, memorized
 * templates, categories, securities, accounts, progress calls and notes. Most tests go through
 * Read(), whose callbacks collect the results in a TRead that then owns them; ReadWhole(),
 * ReadPieces() and NotesOf() use the reader's other entries. A function ending in _data fills the
 * table for the test of the same name, which fetches the columns by name, so the two must change
 * together. init() sets up the environment and pins the clock before each row, since accounts and
 * securities go to shared registries and dates depend on the clock.
 */
#include "formats/QIFParser.h"
#include "formats/ReadContext.h"
#include "TextPieces.h"
#include "model/Date.h"
#include "model/ParsedAccount.h"
#include "model/ParsedCategory.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using TItems = std::vector<std::unique_ptr<TParsedTransaction>>;

// Owns what one reading handed over. It can be moved but not copied, because the items are held by
// unique_ptr.
struct TRead
{
    // The reader's own return value. It counts memorized transactions too, even when there is no
    // receiver for them, so it can exceed Items.size().
    int Count = 0;
    TItems Items;
    TItems Memorized;
    std::vector<std::unique_ptr<TParsedCategory>> Categories;
    // Progress calls as (mode, n): mode 0 opens the reading, mode 1 comes while lines are read
    // with the number of transactions so far, mode 2 closes it.
    QList<QPair<int, int>> Calls;
};

// Reads text (lines separated by CR LF, LF or CR) as the main window does, collecting
// everything the reader hands over. The receiver owns what it gets, so the
// transactions leave their accounts again when the result goes.
TRead Read(const QString &text, std::function<bool(int, int)> answer = {}, bool listReceivers = true,
           const QString &fileName = QStringLiteral("C:\\Statements\\march.qif"),
           const QString &currency = QString(), const QString &dateFormat = QString())
{
    TRead r;
    // Without an answer function the callback says true, which means go on; false asks the reader
    // to stop. The call is recorded before the answer, so the one that stops the reading is in
    // Calls as well.
    const TLoadCallback progress = [&](int mode, int n) {
        r.Calls.append({mode, n});
        return answer ? answer(mode, n) : true;
    };
    const TImportItemCallback item = [&](TParsedTransaction *t) { r.Items.emplace_back(t); };
    TImportCategoryItemCallback category;
    TImportMemorizedItemCallback memorized;
    // When this is false both callbacks stay empty, which is how a caller tells the reader that it
    // takes no categories or memorized transactions.
    if (listReceivers) {
        category = [&](TParsedCategory *c) { r.Categories.emplace_back(c); };
        memorized = [&](TParsedTransaction *t) { r.Memorized.emplace_back(t); };
    }
    // CR LF has to come first in the pattern. Otherwise "\r\n" would count as two line ends with a
    // blank line between them, and a blank line can matter to where a record ends.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    r.Count = TQIFParser::ParseStrings(text.split(lineEnd), fileName, progress, item, category, memorized, {},
                                       dateFormat, currency);
    return r;
}

// The notes of one reading of text, which hands its transactions to items.
QList<TReaderDiagnostic> NotesOf(const QString &text, TItems &items)
{
    // The context is given the address of pieces, so pieces must live until Read() has returned.
    TLinePieces pieces(text);
    TStandaloneReading reading(QStringLiteral("march.qif"));
    TReadContext context = reading.Context(&pieces);
    // Just the transaction receiver is set here; a test that needs categories or templates has to
    // use Read().
    context.Add = [&](TParsedTransaction *t) { items.emplace_back(t); };
    TQIFParser::Read(context);
    return reading.Notes().List();
}

// The same through the reader that splits one text into lines itself.
TRead ReadWhole(const QString &text)
{
    TRead r;
    const TImportItemCallback item = [&](TParsedTransaction *t) { r.Items.emplace_back(t); };
    r.Count = TQIFParser::ParseText(text, QStringLiteral("march.qif"), {}, item);
    return r;
}

// The same with the text given a line at a time.
TRead ReadPieces(const QString &text)
{
    TRead r;
    const TImportItemCallback item = [&](TParsedTransaction *t) { r.Items.emplace_back(t); };
    TLinePieces pieces(text);
    r.Count = TQIFParser::ParsePieces(pieces, QStringLiteral("march.qif"), {}, item);
    return r;
}

// Payees in the order handed over. An empty payee still takes its place, so "A|" means two
// transactions, the second without a payee. An empty result can mean none, or one without a payee.
QString Payees(const TItems &items)
{
    QStringList p;
    for (const auto &t : items)
        p << t->Payee();
    return p.join(u'|');
}

// "category/memo/amount" of each split part, joined by "|".
QString Parts(const TParsedTransaction &t)
{
    // QString::number() writes six significant digits by default and drops trailing zeros: -10.10
    // becomes "-10.1" and 1440.72 just fits. Expected values in the tables must be written that
    // way.
    QStringList p;
    for (const TParsedTransaction *part : t.Split())
        p << part->RawCategory() + u'/' + part->Memo() + u'/' + QString::number(part->SplitAmount());
    return p.join(u'|');
}

// Date values carry no zone: they compare as UTC wall-clock times.
QDateTime At(int y, int m, int d, int h = 13) { return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC); }

} // namespace

class TestQIFParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitsLines_data();
    void splitsLines();
    void accountsFromHeaders_data();
    void accountsFromHeaders();
    void accountFileNameAndCurrency();
    void readsWithItsContext();
    void emptyAccountsAreDiscarded();
    void bankRecordFields();
    void amounts_data();
    void amounts();
    void dates_data();
    void dates();
    void splits_data();
    void splits();
    void splitRemainder_data();
    void splitRemainder();
    void unreadableFieldsMarkTheRow_data();
    void unreadableFieldsMarkTheRow();
    void binaryBytesAreNoRecords();
    void recordBoundaries_data();
    void recordBoundaries();
    void runningBalances_data();
    void runningBalances();
    void progressAndStop_data();
    void progressAndStop();
    void investmentRecords_data();
    void investmentRecords();
    void securityList();
    void securityLookedUpOnlyForUnclosedRecord();
    void categoryList();
    void memorizedTransactions();
    void memorizedWithoutReceiver();
    void memorizedStayOutOfDerivedValues_data();
    void memorizedStayOutOfDerivedValues();
    void listSectionsGiveNoTransactions_data();
    void listSectionsGiveNoTransactions();
    void badInputGivesTransactionsOrNothing_data();
    void badInputGivesTransactionsOrNothing();
    void receiverErrorEndsReading();

private:
    // Built in init() and dropped in cleanup(), so its life is one data row and not that of the
    // test object.
    std::optional<TTestEnvironment> FEnv;
};

void TestQIFParser::init()
{
    FEnv.emplace();
    FEnv->PinClock(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    // The readers outside a load read dates from the start-up state under
    // these facts: "m/d/y", years 2026.
}

void TestQIFParser::cleanup()
{
    // Runs after the test function has returned, so the transactions in its local variables are
    // gone before the environment is.
    FEnv.reset();
}

void TestQIFParser::splitsLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("subTag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fullValue");

    QTest::newRow("date") << "D01/15/2024" << "D" << "" << "01/15/2024" << "01/15/2024";
    // Blanks and control characters are cut from both ends of the line before the tag is taken,
    // but blanks that follow the tag letter belong to the value, as the next row shows.
    QTest::newRow("outer blanks and controls") << "\t PCorner Cafe \r" << "P" << "" << "Corner Cafe" << "Corner Cafe";
    QTest::newRow("blank after the letter is kept") << "P  QFC" << "P" << "" << "  QFC" << "  QFC";
    // K is the one letter here that takes its neighbour into the tag, so the kinds of memorized
    // transactions arrive as different tags and not as values.
    QTest::newRow("kind line has two letters") << "KC" << "KC" << "" << "" << "";
    QTest::newRow("lone K") << "K" << "K" << "" << "" << "";
    // A memo is split at its first colon into SubTag and Value, both trimmed. FullValue keeps the
    // text whole, which a memo that merely contains a colon needs. The payee row below shows that
    // the split depends on the tag.
    QTest::newRow("memo with colon") << "MRef : 12 " << "M" << "Ref" << "12" << "Ref : 12";
    QTest::newRow("payee colon is not split") << "PA: B" << "P" << "" << "A: B" << "A: B";
    QTest::newRow("type header") << "!Type:Bank " << "!" << "Type" << "Bank" << "Type:Bank";
    QTest::newRow("account header") << "!Account" << "!" << "" << "Account" << "Account";
    QTest::newRow("header without value") << "!Type:" << "!" << "Type" << "" << "Type:";
    QTest::newRow("quoted line") << "\"PQuoted\"" << "P" << "" << "Quoted" << "Quoted";
    // An opening quote is dropped even without its partner. A line that is nothing but one quote
    // keeps it as its tag, while a pair of quotes leaves nothing.
    QTest::newRow("opening quote only") << "\"T12.50" << "T" << "" << "12.50" << "12.50";
    QTest::newRow("single quote stays") << "\"" << "\"" << "" << "" << "";
    QTest::newRow("two quotes are nothing") << "\"\"" << "" << "" << "" << "";
    QTest::newRow("blank") << "   " << "" << "" << "" << "";
    // The tag is a whole character, not a byte of its UTF-8 form, so a letter outside ASCII stays
    // in one piece.
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("\u00C4x") << QString::fromUtf8("\u00C4") << "" << "x" << "x";
}

void TestQIFParser::splitsLines()
{
    QFETCH(QString, line);
    const TQIFParser::TagValue tv = TQIFParser::GetTagValue(line);
    // QTEST compares with the named column of the current row, so no QFETCH is needed for it.
    QTEST(tv.Tag, "tag");
    QTEST(tv.SubTag, "subTag");
    QTEST(tv.Value, "value");
    QTEST(tv.FullValue, "fullValue");
}

void TestQIFParser::accountsFromHeaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("names");  // account name of each transaction
    QTest::addColumn<QString>("rawType");
    QTest::addColumn<int>("type");

    // One complete record. An account is visible to this test just through a transaction that
    // belongs to it, so each text needs at least one.
    const QString rec = QStringLiteral("D01/15/2024\nT-1\n^\n");
    // Records before any header still get an account, with empty name and raw type and type 0. The
    // numbers in the last column are the integer values of the account type, so reordering that
    // enumeration breaks these rows.
    QTest::newRow("no header") << rec << "" << "" << 0;
    QTest::newRow("type header alone") << "!Type:Bank\n" + rec << "Bank" << "Bank" << 1;
    QTest::newRow("header words any case") << "!type:cCard\n" + rec << "cCard" << "cCard" << 2;
    QTest::newRow("cash") << "!Type:Cash\n" + rec << "Cash" << "Cash" << 3;
    QTest::newRow("investment") << "!Type:Invst\n" + rec << "Invst" << "Invst" << 4;
    QTest::newRow("other asset") << "!Type:Oth A\n" + rec << "Oth A" << "Oth A" << 5;
    QTest::newRow("other liability") << "!Type:Oth L\n" + rec << "Oth L" << "Oth L" << 6;
    // A type word the reader doesn't know is kept as raw type and name, while the type stays 0.
    QTest::newRow("unknown type word") << "!Type:Port\n" + rec << "Port" << "Port" << 0;
    QTest::newRow("account record then type")
        << "!Account\nNChecking\nTBank\n^\n!Type:Bank\n" + rec << "Checking" << "Bank" << 1;
    // The account already has a type from its own record, so neither "!Type:" line opens another
    // one: both transactions sit in Checking, which stays a Bank account despite the later CCard.
    QTest::newRow("second type header fills the same account")
        << "!Account\nNChecking\nTBank\n^\n!Type:Bank\n" + rec + "!Type:CCard\n" + rec << "Checking|Checking"
        << "Bank" << 1;
    // Here the header's word replaces the name as well as filling in the type: "Checking" ends as
    // "Bank".
    QTest::newRow("account without type takes the header's word")
        << "!Account\nNChecking\n^\n!Type:Bank\n" + rec << "Bank" << "Bank" << 1;
    QTest::newRow("only the first record of an account block counts")
        << "!Account\nNChecking\nTBank\n^\nNOther\nTCCard\n^\n!Type:Bank\n" + rec << "Checking" << "Bank" << 1;
    QTest::newRow("new account header starts a new account")
        << "!Account\nNA\nTBank\n^\n!Type:Bank\n" + rec + "!Account\nNB\nTCCard\n^\n!Type:CCard\n" + rec << "A|B"
        << "CCard" << 2;
}

void TestQIFParser::accountsFromHeaders()
{
    QFETCH(QString, text);
    QFETCH(QString, names);
    const TRead r = Read(text);
    QStringList got;
    for (const auto &t : r.Items)
        got << t->Account()->AccountName();
    QCOMPARE(got.join(u'|'), names);
    // Each row ends with a record, so there is a last transaction. Where a text opens two
    // accounts, it belongs to the later one, B with CCard.
    const TParsedAccount *last = r.Items.back()->Account();
    QTEST(last->AccountRawType(), "rawType");
    QTEST(int(last->AccountType()), "type");
}

void TestQIFParser::accountFileNameAndCurrency()
{
    // The path is cut at a backslash as well as at a slash, whatever the platform the test runs
    // on, since a Windows path has no slash to cut at.
    for (const QString &path : {QStringLiteral("C:\\Statements\\march.qif"), QStringLiteral("/home/u/march.qif")}) {
        // The text has no header, so the currency on the account can come from nowhere but the
        // argument.
        const TRead r = Read(QStringLiteral("PA\n^"), {}, true, path, QStringLiteral("EUR"));
        QCOMPARE(r.Items.front()->Account()->FileName(), QStringLiteral("march.qif"));
        QCOMPARE(r.Items.front()->Account()->Currency(), QStringLiteral("EUR"));
    }
}

// Everything the reader keeps or learns goes into its context: the
// accounts into the owner given (none into the registry), what the dates
// say into the file's recogniser.
void TestQIFParser::readsWithItsContext()
{
    TLinePieces pieces(QStringLiteral("!Type:Bank\nD03/04/2024\nT-1\n^\nD15/04/2024\nT-2\n^\n"));
    // Declared before items, so that it outlives them: a transaction leaves its account when it is
    // destroyed, and the account has to exist then.
    TAccountOwner owner;
    TStandaloneReading reading(QStringLiteral("ctx.qif"), TDateHelperState::StartUp(), &owner);
    TReadContext context = reading.Context(&pieces);
    TItems items;
    context.Add = [&](TParsedTransaction *t) { items.emplace_back(t); };
    QCOMPARE(TQIFParser::Read(context).Records, 2);
    QCOMPARE(owner.Accounts().size(), 1);
    QVERIFY(AccountRegistry().isEmpty());
    // The first reading takes the preferred order; the file's order is
    // the loader's to apply.
    QCOMPARE(DateUtil::ToQDate(items.at(0)->Date()), QDate(2024, 3, 4));
    QCOMPARE(reading.Dates().Decide().Order, QStringLiteral("d/m/y"));
    QCOMPARE(reading.Dates().Decide().Line, 5);
    items.clear();
}

void TestQIFParser::emptyAccountsAreDiscarded()
{
    // Counts are taken relative to this, so the test doesn't rely on an empty registry at the
    // start.
    const qsizetype before = AccountRegistry().size();
    {
        // An auto-switch list names accounts that hold nothing here; an
        // account block without records and a trailing empty one go too.
        const TRead r = Read(QStringLiteral("!Option:AutoSwitch\n!Account\nNA\nTBank\n^\nNB\nTCCard\n^\n"
                                            "!Clear:AutoSwitch\n!Account\nNEmpty\nTBank\n^\n"
                                            "!Account\nNFull\nTBank\n^\n!Type:Bank\nPA\n^\n"
                                            "!Account\nNTrailing\nTBank\n^\n!Type:Bank\nX1\n^"));
        QCOMPARE(r.Items.size(), size_t(1));
        // Of A, B, Empty, Full and Trailing, one account remains. Trailing does have a line, but
        // X1 makes no record, so it goes like those with no lines.
        QCOMPARE(AccountRegistry().size(), before + 1);
        QCOMPARE(AccountRegistry().back()->AccountName(), QStringLiteral("Full"));
    }
    QCOMPARE(Read(QString()).Count, 0);
    // The transactions of the block above are destroyed by now, yet their account stays: it
    // belongs to the registry, not to the TRead. Reading an empty text has added none.
    QCOMPARE(AccountRegistry().size(), before + 1);
}

void TestQIFParser::bankRecordFields()
{
    // One record with nearly every bank field, some given twice or left empty. The three A lines,
    // the second of them empty, give "12 High St, Springfield": empty lines are left out of the
    // join. The unknown Z line changes nothing.
    const TRead r = Read(QStringLiteral("!Type:Bank\nD01/15/2024\nT-1,234.56\nPCorner Cafe\nMfirst\n"
                                        "MRef: 12: paid\nN1042\nA12 High St\nA\nASpringfield\n"
                                        "LFood:Dining/Trip\nCX\nFR\nKC\nZunknown\nd02/02/2024\n^"));
    QCOMPARE(r.Count, 1);
    const TParsedTransaction &t = *r.Items.front();
    QCOMPARE(t.Row(), 1);
    QCOMPARE(t.Date(), DateUtil::AtOnePm(QDate(2024, 1, 15)));  // lower-case "d" line ignored
    // The sign picks the side: T-1,234.56 gives 1234.56 as money out, without its sign, and leaves
    // money in at zero.
    QCOMPARE(t.AmountOut(), 1234.56);
    QCOMPARE(t.AmountIn(), 0.0);
    QCOMPARE(t.Payee(), QStringLiteral("Corner Cafe"));
    QCOMPARE(t.Memo(), QStringLiteral("Ref: 12: paid"));  // second memo replaces, kept whole
    QCOMPARE(t.CheckNum(), QStringLiteral("1042"));
    QCOMPARE(t.Address(), QStringLiteral("12 High St, Springfield"));
    QCOMPARE(t.RawCategory(), QStringLiteral("Food:Dining/Trip"));
    // The part after "/" is cut off here but stays in the raw category; the colon between category
    // and subcategory is left alone.
    QCOMPARE(t.RawJustCategory(), QStringLiteral("Food:Dining"));
    QCOMPARE(t.Cleared(), QStringLiteral("X"));
    QCOMPARE(t.Reimbursed(), QStringLiteral("R"));
    QCOMPARE(t.TransType(), QStringLiteral("Check transaction"));
    QVERIFY(!t.SplitParent());
}

void TestQIFParser::amounts_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::addColumn<double>("transferred");

    QTest::newRow("negative total is money out") << "T-12.50" << 0.0 << 12.50 << 0.0;
    QTest::newRow("positive total is money in") << "T1,234.56" << 1234.56 << 0.0 << 0.0;
    QTest::newRow("zero") << "T0.00" << 0.0 << 0.0 << 0.0;
    QTest::newRow("not an amount") << "Tabc" << 0.0 << 0.0 << 0.0;
    QTest::newRow("U alone") << "U-3" << 0.0 << 3.0 << 0.0;
    // T outranks U in either order: after T-5 the U-3 is ignored, and in the next row T7 replaces
    // U-3.
    QTest::newRow("U after T is ignored") << "T-5\nU-3" << 0.0 << 5.0 << 0.0;
    QTest::newRow("T after U replaces it") << "U-3\nT7" << 7.0 << 0.0 << 0.0;
    QTest::newRow("dollar line sets the amount") << "$-2" << 0.0 << 2.0 << 0.0;
    // The meaning of "$" depends on what came before. With no total it sets the amount, as in the
    // row above; after a total it leaves the amount alone and is kept, with its sign, as the
    // transferred amount.
    QTest::newRow("dollar after total is a transfer") << "T-5\n$-2" << 0.0 << 5.0 << -2.0;
}

void TestQIFParser::amounts()
{
    QFETCH(QString, lines);
    // The payee line is there so that the record has content whatever the row's own lines are,
    // even "Tabc".
    const TRead r = Read(QStringLiteral("!Type:Bank\nPA\n") + lines + QStringLiteral("\n^"));
    QCOMPARE(r.Items.size(), size_t(1));
    const TParsedTransaction &t = *r.Items.front();
    QTEST(t.AmountIn(), "in");
    QTEST(t.AmountOut(), "out");
    QTEST(t.AmountTransferred(), "transferred");
    // Zero and minus zero compare equal, so the checks above can't tell them apart. Negating a
    // zero total would leave -0.0, which prints with a minus sign.
    QVERIFY(!std::signbit(t.AmountOut()));
}

void TestQIFParser::dates_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QDateTime>("date");  // invalid: no date
    QTest::addColumn<QString>("rawDate");

    QTest::newRow("month first") << "D01/15/2024" << At(2024, 1, 15) << "01/15/2024";
    // Blanks inside a date are skipped and the two-digit year 94 becomes 1994, while RawDate keeps
    // the text as written.
    QTest::newRow("blanks inside") << "D6/ 1/94" << At(1994, 6, 1) << "6/ 1/94";
    QTest::newRow("apostrophe year") << "D1/10'2020" << At(2020, 1, 10) << "1/10'2020";
    // The blank after the apostrophe stands for a missing digit: "' 0" is the year 2000.
    QTest::newRow("apostrophe and blank") << "D3/29' 0" << At(2000, 3, 29) << "3/29' 0";
    // The preferred order is month first, but 15 can't be a month, so this one date is read with
    // the day first.
    QTest::newRow("day first, unambiguous") << "D15.01.2024" << At(2024, 1, 15) << "15.01.2024";
    QTest::newRow("not a date gives no date") << "Dgarbage" << QDateTime() << "garbage";
    QTest::newRow("empty date gives no date") << "D" << QDateTime() << "";
    QTest::newRow("no date line") << "" << QDateTime() << "";
    QTest::newRow("later date replaces") << "D01/15/2024\nD01/16/2024" << At(2024, 1, 16) << "01/16/2024";
    // A line that can't be read replaces neither the date nor the raw text. A readable one
    // replaces both, also when the line before it was rubbish, as in the next row.
    QTest::newRow("later line that is no date keeps the date")
        << "D01/15/2024\nDSome rubbish" << At(2024, 1, 15) << "01/15/2024";
    QTest::newRow("date after a line that is no date") << "Dx\nD01/16/2024" << At(2024, 1, 16) << "01/16/2024";
}

void TestQIFParser::dates()
{
    QFETCH(QString, lines);
    QFETCH(QDateTime, date);
    const TRead r = Read(QStringLiteral("!Type:Bank\nPA\n") + lines + QStringLiteral("\n^"));
    const TParsedTransaction &t = *r.Items.front();
    QCOMPARE(DateUtil::ToQDateTime(t.Date()), date);
    QTEST(t.RawDate(), "rawDate");
    // With one readable date line the account's earliest date must be that date. Rows with several
    // lines, or with no date, say nothing about it here and are skipped.
    if (date.isValid() && !lines.contains(u'\n'))
        QCOMPARE(t.Account()->MinDate(), t.Date());
}

void TestQIFParser::splits_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("parts");

    // The test puts T-15 before these lines, so parts that don't come to -15 get an "/Unassigned/"
    // part for the rest. A line whose field the current part already has opens the next part: the
    // second S does so here.
    QTest::newRow("S E $ twice") << "SFood\nElunch\n$-10\nSFuel\nEgas\n$-5" << "Food/lunch/-10|Fuel/gas/-5";
    // E comes first but leaves the category open, so S joins the same part. The rest is -15 -
    // (-10) = -5.
    QTest::newRow("E S $ is one part") << "Elunch\nSFood\n$-10" << "Food/lunch/-10|/Unassigned/-5";
    // The second S opens a part although the first has no amount yet. Food stays with 0, because
    // another part does have an amount.
    QTest::newRow("two S lines are two parts") << "SFood\nSFuel\n$-5" << "Food//0|Fuel//-5|/Unassigned/-10";
    QTest::newRow("two E lines are two parts") << "Ea\nEb\n$-5" << "/a/0|/b/-5|/Unassigned/-10";
    QTest::newRow("S after E of a full part") << "SFood\nEa\nSFuel\n$-1" << "Food/a/0|Fuel//-1|/Unassigned/-14";
    // The parts come to 100 - 1 = 99, so the rest is -15 - 99 = -114.
    QTest::newRow("transfer part") << "S[Savings]\n$100\nSFees\n$-1" << "[Savings]//100|Fees//-1|/Unassigned/-114";
    // If no part has an amount other than zero, the record isn't split at all: no parts, no rest,
    // and SplitParent() is false. The two rows below reach the same end without amounts and with
    // an unreadable one.
    QTest::newRow("all zero amounts: plain") << "SFood\n$0\nSFuel\n$0.00" << "";
    QTest::newRow("no amounts: plain") << "SFood\nSFuel" << "";
    QTest::newRow("unreadable amounts: plain") << "SFood\n$x" << "";
}

void TestQIFParser::splits()
{
    QFETCH(QString, lines);
    QFETCH(QString, parts);
    for (const QString &end : {QStringLiteral("\n^"), QString()}) {  // also when the file lacks the last "^"
        const TRead r = Read(QStringLiteral("!Type:Bank\nD01/15/2024\nPMart\nT-15\n") + lines + end);
        QCOMPARE(r.Count, 1);
        const TParsedTransaction &t = *r.Items.front();
        QCOMPARE(Parts(t), parts);
        QCOMPARE(t.SplitParent(), !parts.isEmpty());
        // Amount and balance follow the T line whatever the parts are, also where a transfer part
        // of +100 is among them.
        QCOMPARE(t.AmountOut(), 15.0);
        QCOMPARE(t.Balance(), -15.0);
        for (const TParsedTransaction *part : t.Split()) {
            QVERIFY(part->SplitPart());
            QCOMPARE(part->Account(), t.Account());
            // A part has no D or P line of its own: it takes date, payee and account from the
            // record it belongs to.
            QCOMPARE(part->Date(), t.Date());
            QCOMPARE(part->Payee(), QStringLiteral("Mart"));
        }
    }
}

// Parts that do not add up to the total get a part for the difference: a
// -925.00 payment whose parts come to +515.72 stays a -925.00 payment.
void TestQIFParser::splitRemainder_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("parts");
    QTest::addColumn<int>("notes");

    // The parts come to 1440.72 - 925.00 = 515.72, so the rest is -925.00 - 515.72 = -1440.72.
    QTest::newRow("parts short of the total")
        << "T-925.00\nS[Savings]\n$1,440.72\nSRent\n$-925.00" << "[Savings]//1440.72|Rent//-925|/Unassigned/-1440.72" << 1;
    QTest::newRow("parts that add up") << "T-30\nSFood\n$-10.10\nSFuel\n$-19.90" << "Food//-10.1|Fuel//-19.9" << 0;
    // In binary floating point -0.1 + -0.2 is not exactly -0.3, so the difference has to be judged
    // in cents and not by comparing doubles.
    QTest::newRow("a cent of rounding is no difference")
        << "T-0.3\nSFood\n$-0.1\nSFuel\n$-0.2" << "Food//-0.1|Fuel//-0.2" << 0;
    // Without a T line there is no sum to miss, so neither a further part nor a note is made.
    QTest::newRow("no total: nothing to add up to") << "SFood\n$-10\nSFuel\n$-5" << "Food//-10|Fuel//-5" << 0;
}

void TestQIFParser::splitRemainder()
{
    QFETCH(QString, record);
    QFETCH(QString, parts);
    QFETCH(int, notes);
    TItems items;
    const QList<TReaderDiagnostic> notesMade =
        NotesOf(QStringLiteral("!Type:Bank\nD01/15/2024\nPMart\n") + record + QStringLiteral("\n^"), items);
    QCOMPARE(items.size(), size_t(1));
    const TParsedTransaction &t = *items.front();
    QCOMPARE(Parts(t), parts);
    int said = 0;
    for (const TReaderDiagnostic &d : notesMade)
        said += d.Kind == TReaderDiagnostic::TKind::SplitRemainder && d.Line == 2;
    QCOMPARE(said, notes);
    // Just the rows with a T line have a total to compare with. Both sides are rounded to whole
    // cents first: -0.1 + -0.2 gives -30 like -0.3.
    if (record.startsWith(u'T')) {
        double sum = 0;
        for (const TParsedTransaction *part : t.Split())
            sum += part->SplitAmount();
        QCOMPARE(qRound64(sum * 100), qRound64(t.Amount() * 100));
    }
}

// A row whose date or amount cannot be read is kept without a made-up date
// or amount, marked with why and the line its record starts on.
void TestQIFParser::unreadableFieldsMarkTheRow_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("problem");
    // True where the date is the sole trouble. The last row has an unreadable amount as well, so
    // it is false there although its date is bad too.
    QTest::addColumn<bool>("dateOnly");

    QTest::newRow("whole") << "D01/15/2024\nT-5" << "" << false;
    QTest::newRow("month 13") << "D13/45/2024\nT-5" << "unreadable date \"13/45/2024\"" << true;
    QTest::newRow("not a date") << "Dgarbage\nT-5" << "unreadable date \"garbage\"" << true;
    QTest::newRow("no date line") << "PShop\nT-5" << "no date" << true;
    QTest::newRow("amount NaN") << "D01/15/2024\nTNaN" << "unreadable amount \"NaN\"" << false;
    QTest::newRow("amount a dot") << "D01/15/2024\nT." << "unreadable amount \".\"" << false;
    // A form that general number parsing would accept is refused here: an exponent, like NaN
    // above, is no amount in a QIF line.
    QTest::newRow("amount with exponent") << "D01/15/2024\nT1e308" << "unreadable amount \"1e308\"" << false;
    QTest::newRow("amount of twenty digits")
        << "D01/15/2024\nT12345678901234567890" << "unreadable amount \"12345678901234567890\"" << false;
    QTest::newRow("no amount line") << "D01/15/2024\nPShop" << "no amount" << false;
    QTest::newRow("second total that is no amount") << "D01/15/2024\nUx" << "unreadable amount \"x\"" << false;
    // The total itself is readable; the row is marked because of the split line alone.
    QTest::newRow("split amount that is no amount")
        << "D01/15/2024\nT-5\nSFood\n$x" << "unreadable amount \"x\"" << false;
    // Both reasons are kept, the date first, joined by "; ".
    QTest::newRow("date and amount") << "Dx\nTy" << "unreadable date \"x\"; unreadable amount \"y\"" << false;
}

void TestQIFParser::unreadableFieldsMarkTheRow()
{
    QFETCH(QString, record);
    QFETCH(QString, problem);
    QFETCH(bool, dateOnly);
    const TRead r = Read(QStringLiteral("!Type:Bank\nD01/14/2024\nT-1\n^\n") + record + QStringLiteral("\n^"));
    QCOMPARE(r.Count, 2);
    const TParsedTransaction &t = *r.Items.back();
    QCOMPARE(t.Problem(), problem);
    QCOMPARE(t.ProblemLine(), problem.isEmpty() ? 0 : 5);
    QCOMPARE(t.DateProblem(), dateOnly);
    // Where the date alone is at fault, it has to be 0 and not some invented day. For the other
    // rows this check passes by itself.
    QVERIFY(t.Date() == 0 || problem.isEmpty() || !dateOnly);
    QVERIFY(r.Items.front()->Problem().isEmpty());
    // An investment record may have no amount: shares moved in.
    const TRead shares = Read(QStringLiteral("!Type:Invst\nD01/15/2024\nNShrsIn\nYAcme\nQ10\n^"));
    QVERIFY(shares.Items.front()->Problem().isEmpty());
}

// A picture renamed ".qif" is refused before any record of it is handed on.
void TestQIFParser::binaryBytesAreNoRecords()
{
    // The length is passed because the bytes include NULs, at the first of which QByteArray would
    // otherwise end. The date and amount lines would make a transaction if the text were read as
    // QIF, so an empty items shows that it was refused.
    const QString jpeg = QString::fromLatin1(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\nD01/02/2024\nT-5\n^", 28));
    TItems items;
    const QList<TReaderDiagnostic> notesMade = NotesOf(jpeg, items);
    QVERIFY(items.empty());
    QCOMPARE(notesMade.size(), 1);
    QCOMPARE(notesMade.first().Text(), QStringLiteral("not a QIF file"));
}

void TestQIFParser::recordBoundaries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("payees");
    QTest::addColumn<QString>("cleared");

    // What follows a caret on its line belongs to the next record: "^D1/2/2024" closes A and gives
    // B its date.
    QTest::newRow("caret shares the line with the next date")
        << "PA\nD1/1/2024\n^D1/2/2024\nPB\n^D1/3/2024\nPC\nT3" << "A|B|C" << "||";
    // The last record has an amount but no payee and no caret. It is kept, hence the empty second
    // name in "A|".
    QTest::newRow("caret shares the last line") << "PA\n^T2" << "A|" << "|";
    // The second caret finds no open record and adds nothing.
    QTest::newRow("carets in a row on one line") << "PA\n^^PB\n^" << "A|B" << "|";
    QTest::newRow("no final caret") << "PA\n^\nPB\nT2" << "A|B" << "|";
    // The file ends before this record has a caret or an amount, so it counts as cut off. The row
    // above has T2 and is kept without its caret.
    QTest::newRow("a last record cut before its amount is dropped") << "PA\n^\nD1/2/2024\nPB" << "A" << "";
    QTest::newRow("blank lines between records") << "\n\nPA\n^\n\n\nPB\n^\n\n" << "A|B" << "|";
    // A blank line alone doesn't end a record, but a C line after it does and becomes the first
    // line of the next record: A has no cleared mark, B has X.
    QTest::newRow("blank line then cleared line ends a record") << "PA\n\nCX\nPB\n^" << "A|B" << "|X";
    // Still one record, in which the later payee replaces the earlier one.
    QTest::newRow("blank line then other line does not") << "PA\n\nPB\n^" << "B" << "";
    QTest::newRow("record of unknown lines only") << "X1\nZ2\n^\nPB\n^" << "B" << "";
    QTest::newRow("caret only") << "^\n^\n^" << "" << "";
    // The "!Account" line closes A, so that A isn't lost and doesn't run into the Savings block.
    QTest::newRow("header closes a record that lost its caret")
        << "!Type:Bank\nPA\n!Account\nNSavings\nTBank\n^\n!Type:Bank\nPB\n^" << "A|B" << "|";
    QTest::newRow("CR LF line ends") << "PA\r\n\r\nCX\r\nPB\r\n^\r\n" << "A|B" << "|X";
    QTest::newRow("CR line ends") << "PA\r\rCX\rPB\r^\r" << "A|B" << "|X";
    QTest::newRow("blank last line after a record") << "PA\n^\n\n" << "A" << "";
}

void TestQIFParser::recordBoundaries()
{
    QFETCH(QString, text);
    // The same text goes in as ready lines, as one text and in pieces. The entries find line ends
    // in their own ways and must agree, above all on CR LF and on lone CR.
    for (const TRead &r : {Read(text), ReadWhole(text), ReadPieces(text)}) {
        QTEST(Payees(r.Items), "payees");
        QStringList cleared;
        for (qsizetype i = 0; i < qsizetype(r.Items.size()); ++i) {
            cleared << r.Items[i]->Cleared();
            // Rows number the transactions handed over, from 1 and without gaps; lines that made
            // no record take no number.
            QCOMPARE(r.Items[i]->Row(), int(i + 1));
        }
        QTEST(cleared.join(u'|'), "cleared");
        QCOMPARE(r.Count, int(r.Items.size()));
    }
}

void TestQIFParser::runningBalances_data()
{
    QTest::addColumn<QString>("text");

    // Balances run 50, 50 - 20 = 30, 30 + 5 = 35. The parts of -5 and -15 make up the -20 and must
    // not be counted again.
    const QString records = QStringLiteral("T50\n^\nT-20\nSA\n$-5\nSB\n$-15\n^\nT5\n^\n");
    QTest::newRow("closed by the end of the file") << "!Type:Bank\n" + records;
    // Here the balances have to be worked out when another account starts. B's own T1 must not
    // reach them: A still ends at 35.
    QTest::newRow("closed by the next account")
        << "!Account\nNA\nTBank\n^\n!Type:Bank\n" + records + "!Account\nNB\nTBank\n^\n!Type:Bank\nT1\n^";
}

void TestQIFParser::runningBalances()
{
    QFETCH(QString, text);
    const TRead r = Read(text);
    QCOMPARE(r.Items[0]->Balance(), 50.0);
    QCOMPARE(r.Items[1]->Balance(), 30.0);
    QCOMPARE(r.Items[2]->Balance(), 35.0);
    QCOMPARE(r.Items[0]->Account()->Balance(), 35.0);
}

void TestQIFParser::progressAndStop_data()
{
    QTest::addColumn<int>("stopAt");  // the count at which the callback says stop; -1 never
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("payees");

    // Three lines, and "^PB" counts as two.
    QTest::newRow("all") << -1 << "0:0 1:0 1:0 1:1 1:1 2:0" << "A|B";
    // The answer is asked for before a line is taken, so stopping at count 0 leaves even the first
    // line unread. The closing 2:0 comes all the same.
    QTest::newRow("stop before the first line") << 0 << "0:0 1:0 2:0" << "";
    // At "^PB" the caret is reported with count 0 and hands over A; the rest of the line is
    // reported with count 1, which stops the reading before PB is taken.
    QTest::newRow("stop after the first record") << 1 << "0:0 1:0 1:0 1:1 2:0" << "A";
}

void TestQIFParser::progressAndStop()
{
    QFETCH(int, stopAt);
    // Refuses in mode 1 alone; the opening and closing calls get true.
    const TRead r = Read(QStringLiteral("PA\n^PB\n^"), [&](int mode, int n) { return !(mode == 1 && n == stopAt); });
    QStringList calls;
    for (const auto &c : r.Calls)
        calls << QString::number(c.first) + u':' + QString::number(c.second);
    QTEST(calls.join(u' '), "calls");
    QTEST(Payees(r.Items), "payees");
    QCOMPARE(r.Count, int(r.Items.size()));
}

void TestQIFParser::investmentRecords_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("checkNum");

    // The N line depends on the account type: an action in an investment account, a check number
    // in a bank account. The other fields are read alike in both.
    QTest::newRow("investment account") << "Invst" << "Buy" << "";
    QTest::newRow("bank account") << "Bank" << "" << "Buy";
}

void TestQIFParser::investmentRecords()
{
    QFETCH(QString, type);
    // The figures fit together: 8 shares at 12.5 are 100, with 1.50 commission 101.50. The "$"
    // line follows a total and so is the transferred amount, with its minus sign kept.
    const TRead r = Read("!Type:" + type
                         + "\nD01/15/2024\nNBuy\nYAcme Fund\nI12.5\nQ8\nO1.50\nT-101.50\n"
                           "L[Checking]\n$-101.50\n^");
    const TParsedTransaction &t = *r.Items.front();
    QTEST(t.InvestmentAction(), "action");
    QTEST(t.RawInvestmentAction(), "action");
    QTEST(t.CheckNum(), "checkNum");
    QCOMPARE(t.SecurityName(), QStringLiteral("Acme Fund"));
    QCOMPARE(t.Price(), 12.5);
    QCOMPARE(t.Quantity(), 8.0);
    QCOMPARE(t.Commission(), 1.5);
    QCOMPARE(t.AmountOut(), 101.5);
    QCOMPARE(t.AmountTransferred(), -101.5);
    QCOMPARE(t.RawCategory(), QStringLiteral("[Checking]"));
    QVERIFY(t.SecurityID().isEmpty());  // closed by "^": name only
}

void TestQIFParser::securityList()
{
    const TRead r = Read(QStringLiteral("!Type:Security\nNNo Symbol Fund\nTMutual Fund\n^\n"
                                        "NAcme Fund\nSACMF\nTMutual Fund\n^\n"
                                        "NBeta Corp\nSBETA\n^\n"
                                        "NNo Symbol Either\n^\n"
                                        "SLONE\n^\n"
                                        "NGamma Trust\nSGAM\n!Type:Bank\nPA\n^"));
    // Securities go to the registry and aren't counted, so the one record is the bank transaction
    // at the end.
    QCOMPARE(r.Count, 1);
    // An entry needs both a name and a symbol to be registered. The two "No Symbol" records lack
    // the symbol, and LONE lacks the name.
    QVERIFY(!FindSecurityByName(QStringLiteral("No Symbol Fund")));
    QVERIFY(!FindSecurityByName(QStringLiteral("No Symbol Either")));
    // The lookup ignores case and outer blanks.
    const TSecurity *acme = FindSecurityByName(QStringLiteral(" acme fund "));
    // QVERIFY leaves the test function when it fails, so the lines below don't use a null pointer.
    QVERIFY(acme);
    QCOMPARE(acme->Ticker, QStringLiteral("ACMF"));
    QCOMPARE(acme->TypeID, QStringLiteral("Mutual Fund"));
    const TSecurity *beta = FindSecurityByName(QStringLiteral("Beta Corp"));
    QVERIFY(beta);
    QCOMPARE(beta->Ticker, QStringLiteral("BETA"));
    QCOMPARE(beta->TypeID, QString());  // not borrowed from the record before
    QVERIFY(FindSecurityByName(QStringLiteral("Gamma Trust")));  // its record ended by a header
    // Acme, Beta and Gamma: this count also shows that LONE was left out, which can't be looked up
    // by name.
    QCOMPARE(SecurityRegistry()->size(), 3);
}

void TestQIFParser::securityLookedUpOnlyForUnclosedRecord()
{
    // Both records name the same security. The one closed by "^" keeps just the name, while the
    // last, ended by the end of the text, also gets ID, ticker and type from the list, found in
    // spite of its lower-case name.
    const TRead r = Read(QStringLiteral("!Type:Security\nNAcme Fund\nSACMF\nTStock\n^\n"
                                        "!Type:Invst\nNBuy\nYAcme Fund\nT-10\n^\nNSell\nYacme fund\nT10"));
    QCOMPARE(r.Items.size(), size_t(2));
    QVERIFY(r.Items[0]->Ticker().isEmpty());
    QCOMPARE(r.Items[1]->SecurityID(), QStringLiteral("1"));
    QCOMPARE(r.Items[1]->Ticker(), QStringLiteral("ACMF"));
    QCOMPARE(r.Items[1]->SecurityType(), QStringLiteral("Stock"));
}

void TestQIFParser::categoryList()
{
    // A blank and an unknown line make no category; a header ends the
    // record of one without "^", also the header of another category list.
    const TRead r = Read(QStringLiteral("!Type:Cat\nNAuto:Fuel\nDAuto Fuel\nI\nE\nB10\nB25.50\n^\n"
                                        "NSalary\nI\nT\nR460\n^\n\nX\n^\nNGifts\n"
                                        "!Type:Cat\nNHome\n!Type:Bank\nPA\n^"));
    // Auto:Fuel, Salary, Gifts and Home. QCOMPARE returns when it fails, so the indexes used below
    // exist.
    QCOMPARE(r.Categories.size(), size_t(4));
    const TParsedCategory &fuel = *r.Categories[0];
    QCOMPARE(fuel.Row(), 1);
    QCOMPARE(fuel.Name(), QStringLiteral("Auto:Fuel"));
    QCOMPARE(fuel.Description(), QStringLiteral("Auto Fuel"));
    QCOMPARE(fuel.CategoryType(), QStringLiteral("E"));
    QCOMPARE(fuel.Budget(), 25.5);
    QVERIFY(!fuel.Tax());
    const TParsedCategory &salary = *r.Categories[1];
    QCOMPARE(salary.Row(), 2);
    QCOMPARE(salary.CategoryType(), QStringLiteral("I"));
    QVERIFY(salary.Tax());
    QCOMPARE(salary.TaxSchedule(), QStringLiteral("460"));
    QCOMPARE(r.Categories[2]->Name(), QStringLiteral("Gifts"));
    // The blank line and the X record before Gifts made no category and took no row number.
    QCOMPARE(r.Categories[2]->Row(), 3);
    QCOMPARE(r.Categories[3]->Name(), QStringLiteral("Home"));
    QCOMPARE(Payees(r.Items), QStringLiteral("A"));
}

void TestQIFParser::memorizedTransactions()
{
    const TRead r = Read(QStringLiteral("!Type:Bank\nPA\nT-10\n^\n!Type:Memorized\nKC\nPRent\nT-500\n^\n"
                                        "KD\nPPay\nT900\n^\nKP\n^\nKI\n^\nKE\n^"));
    // One bank transaction and five templates: both kinds count, though they go to different
    // receivers.
    QCOMPARE(r.Count, 6);
    QCOMPARE(Payees(r.Items), QStringLiteral("A"));
    QStringList kinds;
    // The last three templates consist of a K line alone, which is enough to make a memorized
    // transaction.
    for (const auto &t : r.Memorized)
        kinds << t->TransType();
    QCOMPARE(kinds.join(u'|'), QStringLiteral("Check transaction|Deposit transaction|Payment transaction|"
                                              "Investment transaction|Electronic payee transaction"));
    QCOMPARE(r.Memorized[0]->Payee(), QStringLiteral("Rent"));
    // Row numbers run on across the two kinds: A is 1, Rent 2, Pay 3.
    QCOMPARE(r.Memorized[1]->Row(), 3);
    // Templates are not payments: the ledger balance of the account is
    // that of its real transactions.
    QCOMPARE(r.Items[0]->Account()->Balance(), -10.0);

    // With no bank section before it, a template still needs an account and gets one whose file
    // name is a fixed internal word and not march.qif.
    const TRead alone = Read(QStringLiteral("!Type:Memorized\nPRent\nT-500\n^"));
    QCOMPARE(alone.Memorized.front()->Account()->FileName(), QStringLiteral("Memorized(Internal)"));
}

void TestQIFParser::memorizedStayOutOfDerivedValues_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("receiver");
    // Both date orders are run with and without a receiver, because templates must stay out of the
    // account's values also when they are dropped.
    for (const char *order : {"m/d/y", "d/m/y"}) {
        for (const bool receiver : {true, false})
            QTest::addRow("%s, %s", order, receiver ? "handed on" : "dropped") << QString::fromLatin1(order) << receiver;
    }
}

void TestQIFParser::memorizedStayOutOfDerivedValues()
{
    QFETCH(QString, order);
    QFETCH(bool, receiver);
    // Dated templates before any account and after the statement's records,
    // years away from the statement's own dates.
    const TRead r = Read(QStringLiteral("!Type:Memorized\nD01/02/2020\nPRent\nT-500\n^\n"
                                        "!Type:Bank\nD03/25/2024\nPA\nT-10\n^\nD03/26/2024\nPB\nT-5\n^\n"
                                        "!Type:Memorized\nD12/30/2030\nPLater\nT-1\n^\n"),
                         {}, receiver, QStringLiteral("C:\\Statements\\march.qif"), QString(), order);
    QCOMPARE(r.Items.size(), size_t(2));
    const TParsedAccount *account = r.Items[0]->Account();
    QCOMPARE(DateUtil::ToQDate(account->MinDate()), QDate(2024, 3, 25));
    QCOMPARE(DateUtil::ToQDate(account->MaxDate()), QDate(2024, 3, 26));
    // -10 - 5 = -15. The templates' -500 and -1 are left out, just as their dates in 2020 and 2030
    // are kept out of the earliest and latest date above.
    QCOMPARE(account->Balance(), -15.0);
    QCOMPARE(account->FileName(), QStringLiteral("march.qif"));
    QCOMPARE(r.Memorized.size(), size_t(receiver ? 2 : 0));
    for (const auto &t : r.Memorized)
        QVERIFY(t->Account() != account);
}

void TestQIFParser::memorizedWithoutReceiver()
{
    const qsizetype before = AccountRegistry().size();
    const TRead r = Read(QStringLiteral("!Type:Memorized\nPRent\nT-500\nSRent\n$-500\n^"), {}, false);
    // The template is counted though nobody takes it, and the account it was read into doesn't
    // stay in the registry.
    QCOMPARE(r.Count, 1);
    QVERIFY(r.Items.empty());
    QCOMPARE(AccountRegistry().size(), before);
}

void TestQIFParser::listSectionsGiveNoTransactions_data()
{
    QTest::addColumn<QString>("text");

    // Many of these sections use letters that mean something in a bank record, such as P, A and N
    // in the payee list, so a section read as bank records would show up in Items.
    QTest::newRow("every list section") << QStringLiteral(
        "!Type:Cat\nNAuto\nE\n^\n!Type:Class\nNHome\n^\n!Type:Tag\nNTrip\n^\n"
        "!Type:Prices\n\"ACME\",12.5,\"1/2/24\"\n^\n!Type:Budget\nNAuto\nB10\n^\n"
        "!Type:Security\nNAcme\nSACM\n^\n!Type:Memorized\nPRent\nT-500\n^\n"
        "!Type:Payee\nPSafeway\nA1 Main St\nN333\n^\n!Type:Invitem\nNX\n^\n!Type:Template\nPX\n^");
    QTest::newRow("auto-switch list") << QStringLiteral(
        "!Option:AutoSwitch\n!Account\nNA\nTBank\nB1,000.00\n^\nNB\nTCCard\n^\n!Clear:AutoSwitch");
}

void TestQIFParser::listSectionsGiveNoTransactions()
{
    QFETCH(QString, text);
    // No receivers for categories and templates: what belongs to a list must be dropped then, not
    // passed to the transaction receiver instead.
    const TRead r = Read(text, {}, false);
    QVERIFY(r.Items.empty());
}

void TestQIFParser::badInputGivesTransactionsOrNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("items");  // -1: any number
    QTest::addColumn<int>("parts");  // of the first item

    // 1 << 20 is 1,048,576 characters.
    const QString mb = QString(1 << 20, u'x');
    QTest::newRow("truncated record") << "!Type:Bank\nD01/15/2024\nT-1" << 1 << 0;
    QTest::newRow("truncated header") << "!Typ" << 0 << 0;
    QTest::newRow("caret only") << "^" << 0 << 0;
    QTest::newRow("a stray control character in a payee") << "D01/15/2024\nPA\x01B\nT-1\n^" << 1 << 0;
    // None of the headers without a value may swallow the record after them or make one of their
    // own.
    QTest::newRow("headers without values") << "!\n!Type:\n!Type\n!Account:\n!Option:\n!Clear:\n!:\nPA\n^" << 1 << 0;
    // A split line alone opens a record. There is no total, so the one part of 5 gets no further
    // part for a difference.
    QTest::newRow("split lines before any other field") << "S[Savings]\n$5\n^\nEnote\n^" << 2 << 1;
    // Two lines repeated 5000 times: each S opens a part and each "$" fills it. With no T line, no
    // part for a remainder is added to the 5000.
    QTest::newRow("10,000 split lines in one record")
        << "PA\n" + QStringLiteral("SFood\n$-1\n").repeated(5000) + "^" << 1 << 5000;
    QTest::newRow("10,000 address lines in one record") << "PA\n" + QStringLiteral("A12 High St\n").repeated(10000) + "^"
                                                        << 1 << 0;
    // The S line does open a part, but its "$" line is no amount, so the record ends up without
    // parts.
    QTest::newRow("1 MB field lines") << "!Type:Invst\nD" + mb + "\nP" + mb + "\nM" + mb + "\nT" + mb + "\nN" + mb
                                             + "\nA" + mb + "\nS" + mb + "\n$" + mb + "\nKC" + mb + "\n^"
                                      << 1 << 0;
    QTest::newRow("1 MB of carets") << "PA\n" + QString(1 << 20, u'^') + "\nPB\n^" << 2 << 0;
    // The caret before the long run closes A; the run itself starts with an x, which is no field,
    // and makes no second record.
    QTest::newRow("1 MB header and caret lines") << "!Type:" + mb + "\n!" + mb + "\nPA\n^" + mb + "\n^" << 1 << 0;

    // Lines of QIF letters, signs and digits in random order: whatever
    // they make, the reader must come back.
    const QString alphabet = QStringLiteral("!^DTUPMSE$NAKCLYIQOF:/.-,0123456789 \"\tTypeBankCatMemorizedAccount");
    // A fixed seed, and unsigned arithmetic that wraps at 32 bits, give the same text on each run
    // and platform, so a failure can be repeated.
    quint32 seed = 12345;
    QString junk;
    for (int line = 0; line < 50000; ++line) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits, as the lower ones of such a generator repeat after short cycles.
        // Lengths run from 0 to 23, so blank lines occur too.
        const int len = int((seed >> 16) % 24);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            junk += alphabet.at(int((seed >> 16) % quint32(alphabet.size())));
        }
        junk += u'\n';
    }
    QTest::newRow("random lines") << junk << -1 << -1;
}

void TestQIFParser::badInputGivesTransactionsOrNothing()
{
    QFETCH(QString, text);
    QFETCH(int, items);
    QFETCH(int, parts);
    const TRead r = Read(text);
    QCOMPARE(r.Count, int(r.Items.size() + r.Memorized.size()));
    // However bad the text, the last progress call is the closing one, which a caller showing
    // progress relies on.
    QCOMPARE(r.Calls.back(), qMakePair(2, 0));
    // -1 skips the check: for random lines just the count and the closing call above are known
    // beforehand.
    if (items >= 0)
        QCOMPARE(int(r.Items.size()), items);
    if (parts >= 0 && !r.Items.empty())
        QCOMPARE(int(r.Items.front()->Split().size()), parts);
}

void TestQIFParser::receiverErrorEndsReading()
{
    // The reader catches nothing, but the caller still hears that reading
    // has ended.
    QList<int> modes;
    // Declared outside the try block, like modes, so that both can still be looked at after the
    // exception.
    TItems items;
    bool thrown = false;
    try {
        TQIFParser::ParseStrings(
            QStringList{QStringLiteral("!Type:Bank"), QStringLiteral("PA"), QStringLiteral("^"),
                        QStringLiteral("PB"), QStringLiteral("^"), QStringLiteral("PC"), QStringLiteral("^")},
            QStringLiteral("a.qif"), [&](int mode, int) { modes << mode; return true; },
            [&](TParsedTransaction *t) {
                // The transaction is taken over before the throw, so it has an owner when the
                // exception passes through the reader. PC is not read any more, hence two items
                // below.
                items.emplace_back(t);
                if (items.size() == 2)
                    throw std::runtime_error("receiver failed");
            });
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(items.size(), size_t(2));
    QCOMPARE(modes.back(), 2);
    // The closing call comes once: it is neither left out by the exception nor made a second time.
    QCOMPARE(modes.count(2), 1);
}

QTEST_GUILESS_MAIN(TestQIFParser)
#include "tst_QIFParser.moc"
