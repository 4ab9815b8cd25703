// The reader: accounts per account value, the reference as FITID only when
// unique, the newest row's balance, and rows that cannot be read.
#include "formats/CSVReader.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QTest>

#include <bit>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs short CSV texts through detection and the reader, and checks the transactions and accounts
// that come out. Read does both steps: it builds a mapping from an optional profile, detects, and
// collects what the reader hands to its callback in a TRead, which owns those transactions for the
// length of the test. Whether a profile is given also decides how strict the reader is about rows
// it cannot read. The last test leaves the reader out and checks single amount cells.
struct TRead
{
    // Kept beside the transactions because counts, skipped and failed rows and the problem text
    // are reported here, even when nothing is handed over.
    TCSVReadResult Result;
    std::vector<std::unique_ptr<TParsedTransaction>> Transactions;
};

TRead Read(const QString &text, const QString &profile = QString())
{
    // Without a profile the mapping stays empty and detection has to find the columns itself.
    TCSVMapping mapping;
    // The version line is put in front here, so a test gives just the sections it is about.
    if (!profile.isEmpty())
        mapping = TCSVMapping::FromProfile(TCSVProfile::FromText(QStringLiteral("[profile]\nversion = 1\n") + profile));
    const TCSVDetection d = TCSVDetector::DetectText(text, mapping);
    TRead read;
    // The path serves as a name here; its last part turns up as the account's file name. The third
    // argument tells the reader that a profile is in use, which makes an unreadable row fail the
    // load.
    read.Result = TCSVReader::Read(d, QStringLiteral("/x/statement.csv"), !profile.isEmpty(), {},
                                   [&](TParsedTransaction *T) { read.Transactions.emplace_back(T); });
    return read;
}

} // namespace

