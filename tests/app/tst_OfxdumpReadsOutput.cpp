// A real OFX client reads what the built program writes: libofx's ofxdump
// must accept the document without an error and find every transaction with
// its account type, date, amount and FITID.
//
// Investment statements are left out: the writer puts plain STMTTRN blocks
// straight into INVTRANLIST on purpose, and libofx's DTD allows no such
// thing there, so ofxdump reports errors for every one of them.
#include "ProgramRun.h"

#include <QtTest>

namespace {

using namespace ProgramRun;

const QString kData = QStringLiteral(FENWRAY_TEST_DATA "/app/");

// Both programs inherit the test's time zone, as the program and the client
// on one machine do.
TRun Convert(const QString &configHome, const QString &input, const QString &output)
{
    QProcessEnvironment env = TerminalEnvironment(configHome);
    // QIF dates like 03/01/2024 are read in the order of the user's locale.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    return Run(ProgramPath(), {input, output}, env);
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
};

QTEST_GUILESS_MAIN(TestOfxdumpReadsOutput)
#include "tst_OfxdumpReadsOutput.moc"
