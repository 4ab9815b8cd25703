/*
 * Feeds whole statement files to TOFXReader and holds the results against a table of expected
 * figures. OfxReferences loads that table, Difference swaps in our own figures where they exist,
 * and countsAndSums_data makes one test row of each entry. countsAndSums then decodes the file,
 * reads it through a TReadContext whose Add callback collects the transactions, and checks count,
 * sum, balances and diagnostics. VerdictOf says which unreadable rows and cut ends are expected.
 * Where the corpus folder does not exist, the tests skip.
 */
#include "formats/OFXReader.h"
#include "formats/ReadContext.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "support/platform/Clock.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"
#include "TextPieces.h"

#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

// Reads every OFX, QFX and QBO file of the corpus of real statements and
// compares the count and sum of the transactions with what an independent
// reader found (REFERENCE.tsv). Where our rules give another figure, the
// table below gives ours and the reason.

namespace {

// An entry replaces both count and sum of the reference row, so both must be filled in even when
// one of them agrees.
struct TOurFigures
{
    // Path below the corpus folder, spelt exactly as in the first column of REFERENCE.tsv; the
    // comparison is case-sensitive.
    const char *File;
    int Count;
    double Sum;
    // Printed by countsAndSums when the count or the sum is off.
    const char *Why;
};

// everyStatementFileHasAReference fails for an entry that REFERENCE.tsv does not list, which
// catches a misspelt path.
const TOurFigures kDifferences[] = {
    {"libofx/use-after-free.ofx", 0, 0,
     "a statement cut off inside its first transaction: a transaction still open without its date and "
     "amount when the text ends is not kept, the statement's account goes with it, and the file is cut short"},
    {"moneyguru/desjardins.qfx", 20, 2334.09,
     "the other reader fails on the XML form; it holds the same 20 transactions as desjardins.ofx"},
    {"ofxgo/wellsfargo.qfx", 1, -12.34,
     "no line breaks at all: the <OFX> marker is found inside the one line and the text after it is read"},
    {"ofxparse/chase_cc.qfx", 1, -10.00,
     "the other reader trips over the header; the body is an ordinary card statement with one debit"},
    {"ofxparse/decimal_error.ofx", 1, 120.00,
     "TRNAMT \"$120\": the amount reader drops currency signs, so it is 120; the posted date "
     "201120000000 has month 20 and gives no date: the transaction is kept, marked as a row whose date "
     "cannot be read"},
    {"ofxparse/ofx-v102-empty-tags.ofx", 1, 12.34,
     "empty tags (CURDEF, FITID, NAME, BALAMT) are values of nothing, not errors"},
    {"ofxparser-php/ofxdata-selfclose.ofx", 5, 585.00,
     "an empty BALAMT and blank lines inside the list do not matter here: 5 transactions, "
     "-70 - 16 + 300 + 400 - 29"},
};

// Files whose rows or ends our reader rightly does not take as they stand:
// rows whose date or amount cannot be read (kept, unchecked), and files cut
// short (what they hold is read, and the conversion asks before writing it).
struct TReadVerdict
{
    const char *File;
    // Compared for equality: fewer unreadable rows than stated fail the test just as more do.
    int UnreadableRows;
    bool Cut;
    const char *Why;
};

const TReadVerdict kVerdicts[] = {
    {"libofx/use-after-free.ofx", 0, true, "a fuzzer's fragment: it ends inside its first transaction"},
    {"ofxparse/decimal_error.ofx", 1, false, "the posted date 201120000000 has month 20"},
};

// A null result means that the file has to read whole, without an unreadable row.
const TReadVerdict *VerdictOf(const QString &file)
{
    for (const TReadVerdict &v : kVerdicts) {
        if (file == QLatin1StringView(v.File))
            return &v;
    }
    return nullptr;
}

// The ledger balances as a plain reading of the text finds them: the
// <BALAMT> after each <LEDGERBAL>, with a decimal comma where the last
// separator stands before one or two digits.
QList<double> LedgerBalances(const QString &text)
{
    // The lazy group steps over other elements, such as a DTASOF, that stand between LEDGERBAL and
    // BALAMT. The value ends at the next angle bracket or blank, so it reads alike with and
    // without an end tag.
    static const QRegularExpression balance(
        QStringLiteral("<LEDGERBAL>\\s*(?:<[^>]*>[^<]*)*?<BALAMT>\\s*([^<\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<double> out;
    for (const QRegularExpressionMatch &m : balance.globalMatch(text)) {
        QString v = m.captured(1);
        v.remove(QRegularExpression(QStringLiteral("[^0-9,.\\-]")));
        const qsizetype last = std::max(v.lastIndexOf(u','), v.lastIndexOf(u'.'));
        // "1.234,56" has 8 characters and its comma at index 5; 8 - 5 = 3, so the comma is decimal
        // and the result is 1234.56.
        if (last >= 0 && v.at(last) == u',' && v.size() - last <= 3) {
            v.remove(u'.');
            v.replace(u',', u'.');
        } else {
            // "1,234" gives 5 - 1 = 4, so its comma separates thousands and the result is 1234;
            // "1,234.56" ends in a point and loses its comma too.
            v.remove(u',');
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A text without digits, such as "N/A", is empty by now, fails to convert and adds no
        // balance.
        if (ok)
            out << d;
    }
    return out;
}

// A null result means that the reference figures hold as they stand.
const TOurFigures *Difference(const QString &file)
{
    for (const TOurFigures &d : kDifferences) {
        if (file == QLatin1StringView(d.File))
            return &d;
    }
    return nullptr;
}

QString CorpusDir()
{
    return QStringLiteral(FENWRAY_CORPUS_DIR);
}

// What the loader does: a byte-order mark decides; otherwise UTF-8 when the
// bytes are valid UTF-8, else code page 1252. Lines end at CR LF, LF or CR.
QStringList DecodedLines(const QByteArray &bytes)
{
    QString text;
    // The marks are tested before the UTF-8 check because a UTF-16 mark is not valid UTF-8 and
    // would send the text to code page 1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else if (IsValidUtf8(bytes))
        text = QString::fromUtf8(bytes);
    else
        text = DecodeFromCodePage(bytes, 1252);
    // CR LF has to come first in the pattern; otherwise the pair would split twice and put an
    // empty line after each real one.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

struct TReference
{
    QString File;
    int Count = -1; // -1: the other reader could not read the file
    double Sum = 0;
};

// Takes the path from cell 0, the format from cell 1, the count from cell 3 and the sum from cell
// 4. A table that cannot be opened gives an empty list.
QList<TReference> OfxReferences()
{
    QList<TReference> out;
    QFile f(CorpusDir() + QStringLiteral("/REFERENCE.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList rows = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first row holds the column titles.
    for (const QString &row : rows.mid(1)) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (cells.size() < 4 || cells.at(1) != QLatin1StringView("ofx"))
            continue;
        TReference r;
        r.File = cells.at(0);
        // An unreadable entry keeps Count at -1, which countsAndSums_data accepts only together
        // with an entry in kDifferences.
        if (cells.at(3) != QLatin1StringView("unreadable")) {
            r.Count = cells.at(3).toInt();
            // value(4) yields an empty text for a row of four cells, so its sum becomes 0 where
            // at(4) would be out of range.
            r.Sum = cells.value(4).toDouble();
        }
        out << r;
    }
    return out;
}

} // namespace

class TestOFXReaderCorpus : public QObject
{
    Q_OBJECT

private:
    // Optional, so that init can build a new environment for each test and cleanup can end it.
    std::optional<TTestEnvironment> FEnv;

private slots:
    void init()
    {
        FEnv.emplace();
        // A fixed day keeps the results independent of when the tests run.
        FEnv->PinClock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    }
    void cleanup() { FEnv.reset(); }

    // Checks both directions: files on disk against the table, and the entries of kDifferences and
    // kVerdicts against it.
    void everyStatementFileHasAReference()
    {
        if (!QDir(CorpusDir()).exists())
            QSKIP("no corpus folder");
        QStringList listed;
        for (const TReference &r : OfxReferences())
            listed << r.File;
        QDirIterator it(CorpusDir(), {"*.ofx", "*.qfx", "*.qbo", "*.OFX", "*.QFX", "*.QBO"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(CorpusDir()).relativeFilePath(it.next());
            QVERIFY2(listed.contains(file), qPrintable(file));
        }
        for (const TOurFigures &d : kDifferences)
            QVERIFY2(listed.contains(QLatin1StringView(d.File)), d.File);
        for (const TReadVerdict &v : kVerdicts)
            QVERIFY2(listed.contains(QLatin1StringView(v.File)), v.File);
    }

    // OFX 2 files write texts in CDATA sections.
    void cdataTextsAreRead()
    {
        QFile f(CorpusDir() + QStringLiteral("/ofxparse/suncorp.ofx"));
        if (!f.open(QIODevice::ReadOnly))
            QSKIP("no corpus folder");
        // The callback's transactions belong to the test, which deletes them at the end.
        QList<TParsedTransaction *> received;
        TOFXReader::ParseStrings(DecodedLines(f.readAll()), QStringLiteral("suncorp.ofx"), {},
                                 [&received](TParsedTransaction *t) { received << t; });
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first()->Payee(), QStringLiteral("EFTPOS WDL HANDYWAY ALDI STORE"));
        QCOMPARE(received.first()->Memo(), QStringLiteral("EFTPOS WDL HANDYWAY ALDI STORE GEELONG WEST VICAU"));
        QCOMPARE(received.first()->TransType(), QStringLiteral("DEBIT"));
        qDeleteAll(received);
    }

    void countsAndSums_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QString>("why");
        if (!QDir(CorpusDir()).exists())
            QSKIP("no corpus folder");
        for (const TReference &r : OfxReferences()) {
            const TOurFigures *d = Difference(r.File);
            // With neither a readable reference nor figures of ours there is nothing to compare,
            // so the table itself is reported as incomplete.
            if (!d && r.Count < 0)
                QFAIL(qPrintable(r.File + QStringLiteral(": the other reader failed; give our figures")));
            QTest::newRow(qPrintable(r.File)) << r.File << (d ? d->Count : r.Count) << (d ? d->Sum : r.Sum)
                                             << (d ? QString::fromUtf8(d->Why) : QStringLiteral("as the other reader"));
        }
    }

    void countsAndSums()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(double, sum);
        QFETCH(QString, why);
        QFile f(CorpusDir() + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = DecodedLines(f.readAll());
        QList<TParsedTransaction *> received;
        // The decoded lines are joined with LF whatever line ends the file had.
        TLinePieces pieces(lines.join(QLatin1Char('\n')));
        TStandaloneReading reading(file);
        TReadContext context = reading.Context(&pieces);
        context.Progress = [](int, int) { return true; };
        context.Add = [&received](TParsedTransaction *t) { received << t; };
        const int read = TOFXReader::Read(context).Records;
        double total = 0;
        int unreadable = 0;
        QList<const TParsedAccount *> accounts;
        for (const TParsedTransaction *t : received) {
            total += t->Amount();
            // The comparison adds 1 for a transaction with a problem text and 0 for one without.
            unreadable += !t->Problem().isEmpty();
            // Accounts are gathered once each, since many transactions share one.
            if (!accounts.contains(t->Account()))
                accounts << t->Account();
        }
        // Every account's balance is a ledger balance of the file, or 0
        // where the file gives none.
        const QList<double> balances = LedgerBalances(lines.join(QLatin1Char('\n')));
        for (const TParsedAccount *a : std::as_const(accounts)) {
            const bool found = std::any_of(balances.cbegin(), balances.cend(),
                                           [a](double b) { return std::fabs(b - a->Balance()) < 0.005; });
            // A balance of 0 passes without a match only if the account also holds no raw balance
            // text; a 0 made from some text has to be found in the file.
            QVERIFY2(found || (a->Balance() == 0 && a->RawBalance().isEmpty()),
                     qPrintable(QStringLiteral("balance %1 is none of the file's").arg(a->Balance(), 0, 'f', 2)));
        }
        bool cut = false;
        bool refused = false;
        for (const TReaderDiagnostic &d : reading.Notes().List()) {
            cut = cut || d.Kind == TReaderDiagnostic::TKind::Truncated;
            refused = refused || d.Kind == TReaderDiagnostic::TKind::NotOfFormat;
            QVERIFY2(d.Kind != TReaderDiagnostic::TKind::UnreadableBalance, qPrintable(d.Describe()));
        }
        // The count is kept because the list's pointers are dead after the deletion. The accounts
        // were checked earlier, while their transactions still lived.
        const int delivered = int(received.size());
        qDeleteAll(received);
        const TReadVerdict *verdict = VerdictOf(file);
        QVERIFY(!refused);
        // A file without a verdict must give 0 unreadable rows and no cut, so a new diagnostic on
        // an ordinary statement fails here.
        QVERIFY2(unreadable == (verdict ? verdict->UnreadableRows : 0) && cut == (verdict && verdict->Cut),
                 qPrintable(QStringLiteral("%1 rows that cannot be read, %2").arg(unreadable).arg(cut ? "cut" : "whole")));
        // The number the reader reports must equal the number it handed to Add.
        QCOMPARE(read, delivered);
        // The count has to be exact; the sum may differ by less than half a cent, because adding
        // doubles leaves small rounding errors.
        QVERIFY2(delivered == count && std::fabs(total - sum) < 0.005,
                 qPrintable(QStringLiteral("%1 transactions, sum %2; expected %3, %4: %5")
                                .arg(delivered)
                                .arg(total, 0, 'f', 2)
                                .arg(count)
                                .arg(sum, 0, 'f', 2)
                                .arg(why)));
    }
};

QTEST_GUILESS_MAIN(TestOFXReaderCorpus)
#include "tst_OFXReaderCorpus.moc"
