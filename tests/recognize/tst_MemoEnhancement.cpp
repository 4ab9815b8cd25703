/*
 * Checks how EnhanceMemo rearranges the payee and memo of a transaction when one of them begins
 * with a generic bank phrase. The table gives both texts before and after, and the test slot sets
 * them on a transaction, runs the function and reads them back. A last slot covers a transaction
 * on which nothing was set.
 */
#include "model/ParsedTransaction.h"
#include "recognize/MemoEnhancement.h"

#include <QtTest>

class tst_MemoEnhancement : public QObject
{
    Q_OBJECT

private slots:
    void enhanceMemo_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("newPayee");
        QTest::addColumn<QString>("newMemo");

        QTest::newRow("phrase alone: memo becomes payee")
            << "POS PURCHASE" << "STARBUCKS 123" << "STARBUCKS 123" << "STARBUCKS 123";
        QTest::newRow("phrase alone, other spelling")
            << "debit card  Purchase:" << "SHELL" << "SHELL" << "SHELL";
        // The memo moves to the front as payee, and the old payee is appended to it: "SHELL" and
        // "POS PURCHASE 0415" make the new memo.
        QTest::newRow("phrase first: payee and memo swap")
            << "POS PURCHASE 0415" << "SHELL" << "SHELL" << "SHELL POS PURCHASE 0415";
        // With an empty memo there is nothing to swap in, so the payee must not be lost.
        QTest::newRow("phrase first, no memo")
            << "POS PURCHASE 0415" << "" << "POS PURCHASE 0415" << "";
        // Here the payee stays, and is also put before the memo.
        QTest::newRow("memo starts with phrase")
            << "ACME" << "BILL PAYMENT 55" << "ACME" << "ACME BILL PAYMENT 55";
        QTest::newRow("same texts left alone")
            << "BILL PAYMENT 55" << "BILL PAYMENT 55" << "BILL PAYMENT 55" << "BILL PAYMENT 55";
        QTest::newRow("phrase not at start")
            << "ATM POS PURCHASE" << "SHELL" << "ATM POS PURCHASE" << "SHELL";
        QTest::newRow("blank runs reduced")
            << "ACME   STORE" << "ref    9" << "ACME STORE" << "ref 9";
    }

    void enhanceMemo()
    {
        QFETCH(QString, payee);
        QFETCH(QString, memo);
        QFETCH(QString, newPayee);
        QFETCH(QString, newMemo);

        // A text seen before is answered from what was worked out for it
        // then: the second transaction must come out as the first.
        for (int time = 0; time < 2; ++time) {
            // A fresh object for each pass, so only state kept outside the transaction can carry
            // over.
            TParsedTransaction t;
            t.SetPayee(payee);
            t.SetMemo(memo);
            EnhanceMemo(t);
            QCOMPARE(t.Payee(), newPayee);
            QCOMPARE(t.Memo(), newMemo);
            // The main window maps the payee again when it lists the transaction.
            QCOMPARE(t.MappedPayee(), payee);
        }
    }

    void untouched()
    {
        TParsedTransaction t;
        EnhanceMemo(t);
        // Writing back unchanged empty texts must not mark the transaction as touched.
        QVERIFY(!t.isTouched());
    }
};

QTEST_GUILESS_MAIN(tst_MemoEnhancement)
#include "tst_MemoEnhancement.moc"
