#include "formats/QIFParser.h"
#include "formats/ReadContext.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"
#include "TextPieces.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// What the loader does, in short: UTF-8 when the bytes are valid UTF-8
// (a byte-order mark is dropped), else Windows-1252; CR LF, LF and bare CR
// all end a line.
QStringList DecodeLines(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    const QString text = IsValidUtf8(b) ? QString::fromUtf8(b) : DecodeFromCodePage(b, 1252);
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

struct TReference
{
    int Count = 0;
    double Sum = 0;
};

// The other reader's counts: file, format, reader, transactions, sum.
QHash<QString, TReference> LoadReference(const QString &path)
{
    QHash<QString, TReference> refs;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refs;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList cols = QString::fromUtf8(raw).split(u'\t');
        if (cols.size() < 5 || cols[1] != u"qif")
            continue;
        // "0.00 (some amounts unreadable)": the number comes first.
        refs.insert(cols[0], {cols[3].toInt(), cols[4].section(u' ', 0, 0).toDouble()});
    }
    return refs;
}

// Where our rules give another result than the other reader, and why.
struct TDifference
{
    int Count;
    double Sum;
};

const QHash<QString, TDifference> &Differences()
{
    static const QHash<QString, TDifference> d = {
        // Its record has a second date line that is no date ("DSome Rubbish
        // That ain't a date at all"). The other reader drops the record; we
        // keep it with the date of its first date line.
        {QStringLiteral("moneyguru/extra_dline.qif"), {1, 42.42}},
        // A lost line break glued the cleared flag onto the amounts
        // ("T42.32CX"). The other reader could not read them; the amount
        // recogniser drops letters after the number.
        {QStringLiteral("moneyguru/missing_line_sep.qif"), {1, 42.32}},
        // The file begins with a UTF-8 byte-order mark, which the other
        // reader took for part of the type header; the loader drops it. The
        // record has no closing "^" and still counts, as the file's last.
        {QStringLiteral("qif2json/utf8.qif"), {1, -379.00}},
        // The other reader finds nothing after the comment lines ("# This is
        // a strange file") and the empty account record in front; to us
        // they are unknown lines, and the one investment record (a Cash
        // action without an amount) is read.
        {QStringLiteral("quiffen/test_unknown_account_type.qif"), {1, 0.00}},
    };
    return d;
}

// Records whose date line is no date are kept with no date, marked as rows
// that cannot be read; none is given today's date. Only web.qif has such
// dates: a three-digit year with the description glued on ("D03/25/099Share
// Withdrawal").
int UnreadableDates(const QString &file) { return file == u"gnucash/web.qif" ? 7 : 0; }

} // namespace

class TestQIFParserCorpus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsEveryFile_data();
    void readsEveryFile();

private:
    std::optional<TTestEnvironment> FEnv;
};

void TestQIFParserCorpus::init()
{
    FEnv.emplace();
    FEnv->PinClock(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    // Dates are read from the start-up state under this clock.
}

void TestQIFParserCorpus::cleanup()
{
    FEnv.reset();
}

void TestQIFParserCorpus::readsEveryFile_data()
{
    const QDir corpus(QStringLiteral(FENWRAY_CORPUS_DIR));
    if (!corpus.exists())
        QSKIP("no corpus of real statement files here");
    QTest::addColumn<QString>("file");
    QDirIterator it(corpus.path(), {QStringLiteral("*.qif")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << corpus.relativeFilePath(it.next());
    files.sort();
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestQIFParserCorpus::readsEveryFile()
{
    QFETCH(QString, file);
    const QDir corpus(QStringLiteral(FENWRAY_CORPUS_DIR));
    QFile f(corpus.filePath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = DecodeLines(f.readAll());

    // The owner holds the accounts: it goes after the transactions.
    TAccountOwner accounts;
    TLinePieces pieces(lines.join(QLatin1Char('\n')));
    TStandaloneReading reading(corpus.filePath(file), TDateHelperState::StartUp(), &accounts);
    TReadContext context = reading.Context(&pieces);
    std::vector<std::unique_ptr<TParsedTransaction>> items;
    int ended = 0;
    context.Progress = [&](int mode, int) { ended += mode == 2; return true; };
    context.Add = [&](TParsedTransaction *t) { items.emplace_back(t); };
    const int count = TQIFParser::Read(context).Records;
    QCOMPARE(ended, 1);
    QVERIFY(count >= int(items.size()));
    double sum = 0;
    int unreadable = 0;
    for (const auto &t : items) {
        sum += t->Amount();
        QVERIFY(DateUtil::ToQDate(t->Date()) != Clock::Now().date());
        unreadable += !t->Problem().isEmpty();
        QCOMPARE(t->Date() == 0, t->DateProblem());
    }
    QCOMPARE(unreadable, UnreadableDates(file));
    QStringList said;
    for (const TReaderDiagnostic &d : reading.Notes().List()) {
        if (d.Kind == TReaderDiagnostic::TKind::SplitRemainder || d.Kind == TReaderDiagnostic::TKind::Truncated
            || d.Kind == TReaderDiagnostic::TKind::NotOfFormat)
            said << d.Describe();
    }
    // No file of the corpus has split parts that miss their total or ends
    // in the middle of a record.
    QCOMPARE(said, QStringList());

    static const QHash<QString, TReference> refs = LoadReference(corpus.filePath(QStringLiteral("REFERENCE.tsv")));
    const auto diff = Differences().constFind(file);
    if (diff != Differences().constEnd()) {
        QCOMPARE(int(items.size()), diff->Count);
        QCOMPARE(qRound64(sum * 100), qRound64(diff->Sum * 100));
        return;
    }
    QVERIFY2(refs.contains(file), "no reference count for this file");
    QCOMPARE(int(items.size()), refs[file].Count);
    QCOMPARE(qRound64(sum * 100), qRound64(refs[file].Sum * 100));
}

QTEST_GUILESS_MAIN(TestQIFParserCorpus)
#include "tst_QIFParserCorpus.moc"
