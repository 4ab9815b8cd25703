#include "formats/OFXWriterIds.h"
#include "model/Date.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QtTest>

class TestOFXWriterIds : public QObject
{
    Q_OBJECT

private:
    std::optional<TTestEnvironment> FEnv;

private slots:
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

        QTest::newRow("plain") << QStringLiteral("Corner Cafe") << QString() << QString()
                               << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "corner cafe\x1F\x1F");
        QTest::newRow("spaces and case") << QStringLiteral("  CORNER \t Cafe ") << QString() << QString()
                                         << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "corner cafe\x1F\x1F");
        QTest::newRow("accents") << QStringLiteral("Café ÉTÉ") << QString() << QString()
                                 << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "caf\xC3\xA9 \xC3\xA9t\xC3\xA9\x1F\x1F");
        QTest::newRow("memo without payee") << QString() << QStringLiteral("Card  fee") << QString()
                                            << QByteArray("001234\x1F" "20240105\x1F-3.20\x1F" "card fee\x1F\x1F");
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
        QCOMPARE(OFXWriterIds::KeyOf(acct, T), key);
        QCOMPARE(OFXWriterIds::HashOf(acct, T), OFXWriterIds::Fnv1a64(key.constData(), key.size()));
    }

    void knownValues()
    {
        // The published FNV-1a 64 values of "" and "a".
        QCOMPARE(OFXWriterIds::Fnv1a64("", 0), 0xcbf29ce484222325ull);
        QCOMPARE(OFXWriterIds::Fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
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
        const QByteArray key = OFXWriterIds::KeyOf(QStringLiteral("1"), part, parent, 1);
        QCOMPARE(key, QByteArray("1\x1F" "20240105\x1F-12.50\x1F" "market\x1F\x1F" "2\x1F" "Food\x1F"));
        QCOMPARE(OFXWriterIds::HashOf(QStringLiteral("1"), part, parent, 1),
                 OFXWriterIds::Fnv1a64(key.constData(), key.size()));
    }
};

QTEST_GUILESS_MAIN(TestOFXWriterIds)
#include "tst_OFXWriterIds.moc"