class TestCSVReader : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void referenceIsFitIdWhenUnique_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("used");
        QTest::newRow("unique") << "A1,A2,A3" << true;
        // A1 comes twice, so the column as a whole does not identify rows, and A2 is not used
        // either although it is unique.
        QTest::newRow("one repeated") << "A1,A2,A1" << false;
        // One row without an id is enough to drop the ids of the other two.
        QTest::newRow("one missing") << "A1,,A3" << false;
    }

    void referenceIsFitIdWhenUnique()
    {
        QFETCH(QString, ids);
        QFETCH(bool, used);
        QString text = QStringLiteral("Date,Transaction ID,Description,Amount\n");
        int day = 13;
        // split keeps empty parts, so "A1,,A3" still makes three rows, the middle one with an
        // empty id cell.
        for (const QString &id : ids.split(QLatin1Char(',')))
            text += QStringLiteral("2024-01-%1,%2,Shop,-1.00\n").arg(day++).arg(id);
        const TRead r = Read(text);
        QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Problem));
        QCOMPARE(int(r.Transactions.size()), 3);
        const QStringList expected = ids.split(QLatin1Char(','));
        // All or nothing: when the ids are not used, each of the three references must be empty,
        // not just the repeated or missing one.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(r.Transactions[size_t(i)]->Reference(), used ? expected[i] : QString());
    }

    void oneAccountPerValue()
    {
        const TRead r = Read(QStringLiteral("Date,Account Name,Amount\n"
                                            "2024-01-13,Checking,-5.00\n2024-01-14,Savings,5.00\n2024-01-15,Checking,-1.00\n"));
        QCOMPARE(int(r.Transactions.size()), 3);
        TParsedAccount *checking = r.Transactions[0]->Account();
        // Pointers are compared, so this asks for the same account object. The Savings row stands
        // between the two Checking rows, so accounts must be found by value and not by runs of
        // equal rows.
        QCOMPARE(r.Transactions[2]->Account(), checking);
        QVERIFY(r.Transactions[1]->Account() != checking);
        QCOMPARE(checking->AccountName(), QStringLiteral("Checking"));
        QCOMPARE(checking->FileName(), QStringLiteral("statement.csv"));
        // Without an account column, one account for the file.
        const TRead one = Read(QStringLiteral("Date,Amount\n2024-01-13,-5.00\n2024-01-14,5.00\n"));
        QCOMPARE(one.Transactions[0]->Account(), one.Transactions[1]->Account());
    }

    // The ledger balance is the newest row's: on the newest date the first
    // row when the file lists the newest first, else the last.
    void newestBalance_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<double>("balance");
        // Two rows share the newest date, 15 January. The file runs from new to old, so the first
        // of them, 99.00, is the latest state and not 100.00.
        QTest::newRow("newest first") << "2024-01-15,-1.00,99.00|2024-01-15,-2.00,100.00|2024-01-13,-5.00,102.00" << 99.0;
        // The same rows turned round: now the last row of the newest date holds the latest
        // balance, again 99.00.
        QTest::newRow("oldest first") << "2024-01-13,-5.00,102.00|2024-01-15,-2.00,100.00|2024-01-15,-1.00,99.00" << 99.0;
        // The newest date is in the middle, so taking simply the first or last row would give
        // 102.00 or 107.00 instead of 100.00.
        QTest::newRow("out of order") << "2024-01-14,-5.00,102.00|2024-01-20,-2.00,100.00|2024-01-13,-1.00,107.00" << 100.0;
    }

    void newestBalance()
    {
        QFETCH(QString, rows);
        QFETCH(double, balance);
        const TRead r = Read(QStringLiteral("Date,Amount,Balance\n") + rows.split(QLatin1Char('|')).join(QLatin1Char('\n')));
        QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Problem));
        // There is no account column, so the rows share one account and the first transaction
        // leads to it.
        QCOMPARE(r.Transactions[0]->Account()->Balance(), balance);
    }

    // Automatic: a row whose date or amount cannot be read is left out and
    // named by its line. With a profile it fails the load and nothing is
    // handed over, unless a skip-if rule covers it.
    void unreadableRows()
    {
        const QString text = QStringLiteral("Date,Status,Amount\n2024-01-13,BOOKED,-5.00\n2024-01-14,HELD,n/a\n"
                                            "2024-01-15,BOOKED,-1.00\n");
        const TRead automatic = Read(text);
        QVERIFY(automatic.Result.Ok());
        QCOMPARE(int(automatic.Transactions.size()), 2);
        QCOMPARE(automatic.Result.Failed.size(), 1);
        QCOMPARE(automatic.Result.Failed[0].Line, 3);
        QCOMPARE(automatic.Result.Failed[0].Reason, QStringLiteral("'n/a' is no amount"));

        const TRead strict = Read(text, QStringLiteral("[columns]\ndate = Date\namount = Amount\n"));
        QCOMPARE(int(strict.Transactions.size()), 0);
        QCOMPARE(strict.Result.Problem, QStringLiteral("1 row(s) cannot be read (line 3: 'n/a' is no amount); "
                                                       "a skip-if rule of the profile may leave them out"));

        // The pattern is lower case and the cell says HELD, so the match ignores case. The rule is
        // applied before the bad amount can count as a failure.
        const TRead skipped = Read(text, QStringLiteral("[rows]\nskip-if = Status ~ ^he"));
        QVERIFY2(skipped.Result.Ok(), qPrintable(skipped.Result.Problem));
        QCOMPARE(int(skipped.Transactions.size()), 2);
        QCOMPARE(skipped.Result.Skipped, 1);
        // The header counts as preamble, so the parts add up to the lines: 2 + 1 + 1 = 4.
        QCOMPARE(skipped.Result.Summary(), QStringLiteral("4 lines: 2 transactions, 1 preamble, 1 skipped"));
    }

    void amountModes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QList<double>>("amounts");
        using A = QList<double>;
        QTest::newRow("debit and credit") << "Date,Debit,Credit\n2024-01-13,5.00,\n2024-01-14,,7.50\n" << "" << A{-5, 7.5};
        // The sign in a debit cell must not be applied twice: -5.00 is money out just like 5.00 in
        // the row above, not 5 in.
        QTest::newRow("debit written negative") << "Date,Debit,Credit\n2024-01-13,-5.00,\n2024-01-14,,7.50\n" << "" << A{-5, 7.5};
        // Af and Bij are understood without a profile. The amounts are quoted because their
        // decimal comma is also the separator.
        QTest::newRow("sign column") << "Date,Af Bij,Bedrag\n20240113,Af,\"5,00\"\n20240114,Bij,\"7,50\"\n" << "" << A{-5, 7.5};
        // No amount is negative and nothing else gives a direction, yet the purchases must come
        // out as money spent.
        QTest::newRow("card charges positive") << "Date,Merchant,Amount\n2024-01-13,Shop,5.00\n2024-01-14,Cafe,7.50\n" << "" << A{-5, -7.5};
        // The profile's word wins over the guess: the same kind of file as above now gives +5.
        QTest::newRow("profile says no reverse") << "Date,Merchant,Amount\n2024-01-13,Shop,5.00\n" << "[amounts]\nreverse = false" << A{5};
        // OUT and IN get their meaning from the profile, which also has to name the column they
        // are in.
        QTest::newRow("own sign words") << "Date,Dir,Amount\n2024-01-13,OUT,5.00\n2024-01-14,IN,7.50\n"
                                        << "[columns]\nsign = Dir\n[amounts]\nsign-debit-values = OUT\nsign-credit-values = IN" << A{-5, 7.5};
    }

    void amountModes()
    {
        QFETCH(QString, text);
        QFETCH(QString, profile);
        QFETCH(QList<double>, amounts);
        const TRead r = Read(text, profile);
        QVERIFY2(r.Result.Ok(), qPrintable(r.Result.Problem));
        QList<double> got;
        // In minus out gives one signed number, so a case need not say which of the two fields was
        // filled.
        for (const auto &T : r.Transactions)
            got << T->AmountIn() - T->AmountOut();
        QCOMPARE(got, amounts);
    }

    // A cell of a column whose decimal mark is known reads to the double
    // nearest its text, bit for bit (a positive zero for "-0,00"), however
    // many digits or marks it has; beyond the largest amount it is none.
    void amountCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands and comma") << "-1.234.567,891" << "," << true << -1234567.891;
        QTest::newRow("tenth") << "0,1" << "," << true << 0.1;
        // 2.675 has no exact binary form; the result must be the same nearest double the compiler
        // picks for the literal.
        QTest::newRow("halfway in binary") << "2,675" << "," << true << 2.675;
        QTest::newRow("negative zero") << "-0,00" << "," << true << 0.0;
        QTest::newRow("fourteen digits") << "123456789012,34" << "," << true << 123456789012.34;
        // Without its point the number has 17 digits, more than a double holds exactly, so reading
        // the digits as a double and then dividing could miss the nearest value.
        QTest::newRow("seventeen digits") << "9007199254.7409934" << "." << true << 9007199254.7409934;
        QTest::newRow("point, comma thousands") << "1,234.50" << "." << true << 1234.5;
        QTest::newRow("apostrophe thousands") << "11'373.94" << "." << true << 11373.94;
        QTest::newRow("blank thousands") << "1 234,56" << "," << true << 1234.56;
        // Ten to the twelfth is refused, while 123456789012,34 above, just as plain a number, is
        // read.
        QTest::newRow("above the largest") << "1000000000000,00" << "," << false << 0.0;
        QTest::newRow("text") << "n/a" << "," << false << 0.0;
    }

    void amountCells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, mark);
        QFETCH(bool, read);
        QFETCH(double, value);
        double v = -1;
        QCOMPARE(TCSVDetector::ReadAmount(cell, mark.at(0), v), read);
        // QCOMPARE on doubles allows a small difference and takes -0.0 for 0.0; comparing the bits
        // does neither. A refused cell has no value to compare.
        if (read)
            QCOMPARE(std::bit_cast<quint64>(v), std::bit_cast<quint64>(value));
    }
};

QTEST_GUILESS_MAIN(TestCSVReader)
#include "tst_CSVReader.moc"
