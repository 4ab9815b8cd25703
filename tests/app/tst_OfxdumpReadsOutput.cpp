// A real OFX client reads what the built program writes: libofx's ofxdump
// must accept the document without an error and find every transaction with
// its account type, date, amount and FITID.
//
// By default the writer puts plain STMTTRN blocks straight into
// INVTRANLIST, which libofx's DTD does not allow, so investment statements
// are checked with the standard investment records. With them,
// ofxdump and python's ofxparse must both read every transaction of every
// investment fixture and investment file of the corpus, with the dates and
// amounts of the plain document, and one security per security named.
#include "ProgramRun.h"

#include <QtTest>

#include <cmath>

namespace {

using namespace ProgramRun;

const QString kData = QStringLiteral(FENWRAY_TEST_DATA "/app/");

// Both programs inherit the test's time zone, as the program and the client
// on one machine do.
TRun Convert(const QString &configHome, const QString &input, const QString &output,
            const QStringList &options = {})
{
    QProcessEnvironment env = TerminalEnvironment(configHome);
    // QIF dates like 03/01/2024 are read in the order of the user's locale.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    return Run(ProgramPath(), options + QStringList{input, output}, env);
}

// ofxparse's view of a document: "T fitid yyyymmdd type amount units
// unitprice" per transaction (type "bank" for a STMTTRN), "S uniqueid" per
// security of the security list.
const char *const kOfxparseDump = R"(
import sys
import ofxparse
with open(sys.argv[1], 'rb') as f:
    ofx = ofxparse.OfxParser.parse(f)
for account in ofx.accounts:
    for t in account.statement.transactions:
        if isinstance(t, ofxparse.ofxparse.InvestmentTransaction):
            date = t.settleDate or t.tradeDate
            print('T', t.id, date.strftime('%Y%m%d'), t.type, '%.2f' % t.total, t.units, t.unit_price)
        else:
            print('T', t.id, t.date.strftime('%Y%m%d'), 'bank', '%.2f' % t.amount, 0, 0)
for s in getattr(ofx, 'security_list', None) or []:
    print('S', s.uniqueid)
)";

// A python that has ofxparse: Debian's, which a python of the user's own
// earlier in PATH may hide.
QString FindOfxparsePython()
{
    QStringList candidates = {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")};
    for (const QString &python : candidates) {
        if (python.isEmpty() || !QFileInfo(python).isExecutable())
            continue;
        if (Run(python, {QStringLiteral("-c"), QStringLiteral("import ofxparse")}, QProcessEnvironment::systemEnvironment())
                .ExitCode
            == 0)
            return python;
    }
    return QString();
}

TRun Dump(const QString &ofxdump, const QString &file)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // ofxdump prints dates with strftime's %c; the C locale makes that
    // "Tue Mar  5 13:45:00 2024".
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return Run(ofxdump, {file}, env);
}

// "Tue Mar  5 13:45:00 2024 +1345" -> "2024-03-05"
QString DumpDate(const QString &text)
{
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 5)
        return text;
    const QDate date(parts[4].toInt(), int(months.indexOf(parts[1])) + 1, parts[2].toInt());
    return date.isValid() ? date.toString(Qt::ISODate) : text;
}

struct TDump
{
    QStringList Transactions;   // "CREDITCARD 2024-03-05 -42.17"
    QStringList FitIds;
};

// ofxdump prints one block per callback: a line "ofx_proc_<what>():" and
// indented "Name: value" lines up to a blank line. A transaction names its
// account by the ID its account block printed before it.
TDump ParseDump(const QByteArray &out)
{
    TDump dump;
    QHash<QString, QString> accountTypes;
    QString block;
    QHash<QString, QString> fields;
    const auto finish = [&] {
        if (block == QLatin1String("ofx_proc_account()"))
            accountTypes.insert(fields.value("Account ID"), fields.value("Account type"));
        if (block == QLatin1String("ofx_proc_transaction()")) {
            dump.Transactions << accountTypes.value(fields.value("Account ID"), QStringLiteral("?")) + QLatin1Char(' ')
                                     + DumpDate(fields.value("Date posted")) + QLatin1Char(' ')
                                     + fields.value("Total money amount");
            dump.FitIds << fields.value("Financial institution's ID for this transaction");
        }
        block.clear();
        fields.clear();
    };
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            finish();
        } else if (!line.startsWith(QLatin1Char(' '))) {
            finish();
            block = line.trimmed().chopped(1);
        } else {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0)
                fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
    }
    finish();
    return dump;
}

