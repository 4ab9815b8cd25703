/*
 * Exercises the parsed account: how it classifies a type word, joins its IDs, spreads a balance
 * over its transactions, tracks their date range and owns them. Building a transaction with an
 * account lists it there; deleting the transaction takes it out again, and deleting the account
 * destroys those still listed. Accounts enter a global registry when constructed, so many tests
 * simply leave them on the heap for cleanup to destroy. The one exception is the test of
 * destruction at process exit.
 */
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

// Records the order in which transactions are destroyed.
class TLoggedTransaction : public TParsedTransaction
{
public:
    TLoggedTransaction(TParsedAccount *account, QList<int> &log, int id)
        : TParsedTransaction(account), FLog(log), FId(id)
    {
    }
    // This body runs before the base destructor, so the ID is logged before the base part is torn
    // down.
    ~TLoggedTransaction() override { FLog << FId; }

private:
    // A reference, because the transactions of one test append to the same list; that list has to
    // outlive them.
    QList<int> &FLog;
    int FId;
};

// Gives 13:00 on a day of March 2024, as 13/24 of a day is one in the afternoon. Day(5) is about
// 45356.54. The result is not 0, so it cannot be mistaken for a missing date.
TDate Day(int d) { return DateUtil::Encode(2024, 3, d) + 13.0 / 24.0; }

} // namespace

class tst_ParsedAccount : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void accountType_data();
    void accountType();
    void accountId_data();
    void accountId();
    void applyBalance_data();
    void applyBalance();
    void dateRangeFollowsLateDates();
    void dateRangeAfterRemovals();
    void dateRangeMatchesImmediateRefresh();
    void destructorDestroysLastFirst();
    void addTransactionOnce();
    void transactionMovesBetweenAccounts();
    void registryListsLiveAccounts();
    void millionStyleLoadAndDestroy_data();
    void millionStyleLoadAndDestroy();
    // Qt Test runs the slots in the order of declaration. A test placed after this one would find
    // two accounts still registered, while registryListsLiveAccounts, for one, expects none at its
    // start.
    void registryDestroysLeftoversAtExit();
};

void tst_ParsedAccount::cleanup()
{
    // Runs after each data row too, and also when a test stops early at a failed comparison, so
    // its accounts do not spill into the next test.
    if (qstrcmp(QTest::currentTestFunction(), "registryDestroysLeftoversAtExit") != 0)
        ClearAccountRegistry();
}

void tst_ParsedAccount::accountType_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("code");

    // The word "card" alone does not decide: "Debit card" gives 1, while "Credit Card" gives 2. A
    // text that fits no rule gives 0, as the empty word does.
    QTest::newRow("debit card is a bank") << "Debit card" << 1;
    QTest::newRow("checking") << "CHECKING" << 1;
    QTest::newRow("credit union") << "CreditUnion" << 1;
    QTest::newRow("american express") << "American Express" << 2;
    QTest::newRow("credit card with blank") << "Credit Card" << 2;
    QTest::newRow("mastercard") << "MasterCard" << 2;
    // Only the joined word counts as a credit line: "CREDITLINE" gives 7, but these separate words
    // give 0 and do not fall back to the card code 2 either.
    QTest::newRow("line of credit") << "Line of credit" << 0;
    QTest::newRow("creditline") << "CREDITLINE" << 7;
    QTest::newRow("savings") << "SAVINGS" << 8;
    QTest::newRow("money market") << "MONEYMRKT" << 0;
    QTest::newRow("cash management") << "Cash management" << 3;
    QTest::newRow("investment") << "Invst" << 4;
    // Both words occur here, so the order of the rules decides; trying the cash rule first would
    // turn 1 into 3.
    QTest::newRow("bank rule before cash rule") << "Cash bank" << 1;
    QTest::newRow("empty") << "" << 0;
}

void tst_ParsedAccount::accountType()
{
    QFETCH(QString, word);
    QFETCH(int, code);
    QCOMPARE(int(TParsedAccount::GetAccountType(word)), code);
}

