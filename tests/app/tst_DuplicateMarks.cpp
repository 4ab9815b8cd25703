#include "app/ConversionWorkflow.h"
#include "app/DuplicateMarks.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QtTest>

namespace {

QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray QifRow(int day, const char *amount, const char *payee)
{
    return QByteArray("D01/") + QByteArray::number(day).rightJustified(2, '0') + "/2024\nT" + amount + "\nP" + payee
           + "\n^\n";
}

// 1 to 15 January, two coffees on the 12th.
QByteArray FirstHalf()
{
    return "!Type:Bank\n" + QifRow(2, "-40.00", "Grocer") + QifRow(10, "-12.00", "Book Shop")
           + QifRow(12, "-3.20", "Cafe") + QifRow(12, "-3.20", "Cafe") + QifRow(14, "-25.00", "Fuel Station")
           + QifRow(15, "-9.99", "Streaming");
}

// 10 to 31 January: the overlap again, one coffee more on the 12th, and
// the fuel posted two days later under a longer name.
QByteArray SecondHalf()
{
    return "!Type:Bank\n" + QifRow(10, "-12.00", "Book Shop") + QifRow(12, "-3.20", "Cafe")
           + QifRow(12, "-3.20", "Cafe") + QifRow(12, "-3.20", "Cafe") + QifRow(15, "-9.99", "Streaming")
           + QifRow(16, "-25.00", "Fuel Station 0042 Main St") + QifRow(28, "-60.00", "Rent");
}

QByteArray OfxOf(const QByteArray &account, const QList<QByteArray> &rows)
{
    QByteArray body;
    for (const QByteArray &r : rows)
        body += "<STMTTRN>" + r + "</STMTTRN>";
    return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
           "<BANKACCTFROM><BANKID>123<ACCTID>"
           + account + "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>" + body
           + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

// "symbol:checked" for each row in load order.
QStringList MarksOf(const TConversionWorkflow &w)
{
    QStringList out;
    for (int row = 0; row < w.RowCount(); ++row) {
        const TDuplicateMark &m = w.RowMark(row);
        QString s = TDuplicateMarks::Symbol(m.Kind);
        if (m.ConvertedBefore >= 0)
            s += QLatin1Char('c');
        out << s + (w.IsRowChecked(row) ? QStringLiteral("+") : QStringLiteral("-"));
    }
    return out;
}

} // namespace

class TestDuplicateMarks : public QObject
{
    Q_OBJECT

private:
    std::optional<TTestEnvironment> FEnv;

    bool Load(TConversionWorkflow &w, const QString &name, const QByteArray &bytes)
    {
        return w.LoadStatementFile(WriteFile(FEnv->Path(name), bytes)).Ok();
    }

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void overlappingFiles()
    {
        TConversionWorkflow w;
        QVERIFY(Load(w, QStringLiteral("jan1.qif"), FirstHalf()));
        // One file alone has no duplicates, not even its two coffees.
        QCOMPARE(MarksOf(w), QStringList(6, QStringLiteral("+")));
        QVERIFY(Load(w, QStringLiteral("jan2.qif"), SecondHalf()));
        const QStringList expected = {
            "+",  "=+", "=+", "=+", "?+", "=+",                          // the first file's rows keep their checks
            "=-", "=-", "=-", "+",  "=-", "?+", "+"};                   // later copies unchecked; "?" kept
        QCOMPARE(MarksOf(w), expected);
        const TDuplicateCounts counts = w.DuplicateCounts();
        QCOMPARE(counts.SameId, 4);
        QCOMPARE(counts.Likely, 1);

        // The tooltip names the twin; the Dup column's sort brings twins together.
        QCOMPARE(w.RowDuplicateNote(6), QStringLiteral("also in jan1.qif, row 2, 2024-01-10"));
        QCOMPARE(w.RowDuplicateNote(11), QStringLiteral("also in jan1.qif, row 5, 2024-01-14"));
        w.SortRows(TConversionWorkflow::kDuplicateColumn, TSortDirection::Ascending);
        for (int row = 0; row < 10; row += 2) {
            QCOMPARE(w.RowMark(row).Group, w.RowMark(row + 1).Group);
            QCOMPARE(w.RowMark(row + 1).Twin, w.RowTransaction(row)->Row() - 1);
        }
        // Marks and check marks survive a sort and a new payee mapping.
        w.Settings().PayeeMapping = {QStringLiteral("Cafe=Coffee")};
        w.RepopulateItems();
        QCOMPARE(w.RowMark(1).Kind, TDuplicateKind::SameId);
        QVERIFY(!w.IsRowChecked(1));

        // Under drop the later copies go; the "?" row stays.
        w.Settings().Output.DropDuplicates = true;
        const QString out = FEnv->Path(QStringLiteral("out.qfx"));
        w.SetAllChecked(true);
        const TSaveResult saved = w.Convert(out);
        QVERIFY(saved.Written);
        QCOMPARE(saved.Transactions, 9);
        QCOMPARE(saved.DuplicatesLeftOut, 4);

        // Cleared, the marks go.
        w.ClearListView();
        QVERIFY(Load(w, QStringLiteral("jan2.qif"), SecondHalf()));
        QCOMPARE(MarksOf(w), QStringList(7, QStringLiteral("+")));
    }

    // The file's own FITIDs pair as "="; a QIF copy of an OFX row pairs as
    // "≈" (same day, amount and payee); another account never pairs.
    void kindsAcrossFormats_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<QStringList>("marks");

