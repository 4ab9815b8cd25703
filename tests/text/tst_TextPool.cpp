#include "text/TextPool.h"

#include <QtTest>

class tst_TextPool : public QObject
{
    Q_OBJECT

private slots:
    void givesBackEveryText_data();
    void givesBackEveryText();
};

void tst_TextPool::givesBackEveryText_data()
{
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("runs");

    // Through several growths of the table; texts beyond the capacity are
    // copies, and a pool that keeps missing stops looking. A pool told that
    // texts come in runs gives the same, in their order or not.
    QTest::newRow("few") << 10 << 4096 << true << false;
    QTest::newRow("many, all pooled") << 50000 << 65536 << true << false;
    QTest::newRow("more than the capacity") << 20000 << 100 << false << false;
    QTest::newRow("few, in runs") << 10 << 4096 << true << true;
    QTest::newRow("many, in runs") << 50000 << 65536 << true << true;
    QTest::newRow("more than the capacity, in runs") << 20000 << 100 << false << true;
}

void tst_TextPool::givesBackEveryText()
{
    QFETCH(int, distinct);
    QFETCH(int, capacity);
    QFETCH(bool, shared);
    QFETCH(bool, runs);

    TTextPool pool(size_t(capacity), 64, runs ? TTextPool::TOrder::Runs : TTextPool::TOrder::Any);
    const auto text = [](int i) { return QStringLiteral("%1/%2/%3").arg(i % 12 + 1).arg(i % 28 + 1).arg(1900 + i); };
    std::vector<QString> first;
    for (int i = 0; i < distinct; ++i)
        first.push_back(pool.Get(text(i)));
    // In the order they came, each twice in a row, then backwards.
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < distinct * (round == 1 ? 2 : 1); ++k) {
            const int i = round == 0 ? k : round == 1 ? k / 2 : distinct - 1 - k;
            const QString again = pool.Get(text(i));
            QCOMPARE(again, text(i));
            if (shared)
                QCOMPARE(again.constData(), first[size_t(i)].constData());
        }
    }
    QCOMPARE(pool.Get(u""), QString());
    const QString longText(65, u'x');
    QCOMPARE(pool.Get(longText), longText);
}

QTEST_APPLESS_MAIN(tst_TextPool)
#include "tst_TextPool.moc"