void tst_ParsedAccount::accountId_data()
{
    QTest::addColumn<QString>("accountId");
    QTest::addColumn<QString>("subAccountId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("account only") << "123" << "" << "123";
    QTest::newRow("sub-account only") << "" << "77" << "77";
    QTest::newRow("both differ") << "123" << "77" << "123-77";
    QTest::newRow("both equal") << "123" << "123" << "123";
    // IDs that differ only in case count as different, so both are kept and joined.
    QTest::newRow("compared exactly") << "ab1" << "AB1" << "ab1-AB1";
}

void tst_ParsedAccount::accountId()
{
    QFETCH(QString, accountId);
    QFETCH(QString, subAccountId);
    QFETCH(QString, expected);

    // Lives on the stack, so its destructor has taken it out of the registry before cleanup
    // destroys what is listed there.
    TParsedAccount a("x.ofx");
    a.SetAccountID(accountId);
    a.SetSubAccountID(subAccountId);
    QCOMPARE(a.GetAccountID(), expected);
}

// In the first row the last transaction takes the stated 1000, and the one before it gets 1000 -
// (-20) = 1020: walking back in time undoes the later amount.
void tst_ParsedAccount::applyBalance_data()
{
    QTest::addColumn<QChar>("decimalSeparator");
    QTest::addColumn<QString>("rawBalance");
    QTest::addColumn<double>("startBalance");
    QTest::addColumn<bool>("fromBeginning");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<double>("firstBalance");
    QTest::addColumn<double>("secondBalance");
    QTest::addColumn<double>("accountBalance");

    // Transactions +50 then -20 in list order.
    QTest::newRow("oldest first (OFX)") << QChar('.') << "1000.00" << 0.0 << false << false << 1020.0 << 1000.0 << 1000.0;
    // The newest comes first here, so the list starts at 1000 and the older transaction after it
    // gets 1000 - 50 = 950.
    QTest::newRow("newest first (OFX)") << QChar('.') << "1000.00" << 0.0 << true << true << 1000.0 << 950.0 << 1000.0;
    // Without a raw balance the sum starts at the account's own 30: the first transaction shows
    // 30, the second 30 + 50 = 80, and the account stays at 30.
    QTest::newRow("QIF running sum") << QChar('.') << "" << 30.0 << true << false << 30.0 << 80.0 << 30.0;
    // Blanks around the number are ignored, and the comma is read as the decimal separator passed
    // in.
    QTest::newRow("decimal comma") << QChar(',') << " 1000,50 " << 0.0 << false << false << 1020.5 << 1000.5 << 1000.5;
    QTest::newRow("negative with exponent") << QChar('.') << "-1e3" << 0.0 << false << false << -980.0 << -1000.0 << -1000.0;
    // Text that is not a plain number is ignored and the balance set beforehand is used: 7 for the
    // last transaction and 7 + 20 = 27 for the first.
    QTest::newRow("thousands separator is not plain") << QChar('.') << "1,000.00" << 7.0 << false << false << 27.0 << 7.0 << 7.0;
    QTest::newRow("other locale's separator") << QChar(',') << "1000.00" << 7.0 << false << false << 27.0 << 7.0 << 7.0;
    QTest::newRow("sign alone") << QChar('.') << "-" << 7.0 << false << false << 27.0 << 7.0 << 7.0;
}

void tst_ParsedAccount::applyBalance()
{
    QFETCH(QChar, decimalSeparator);
    QFETCH(QString, rawBalance);
    QFETCH(double, startBalance);
    QFETCH(bool, fromBeginning);
    QFETCH(bool, backwards);
    QFETCH(double, firstBalance);
    QFETCH(double, secondBalance);
    QFETCH(double, accountBalance);

    auto *a = new TParsedAccount("b.ofx");
    a->SetRawBalance(rawBalance);
    // Set in each row to show which figure wins: a raw balance that can be read replaces this one,
    // otherwise this one stands.
    a->SetBalance(startBalance);
    auto *first = new TParsedTransaction(a);
    first->SetAmount(50);
    auto *second = new TParsedTransaction(a);
    second->SetAmount(-20);
    a->ApplyBalance(fromBeginning, backwards, decimalSeparator);
    QCOMPARE(first->Balance(), firstBalance);
    QCOMPARE(second->Balance(), secondBalance);
    QCOMPARE(a->Balance(), accountBalance);
}

void tst_ParsedAccount::dateRangeFollowsLateDates()
{
    // The QIF reader binds a transaction to its account before the date line.
    auto *a = new TParsedAccount("r.qif");
    auto *t1 = new TParsedTransaction(a);
    auto *t2 = new TParsedTransaction(a);
    auto *t3 = new TParsedTransaction(a);
    // Transactions without dates leave both ends at 0.
    QCOMPARE(a->MinDate(), 0.0);
    QCOMPARE(a->MaxDate(), 0.0);
    // The dates arrive out of order, so neither end can be taken from a position in the list.
    t1->SetDate(Day(5));
    t2->SetDate(Day(1));
    t3->SetDate(Day(9));
    QCOMPARE(a->MinDate(), Day(1));
    QCOMPARE(a->MaxDate(), Day(9));

    // A transaction without a date leaves the range alone when added.
    auto *undated = new TParsedTransaction;
    a->AddTransaction(undated);
    // Zero is smaller than the real dates; counted as a date, it would drag the minimum down to 0.
    QCOMPARE(a->MinDate(), Day(1));
}

void tst_ParsedAccount::dateRangeAfterRemovals()
{
    auto *a = new TParsedAccount("r.qif");
    auto *t1 = new TParsedTransaction(a);
    t1->SetDate(Day(5));
    auto *t2 = new TParsedTransaction(a);
    t2->SetDate(Day(1));
    auto *t3 = new TParsedTransaction(a);
    t3->SetDate(Day(9));

    // Deleting a listed transaction also takes it out of its account. This one held the minimum,
    // so the range has to be worked out again from days 5 and 9.
    delete t2;
    QCOMPARE(a->MinDate(), Day(5));
    QCOMPARE(a->MaxDate(), Day(9));
    QCOMPARE(a->Transactions(), (QList<TParsedTransaction *>{t1, t3}));

    // Without a refresh a changed date only widens the range.
    t3->SetDate(Day(7));
    QCOMPARE(a->MaxDate(), Day(9));

    // The removal brings a fresh range from what is left, t3 on day 7, which also drops the
    // outdated day 9.
    a->RemoveTransaction(t1);
    QVERIFY(a->HasTransactions());
    QCOMPARE(a->MinDate(), Day(7));
    QCOMPARE(a->MaxDate(), Day(7));
    // The removed transaction still names its account and still widens it.
    QCOMPARE(t1->Account(), a);
    t1->SetDate(Day(20));
    QCOMPARE(a->MaxDate(), Day(20));
    // After RemoveTransaction the account no longer destroys t1, so the test does. As t1 is not
    // listed, its deletion brings no refresh, and day 20 survives to the last check.
    delete t1;

    // The last transaction leaving keeps the range as it was.
    delete t3;
    QVERIFY(!a->HasTransactions());
    QCOMPARE(a->MinDate(), Day(7));
    QCOMPARE(a->MaxDate(), Day(20));
}

void tst_ParsedAccount::dateRangeMatchesImmediateRefresh()
{
    // The account works its range out lazily; it must agree with refreshing
    // at every removal, whatever the mix of additions, date changes and removals.
    struct TReference
    {
        QList<TParsedTransaction *> List;
        TDate Min = 0;
        TDate Max = 0;
        // Zero means no date and must not become the minimum. The maximum needs no such guard,
        // since 0 cannot exceed it.
        void Widen(TDate d)
        {
            if (d != 0 && (Min == 0 || d < Min))
                Min = d;
            if (d > Max)
                Max = d;
        }
        // Mirrors the account's rules: a transaction that is not listed changes nothing, and
        // losing the last one keeps the range; otherwise the range is rebuilt from the rest.
        void Remove(TParsedTransaction *t)
        {
            if (!List.removeOne(t))
                return;
            if (List.isEmpty())
                return;
            Min = Max = 0;
            for (TParsedTransaction *x : std::as_const(List))
                Widen(x->Date());
        }
    };

    // The fixed seed repeats the same sequence of steps in each run, so a failure can be
    // reproduced.
    QRandomGenerator rng(20240315);
    for (int round = 0; round < 20; ++round) {
        auto *a = new TParsedAccount("fuzz.qif");
        TReference ref;
        QList<TParsedTransaction *> pointing; // removed, still naming the account
        for (int step = 0; step < 400; ++step) {
            // Of ten draws, three add, three set a date, two delete, one removes without deleting
            // and one compares. An empty list forces an addition, because the other branches pick
            // from the list.
            const int op = rng.bounded(10);
            if (op < 3 || ref.List.isEmpty()) {
                auto *t = new TParsedTransaction(a);
                ref.List << t;
                ref.Widen(0);
            } else if (op < 6) {
                // Draw 5 prefers a removed transaction, which can still widen the range of the
                // account it names.
                TParsedTransaction *t = (op == 5 && !pointing.isEmpty())
                    ? pointing.at(rng.bounded(int(pointing.size())))
                    : ref.List.at(rng.bounded(int(ref.List.size())));
                // About one date in four is 0, which clears the transaction's date but must not
                // narrow the range.
                const TDate d = rng.bounded(4) == 0 ? 0.0 : Day(1 + rng.bounded(28));
                t->SetDate(d);
                ref.Widen(d);
            } else if (op < 8) {
                TParsedTransaction *t = ref.List.at(rng.bounded(int(ref.List.size())));
                // The reference lets go first, so its list holds no pointer to a destroyed
                // transaction.
                ref.Remove(t);
                delete t;
            } else if (op < 9) {
                TParsedTransaction *t = ref.List.at(rng.bounded(int(ref.List.size())));
                ref.Remove(t);
                a->RemoveTransaction(t);
                pointing << t;
            } else {
                // Reading the range only now and then lets several changes pile up in between,
                // which is where a lazily kept range could drift from the reference.
                QCOMPARE(a->MinDate(), ref.Min);
                QCOMPARE(a->MaxDate(), ref.Max);
            }
        }
        QCOMPARE(a->Transactions(), ref.List);
        QCOMPARE(a->MinDate(), ref.Min);
        QCOMPARE(a->MaxDate(), ref.Max);
        // The removed transactions are no longer in the account's list, so deleting the account
        // would not free them. They go while the account they name still exists.
        qDeleteAll(pointing);
        delete a;
    }
}

void tst_ParsedAccount::destructorDestroysLastFirst()
{
    QList<int> log;
    auto *a = new TParsedAccount("d.qif");
    for (int i = 1; i <= 4; ++i)
        new TLoggedTransaction(a, log, i);
    // Position 1 holds ID 2. Afterwards 1, 3 and 4 are left, and the account destroys them from
    // the end: 4, 3, 1.
    delete a->Transactions().at(1);
    QCOMPARE(log, QList<int>{2});
    delete a;
    QCOMPARE(log, (QList<int>{2, 4, 3, 1}));
}

void tst_ParsedAccount::addTransactionOnce()
{
    auto *a = new TParsedAccount("o.ofx");
    auto *t = new TParsedTransaction;
    QVERIFY(!a->HasTransactions());
    a->AddTransaction(t);
    // Adding a listed transaction again has no effect; a second entry would have the account
    // destroy it twice.
    a->AddTransaction(t);
    QCOMPARE(a->Transactions().size(), 1);
    QCOMPARE(t->Account(), a);
    a->AddTransaction(nullptr);
    QCOMPARE(a->Transactions().size(), 1);

    // Taken out and added again: listed once more, at the end.
    auto *u = new TParsedTransaction(a);
    a->RemoveTransaction(t);
    a->AddTransaction(t);
    QCOMPARE(a->Transactions(), (QList<TParsedTransaction *>{u, t}));
}

void tst_ParsedAccount::transactionMovesBetweenAccounts()
{
    auto *a = new TParsedAccount("a.ofx");
    auto *b = new TParsedAccount("b.ofx");
    auto *t = new TParsedTransaction(a);
    t->SetDate(Day(3));
    auto *stay = new TParsedTransaction(a);
    stay->SetDate(Day(8));
    // Adding t to b takes it out of a, whose range is then refreshed: its minimum goes from day 3
    // to day 8.
    b->AddTransaction(t);
    QCOMPARE(a->Transactions(), QList<TParsedTransaction *>{stay});
    QCOMPARE(b->Transactions(), QList<TParsedTransaction *>{t});
    QCOMPARE(t->Account(), b);
    QCOMPARE(a->MinDate(), Day(8));
    QCOMPARE(b->MinDate(), Day(3));
    // Both accounts go; the moved transaction is destroyed once.
    delete a;
    delete b;
}

void tst_ParsedAccount::registryListsLiveAccounts()
{
    QVERIFY(AccountRegistry().isEmpty());
    auto *a = new TParsedAccount("1.qif");
    auto *b = new TParsedAccount("2.qif");
    auto *c = new TParsedAccount("3.qif");
    QCOMPARE(AccountRegistry(), (QList<TParsedAccount *>{a, b, c}));
    QCOMPARE(b->FileName(), QString("2.qif"));
    QCOMPARE(b->AccountType(), quint8(0));
    delete b;
    QCOMPARE(AccountRegistry(), (QList<TParsedAccount *>{a, c}));
    // Gives the account something to own, so the clearing also covers an account with contents.
    new TParsedTransaction(a);
    ClearAccountRegistry();
    QVERIFY(AccountRegistry().isEmpty());
}

void tst_ParsedAccount::millionStyleLoadAndDestroy_data()
{
    QTest::addColumn<bool>("receiverFirst");
    QTest::newRow("receiver destroys in list order") << true;
    QTest::newRow("account destroys them") << false;
}

void tst_ParsedAccount::millionStyleLoadAndDestroy()
{
    // Must stay linear: each destroyed transaction leaves its account and
    // the range is refreshed (a quadratic path would not finish here).
    QFETCH(bool, receiverFirst);
    const int count = 200000;
    auto *a = new TParsedAccount("big.qif");
    QList<TParsedTransaction *> received;
    received.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto *t = new TParsedTransaction(a);
        t->SetDate(Day(1 + i % 28));
        t->SetAmount(i % 2 ? 1.5 : -1.5);
        received << t;
    }
    QCOMPARE(a->Transactions().size(), count);
    QCOMPARE(a->MinDate(), Day(1));
    QCOMPARE(a->MaxDate(), Day(28));
    if (receiverFirst) {
        for (qsizetype i = 0; i < received.size(); ++i) {
            delete received.at(i);
            // At i = 100000 there are 100001 gone and 99999 left, and the next one received is now
            // at the front.
            if (i == count / 2) {
                QCOMPARE(a->Transactions().size(), count - count / 2 - 1);
                QCOMPARE(a->Transactions().first(), received.at(i + 1));
            }
        }
        // The range is that of the last one to leave.
        QVERIFY(!a->HasTransactions());
        // 199999 % 28 is 23, so the last transaction is dated day 24. Once the one before it has
        // gone it alone sets the range, and its own departure leaves that range as it was.
        QCOMPARE(a->MinDate(), Day(1 + (count - 1) % 28));
        QCOMPARE(a->MaxDate(), Day(1 + (count - 1) % 28));
    }
    // In the second row this destroys all 200000 transactions; in the first the account is already
    // empty.
    delete a;
}

void tst_ParsedAccount::registryDestroysLeftoversAtExit()
{
    // Left in the registry on purpose: the process end destroys it and its
    // transactions (a leak checker run shows whether it does).
    auto *a = new TParsedAccount("left.qif");
    new TParsedTransaction(a);
    auto *b = new TParsedAccount("left2.qif");
    new TParsedTransaction(b);
    QCOMPARE(AccountRegistry().size(), 2);
}

// The Q_OBJECT class is defined in a .cpp, so the code moc generates is included below, once the
// class is complete.
QTEST_GUILESS_MAIN(tst_ParsedAccount)
#include "tst_ParsedAccount.moc"