        const QByteArray row1 = "<TRNTYPE>DEBIT<DTPOSTED>20240112<TRNAMT>-3.20<FITID>X1<NAME>Cafe";
        const QByteArray row2 = "<TRNTYPE>DEBIT<DTPOSTED>20240113<TRNAMT>-8.00<FITID>X2<NAME>Cinema";
        QTest::newRow("same fitid, another payee text")
            << OfxOf("1234", {row1}) << OfxOf("1234", {QByteArray(row1).replace("Cafe", "CAFE 0012"), row2})
            << QStringLiteral("b.ofx") << QStringList{"=+", "=-", "+"};
        QTest::newRow("qif copy of an ofx row")
            << OfxOf("10000001", {row1}) << QByteArray("!Type:Bank\n" + QifRow(12, "-3.20", "cafe"))
            << QStringLiteral("b.qif") << QStringList{QString(QChar(0x2248)) + "+", QString(QChar(0x2248)) + "-"};
        QTest::newRow("other account") << OfxOf("1234", {row1}) << OfxOf("9999", {row1}) << QStringLiteral("b.ofx")
                                       << QStringList{"+", "+"};
    }

    void kindsAcrossFormats()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, secondName);
        QFETCH(QStringList, marks);
        TConversionWorkflow w;
        QVERIFY(Load(w, QStringLiteral("a.ofx"), first));
        QVERIFY(Load(w, secondName, second));
        QCOMPARE(MarksOf(w), marks);
    }

    void payeesAlike_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("alike");
        QTest::newRow("prefix") << "Fuel Station" << "FUEL STATION 0042 MAIN ST" << true;
        QTest::newRow("shared word") << "POS AMAZON MKTPLACE" << "Amazon.com" << true;
        QTest::newRow("short words only") << "AB CD" << "AB EF" << false;
        QTest::newRow("different") << "Grocer" << "Cinema" << false;
        QTest::newRow("one empty") << "" << "Cinema" << false;
    }

    void payeesAlike()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, alike);
        QCOMPARE(TDuplicateMarks::PayeesAlike(a, b), alike);
        QCOMPARE(TDuplicateMarks::PayeesAlike(b, a), alike);
    }

    // One file alone is never marked, but a FITID it repeats is written
    // with ".n", and the row's note says so, with or without a history.
    void repeatedFitIdInOneFile()
    {
        const QByteArray row = "<TRNTYPE>DEBIT<DTPOSTED>20240112<TRNAMT>-3.20<FITID>X1<NAME>Cafe";
        const QByteArray other = "<TRNTYPE>DEBIT<DTPOSTED>20240113<TRNAMT>-8.00<FITID>X2<NAME>Cinema";
        for (const bool history : {false, true}) {
            TConversionWorkflow w;
            if (history)
                w.SetHistoryFolder(FEnv->Path(QStringLiteral("history")));
            QVERIFY(Load(w, QStringLiteral("a.ofx"), OfxOf("1234", {row, other, row})));
            QCOMPARE(MarksOf(w), QStringList(3, QStringLiteral("+")));
            QCOMPARE(w.RowMark(0).Renamed, 0u);
            QCOMPARE(w.RowMark(2).Renamed, 1u);
            QCOMPARE(w.RowDuplicateNote(1), QString());
            QVERIFY2(w.RowDuplicateNote(2).contains(QLatin1String("X1.1")), qPrintable(w.RowDuplicateNote(2)));
        }
    }

    void convertedBefore()
    {
        const QString history = FEnv->Path(QStringLiteral("history"));
        const QString out = FEnv->Path(QStringLiteral("jan.qfx"));
        {
            TConversionWorkflow w;
            w.SetHistoryFolder(history);
            QVERIFY(Load(w, QStringLiteral("jan1.qif"), FirstHalf()));
            // A save that fails records nothing.
            QVERIFY(!w.Convert(FEnv->Path(QStringLiteral("missing/folder/x.qfx"))).Written);
            QVERIFY(QDir(history).entryList(QDir::Files).isEmpty());
            QVERIFY(w.Convert(out).Written);
        }
        TConversionWorkflow w;
        w.SetHistoryFolder(history);
        QVERIFY(Load(w, QStringLiteral("jan1.qif"), FirstHalf()));
        QCOMPARE(MarksOf(w), QStringList(6, QStringLiteral("c-")));
        QCOMPARE(w.DuplicateCounts().ConvertedBefore, 6);
        QCOMPARE(w.RowDuplicateNote(0), QStringLiteral("converted before (jan.qfx, 2024-06-15)"));
        // The second download: its shared rows were converted, the rest not.
        QVERIFY(Load(w, QStringLiteral("jan2.qif"), SecondHalf()));
        QCOMPARE(MarksOf(w).mid(6), (QStringList{"=c-", "=c-", "=c-", "+", "=c-", "?+", "+"}));

        // Converted again, the rows keep their first conversion and the
        // history grows by the new rows only.
        const QStringList files = QDir(history).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const qint64 size = QFileInfo(QDir(history).filePath(files.first())).size();
        w.SetAllChecked(true);
        QVERIFY(w.Convert(FEnv->Path(QStringLiteral("feb.qfx"))).Written);
        QCOMPARE(QFileInfo(QDir(history).filePath(files.first())).size(),
                 size + qint64(QByteArray("conversion\t2024-06-15\tfeb.qfx\n").size()) + 3 * 17);

        // Forgotten, the rows are no longer converted before.
        w.ForgetHistoryOfLoadedAccounts();
        QCOMPARE(w.DuplicateCounts().ConvertedBefore, 0);
        TConversionWorkflow again;
        again.SetHistoryFolder(history);
        QVERIFY(Load(again, QStringLiteral("jan1.qif"), FirstHalf()));
        QCOMPARE(MarksOf(again), QStringList(6, QStringLiteral("+")));
    }
};

QTEST_GUILESS_MAIN(TestDuplicateMarks)
#include "tst_DuplicateMarks.moc"
