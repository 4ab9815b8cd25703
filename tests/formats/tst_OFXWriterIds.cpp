/*
 * Checks the IDs the OFX writer gives transactions: the key bytes, their FNV-1a 64 hash, the
 * printed form and the repeat number that tells equal keys apart. The tests build transactions in
 * memory, set the fields a key is made of, and compare KeyOf() with bytes written out by hand
 * before comparing HashOf() with the hash of those bytes. The last test turns a compact row text
 * into transactions and file starts, then lets TStableIdTable number the repeats.
 */
#include "formats/OFXWriterIds.h"
#include "formats/OFXWriterSettings.h"
#include "model/Date.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QtTest>

class TestOFXWriterIds : public QObject
{
    Q_OBJECT

private:
    // Optional, so that it can be built anew for a test and torn down after it, not with the test
    // object.
    std::optional<TTestEnvironment> FEnv;

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so no row sees
    // the registries or settings of the row before.
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    // The hash is FNV-1a 64 of the key bytes as documented: other programs
    // may work the IDs out again.
    void hashIsFnv1a64OfTheKey_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QByteArray>("key");

        // Fields in order are account ID, date, amount with two decimals, text and check number,
        // each ended by 0x1F even when empty. The literal is broken after \x1F because a hex
        // escape swallows the hex digits that follow it: "\x1F2024" would be one escape.
        QTest::newRow("plain") << QStringLiteral("Corner Cafe") << QString() << QString()
                               << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "corner cafe\x1F\x1F");
        QTest::newRow("spaces and case") << QStringLiteral("  CORNER \t Cafe ") << QString() << QString()
                                         << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "corner cafe\x1F\x1F");
        // Lower-casing reaches beyond ASCII and the key is UTF-8: both "É" and "é" end as the
        // bytes C3 A9.
        QTest::newRow("accents") << QStringLiteral("Café ÉTÉ") << QString() << QString()
                                 << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "caf\xC3\xA9 \xC3\xA9t\xC3\xA9\x1F\x1F");
        // With no payee the memo takes its place, with the same folding of case and blanks.
        QTest::newRow("memo without payee") << QString() << QStringLiteral("Card  fee") << QString()
                                            << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "card fee\x1F\x1F");
        // The check number goes in without its markup and outer blanks, as 1001.
        QTest::newRow("check with markup") << QStringLiteral("Water") << QString() << QStringLiteral(" <1001><br>")
                                           << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "water\x1F" "1001\x1F");
    }

    void hashIsFnv1a64OfTheKey()
    {
        QFETCH(QString, payee);
        QFETCH(QString, memo);
        QFETCH(QString, check);
        QFETCH(QByteArray, key);
        TParsedAccount account(QStringLiteral("a.qif"));
        auto *T = new TParsedTransaction(&account);
        T->SetDate(DateUtil::AtOnePm(QDate(2024, 1, 5)));
        T->SetAmount(-3.2);
        T->SetPayee(payee);
        T->SetMemo(memo);
        T->SetCheckNum(check);
        const QString acct = QStringLiteral("001234");
        // The key is compared first, so a failure shows which field differs; two unequal hashes
        // would tell nothing.
        QCOMPARE(OFXWriterIds::KeyOf(acct, T), key);
        QCOMPARE(OFXWriterIds::HashOf(acct, T), OFXWriterIds::Fnv1a64(key.constData(), key.size()));
    }

    void knownValues()
    {
        // The published FNV-1a 64 values of "" and "a".
        QCOMPARE(OFXWriterIds::Fnv1a64("", 0), 0xcbf29ce484222325ull);
        QCOMPARE(OFXWriterIds::Fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
        // The printed form is "F" and sixteen upper-case hex digits, padded with zeros. Repeat 0
        // adds nothing, repeat 2 adds ".2".
        QCOMPARE((TStableId{0xaf63dc4c8601ec8cull, 0}).ToString(), QStringLiteral("FAF63DC4C8601EC8C"));
        QCOMPARE((TStableId{0x1ull, 2}).ToString(), QStringLiteral("F0000000000000001.2"));
    }

    void splitPartKeyHasPositionAndCategory()
    {
        TParsedAccount account(QStringLiteral("a.qif"));
        auto *parent = new TParsedTransaction(&account);
        parent->SetDate(DateUtil::AtOnePm(QDate(2024, 1, 5)));
        parent->SetAmount(-30.0);
        parent->SetPayee(QStringLiteral("Market"));
        auto *part = new TParsedTransaction(&account);
        part->SetSplitPart(true);
        part->SetSplitAmount(-12.5);
        part->SetRawCategory(QStringLiteral("Food"));
        // Date and payee come from the parent, the amount from the part. Index 1 is written as
        // position "2", and the category keeps its case.
        const QByteArray key = OFXWriterIds::KeyOf(QStringLiteral("1"), part, parent, 1);
        QCOMPARE(key, QByteArray("1\x1F" "20240105\x1F-12.50\x1F" "market\x1F\x1F" "2\x1F" "Food\x1F"));
        QCOMPARE(OFXWriterIds::HashOf(QStringLiteral("1"), part, parent, 1),
                 OFXWriterIds::Fnv1a64(key.constData(), key.size()));
    }

    // Repeats of a key count within a source file in file order, whatever
    // the order of its accounts and days. Rows: "account:day:payee", the
    // accounts a1 and a2 written with one ACCTID, b with another; "|"
    // starts the next source file.
    void repeatsCountPerFile_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QList<int>>("repeats");

        QTest::newRow("one day twice") << "a1:1:x a1:1:x a1:2:x a1:2:y" << QList<int>{0, 1, 0, 0};
        QTest::newRow("accounts through the same days")
            << "a1:1:x a1:1:x a1:2:x b:1:x b:1:x b:2:x" << QList<int>{0, 1, 0, 0, 1, 0};
        // a1 and a2 share an ACCTID, so a2 goes on counting where a1 stopped: 0, then 1 and 2,
        // with b at its own 0 between.
        QTest::newRow("one ACCTID, another account between")
            << "a1:1:x b:1:x a2:1:x a2:1:x" << QList<int>{0, 0, 1, 2};
        QTest::newRow("a day comes back") << "a1:1:x a1:2:x a1:1:x a1:3:x a1:2:x" << QList<int>{0, 0, 1, 0, 1};
        QTest::newRow("each file counts anew") << "a1:1:x a1:1:x | a1:1:x a1:1:x" << QList<int>{0, 1, 0, 1};
    }

    void repeatsCountPerFile()
    {
        QFETCH(QString, rows);
        QFETCH(QList<int>, repeats);
        TParsedAccount a1(QStringLiteral("a.qif"));
        TParsedAccount a2(QStringLiteral("a.qif"));
        TParsedAccount b(QStringLiteral("a.qif"));
        a1.SetAccountID(QStringLiteral("1001"));
        a2.SetAccountID(QStringLiteral("1001"));
        b.SetAccountID(QStringLiteral("2002"));
        std::vector<TParsedTransaction *> list;
        // Holds the index in list at which each source file begins. Two rows, "|" and two more
        // give {0, 2}.
        std::vector<size_t> starts{0};
        for (const QString &row : rows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (row == QLatin1String("|")) {
                starts.push_back(list.size());
                continue;
            }
            const QStringList f = row.split(QLatin1Char(':'));
            TParsedAccount *A = f[0] == QLatin1String("a1") ? &a1 : f[0] == QLatin1String("a2") ? &a2 : &b;
            auto *T = new TParsedTransaction(A);
            T->SetDate(DateUtil::AtOnePm(QDate(2024, 1, f[1].toInt())));
            // Amount and month are the same for all rows, so keys differ just by ACCTID, day and
            // payee.
            T->SetAmount(-3.2);
            T->SetPayee(f[2]);
            list.push_back(T);
        }
        TStableIdTable table;
        table.Build(list, starts, TOFXWriterSettings());
        QList<int> got;
        for (size_t i = 0; i < list.size(); ++i)
            got << int(table.At(i).Repeat);
        QCOMPARE(got, repeats);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the .moc has to be included after it for the test
// to link.
QTEST_GUILESS_MAIN(TestOFXWriterIds)
#include "tst_OFXWriterIds.moc"