QStringList WrittenLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : f.readAll().split('\n'))
        lines << QString::fromUtf8(line.trimmed());
    return lines;
}

// "fitid yyyymmdd amount" of every STMTTRN of a plain document, sorted.
QStringList PlainTransactions(const QString &path)
{
    QStringList found;
    QString fitId, date, amount;
    for (const QString &line : WrittenLines(path)) {
        if (line.startsWith(QLatin1String("<FITID>")))
            fitId = line.mid(7);
        else if (line.startsWith(QLatin1String("<DTPOSTED>")))
            date = line.mid(10, 8);
        else if (line.startsWith(QLatin1String("<TRNAMT>")))
            amount = line.mid(8);
        else if (line == QLatin1String("</STMTTRN>"))
            found << fitId + QLatin1Char(' ') + date + QLatin1Char(' ') + amount;
    }
    found.sort();
    return found;
}

QStringList WrittenFitIds(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("<FITID>"))
            ids << QString::fromUtf8(line.mid(7).trimmed());
    }
    return ids;
}

} // namespace

class TestOfxdumpReadsOutput : public QObject
{
    Q_OBJECT

    QString FOfxdump;

private slots:
    void initTestCase()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QFAIL(qPrintable(QStringLiteral("build the fenwray target first: %1").arg(ProgramPath())));
        FOfxdump = QStandardPaths::findExecutable(QStringLiteral("ofxdump"));
        if (FOfxdump.isEmpty())
            QSKIP("ofxdump not found: install the Debian package \"ofx\" (./fenwray.sh test does)");
    }

    void clientFindsEveryTransaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("transactions");
        QTest::addColumn<QStringList>("fitIds");   // empty: generated ones

        // Split parts go out as transactions of their own.
        QTest::newRow("QIF bank and card") << QStringLiteral("bank-and-card-with-split.qif") << QByteArray()
                                           << QStringList{"CHECKING 2024-03-01 -1.00", "CHECKING 2024-03-03 -2.00",
                                                          "CHECKING 2024-03-03 -1.00", "CREDITCARD 2024-03-02 -2.00"}
                                           << QStringList();
        QTest::newRow("OFX card keeps the bank's FITIDs")
            << QStringLiteral("card-with-bank-fitids.ofx") << QByteArray()
            << QStringList{"CREDITCARD 2024-03-05 -42.17", "CREDITCARD 2024-03-21 15.00"}
            << QStringList{"2024030500017", "2024032100002"};
        QTest::newRow("Unicode document with a byte-order mark")
            << QStringLiteral("accented-payee-utf8.qif") << QByteArray("[main]\r\nencoding=Unicode\r\n")
            << QStringList{"CHECKING 2024-01-15 -12.50", "CHECKING 2024-01-16 1000.00"} << QStringList();
    }

    void clientFindsEveryTransaction()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, transactions);
        QFETCH(QStringList, fitIds);
        QTemporaryDir config;
        QTemporaryDir work;
        if (!ini.isEmpty())
            QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/Fenwray.ini")), ini));
        const QString out = work.filePath(QStringLiteral("out.qfx"));

        const TRun conversion = Convert(config.path(), kData + input, out);
        QCOMPARE(conversion.ExitCode, 0);
        const QStringList written = WrittenFitIds(out);
        if (!fitIds.isEmpty())
            QCOMPARE(written, fitIds);
        QCOMPARE(QSet<QString>(written.cbegin(), written.cend()).size(), transactions.size());

        const TRun dump = Dump(FOfxdump, out);
        const QByteArray report = dump.Stderr + dump.Stdout;
        QVERIFY2(!report.contains("ERROR"), report.constData());
        QCOMPARE(dump.ExitCode, 0);
        const TDump found = ParseDump(dump.Stdout);
        QCOMPARE(found.Transactions, transactions);
        QCOMPARE(found.FitIds, written);
    }

    // Every delimited-text statement of the corpus, converted (with the
    // profile kept for it where detection cannot decide): ofxdump reads
    // the document without an error and finds every transaction written.
    void clientReadsCorpusCsv_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("profile");
        const QString corpus = QStringLiteral(FENWRAY_CORPUS_DIR "/");
        QFile list(corpus + QStringLiteral("REFERENCE-EXTRA.tsv"));
        if (!list.open(QIODevice::ReadOnly))
            QSKIP("no corpus folder (FENWRAY_CORPUS_DIR)");
        while (!list.atEnd()) {
            const QStringList c = QString::fromUtf8(list.readLine()).split(QLatin1Char('\t'));
            if (c.size() < 2 || c[1] != u"csv")
                continue;
            const QString profile = QStringLiteral(FENWRAY_TEST_DATA "/csv/") + QFileInfo(c[0]).completeBaseName()
                                    + QStringLiteral(".csvmap");
            QTest::newRow(qPrintable(c[0])) << corpus + c[0] << (QFileInfo::exists(profile) ? profile : QString());
        }
    }

    void clientReadsCorpusCsv()
    {
        QFETCH(QString, input);
        QFETCH(QString, profile);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        // The profile goes first: fenwray PROFILE in.csv out.qfx.
        const TRun run = Convert(config.path(), input, out, profile.isEmpty() ? QStringList() : QStringList{profile});
        QVERIFY2(run.ExitCode == 0, run.Stderr.constData());
        const QStringList written = PlainTransactions(out);
        QVERIFY(!written.isEmpty());
        const TRun dump = Dump(FOfxdump, out);
        const QByteArray report = dump.Stderr + dump.Stdout;
        QVERIFY2(!report.contains("ERROR"), report.constData());
        QCOMPARE(dump.ExitCode, 0);
        const TDump parsed = ParseDump(dump.Stdout);
        QCOMPARE(parsed.Transactions.size(), written.size());
        QStringList fitIds = parsed.FitIds;
        fitIds.sort();
        QStringList writtenIds;
        for (const QString &t : written)
            writtenIds << t.section(QLatin1Char(' '), 0, 0);
        writtenIds.sort();
        QCOMPARE(fitIds, writtenIds);
    }

    void standardInvestmentRecords_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("QIF actions") << kData + QStringLiteral("investment-actions.qif");
        QTest::newRow("OFX aggregates") << kData + QStringLiteral("investment-aggregates.ofx");
        const QString corpus = QStringLiteral(FENWRAY_CORPUS_DIR "/");
        for (const char *file :
             {"Finance-QIF/test.qif", "beancount-import/fidelity-ira.ofx", "gnucash/divx.qif",
              "libofx/ofx-2.1.1-sect-13.12.ofx", "ofxgo/inv_v202.ofx", "ofxparse/fidelity.ofx", "ofxparse/tiaacref.ofx",
              "ofxparse/vanguard.ofx", "ofxparser-php/ofxdata-schwab-brokerage.ofx", "ofxtools/invstmtrs.ofx",
              "qif2json/investments.qif", "quiffen/test_unknown_account_type.qif"}) {
            if (QFileInfo::exists(corpus + QLatin1String(file)))
                QTest::newRow(file) << corpus + QLatin1String(file);
        }
    }

    void standardInvestmentRecords()
    {
        QFETCH(QString, input);
        const QString python = FindOfxparsePython();
        if (python.isEmpty())
            QSKIP("python3 with ofxparse not found: install the Debian package \"python3-ofxparse\" (./fenwray.sh test does)");
        QTemporaryDir config;
        QTemporaryDir standardConfig;
        QTemporaryDir work;
        // Identifiers from date, amount and payee match between the two documents.
        QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/Fenwray.ini")),
                           "[main]\r\ndeterministicreference=1\r\n"));
        QVERIFY(WriteBytes(standardConfig.filePath(QStringLiteral("Brinmoor/Fenwray.ini")),
                           "[main]\r\ndeterministicreference=1\r\nstandardinvestments=1\r\n"));
        const QString plain = work.filePath(QStringLiteral("plain.qfx"));
        const QString standard = work.filePath(QStringLiteral("standard.qfx"));
        QCOMPARE(Convert(config.path(), input, plain).ExitCode, 0);
        QCOMPARE(Convert(standardConfig.path(), input, standard).ExitCode, 0);
        const QStringList expected = PlainTransactions(plain);
        QVERIFY(WrittenLines(plain).contains(QStringLiteral("<INVTRANLIST>")));

        const TRun dump = Dump(FOfxdump, standard);
        const QByteArray report = dump.Stderr + dump.Stdout;
        QVERIFY2(!report.contains("ERROR"), report.constData());
        QCOMPARE(dump.ExitCode, 0);
        QCOMPARE(ParseDump(dump.Stdout).FitIds.size(), expected.size());

        const TRun parsed = Run(python, {QStringLiteral("-c"), QString::fromLatin1(kOfxparseDump), standard},
                                QProcessEnvironment::systemEnvironment());
        QVERIFY2(parsed.ExitCode == 0, parsed.Stderr.constData());
        QStringList transactions;
        QStringList securities;
        for (const QString &line : QString::fromUtf8(parsed.Stdout).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.value(0) == QLatin1String("S"))
                securities << f.value(1);
            else if (f.size() == 7)
                transactions << f.mid(1).join(QLatin1Char(' '));
        }
        transactions.sort();
        QCOMPARE(transactions.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QStringList want = expected.at(i).split(QLatin1Char(' '));
            const QStringList got = transactions.at(i).split(QLatin1Char(' '));
            const QString context = expected.at(i) + QStringLiteral(" read as ") + transactions.at(i);
            QVERIFY2(got.value(0) == want.value(0) && got.value(1) == want.value(1), qPrintable(context));
            // Shares moved in or out and splits carry units, not money; the
            // rest carry the plain amount, signed as OFX has money move.
            const QString type = got.value(2);
            if (type != QLatin1String("transfer") && type != QLatin1String("split"))
                QVERIFY2(std::fabs(got.value(3).toDouble()) == std::fabs(want.value(2).toDouble()), qPrintable(context));
        }

        // One security in the list per security the transactions name.
        QSet<QString> named;
        bool inList = false;
        for (const QString &line : WrittenLines(standard)) {
            if (line == QLatin1String("<SECLIST>"))
                inList = true;
            else if (!inList && line.startsWith(QLatin1String("<UNIQUEID>")))
                named.insert(line.mid(10));
        }
        securities.sort();
        QStringList namedList(named.cbegin(), named.cend());
        namedList.sort();
        QCOMPARE(securities, namedList);
    }

    // Which aggregate each QIF action becomes and how its money is signed.
    void standardInvestmentRecordsOfQifActions()
    {
        const QString python = FindOfxparsePython();
        if (python.isEmpty())
            QSKIP("python3 with ofxparse not found");
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        QCOMPARE(Convert(config.path(), kData + QStringLiteral("investment-actions.qif"), out,
                         {QStringLiteral("--standard-investments")})
                     .ExitCode,
                 0);
        const TRun parsed = Run(python, {QStringLiteral("-c"), QString::fromLatin1(kOfxparseDump), out},
                                QProcessEnvironment::systemEnvironment());
        QVERIFY2(parsed.ExitCode == 0, parsed.Stderr.constData());
        QStringList found;
        QStringList securities;
        for (const QString &line : QString::fromUtf8(parsed.Stdout).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringList f = line.split(QLatin1Char(' '));
            if (f.value(0) == QLatin1String("S"))
                securities << f.value(1);
            else if (f.size() == 7)
                found << f.mid(2).join(QLatin1Char(' '));  // without the generated FITID
        }
        found.sort();
        // date type total units unitprice
        const QStringList expected = {
            "20240102 buystock -260.00 10 25.5",  // Buy: the price, quantity and commission of the record
            "20240103 buymf -501.25 50.125 10",   // BuyX of a fund of the security list
            "20240104 sellstock 115.00 -4 30",    // Sell: units go down
            "20240105 reinvest -15.30 1.5 10.2",  // ReinvDiv
            "20240106 income 12.00 0 0",          // Div
            "20240107 bank 1.23 0 0",             // IntInc without a security: cash
            "20240108 invexpense -3.00 0 0",      // MiscExp
            "20240109 margininterest -2.50 0 0",  // MargInt
            "20240110 retofcap 7.00 0 0",         // RtrnCap
            "20240111 transfer 0.00 5 40",        // ShrsIn
            "20240112 transfer 0.00 -2 0",        // ShrsOut
            "20240113 split 0.00 0 0",            // StkSplit
            "20240114 bank 1000.00 0 0",          // XIn
            "20240115 bank -400.00 0 0",          // XOut: the total is written without sign
            "20240116 income 20.00 0 0",          // CGLongX
            "20240117 bank -99.00 0 0",           // Buy that names no security: its money still moves
        };
        QCOMPARE(found, expected);
        // Tickers of the security list; Globex has none and gets one made from its name.
        QCOMPARE(securities.size(), 3);
        QVERIFY(securities.contains(QStringLiteral("ACME")));
        QVERIFY(securities.contains(QStringLiteral("HBF")));
        const QStringList lines = WrittenLines(out);
        QVERIFY(lines.indexOf(QStringLiteral("<MFINFO>")) > lines.indexOf(QStringLiteral("<SECLIST>")));
        // libofx lists cash moves after the security transactions.
        QVERIFY(lines.lastIndexOf(QStringLiteral("</INVBANKTRAN>")) > lines.lastIndexOf(QStringLiteral("</SPLIT>")));
    }
};

QTEST_GUILESS_MAIN(TestOfxdumpReadsOutput)
#include "tst_OfxdumpReadsOutput.moc"
