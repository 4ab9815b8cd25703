/*
 * Checks the conversion between Qt dates and day-count doubles, in which the whole part counts
 * days from 30 December 1899 and the fraction is the time of day. Each data function fills a
 * table, and Qt Test runs the function it is named after once per row.
 */
#include "model/Date.h"

#include <QtTest>

class TestDate : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<double>("value");
        // Day 1 is 31 December 1899, so noon on that day is 1 + 12/24 = 1.5.
        QTest::newRow("noon next day") << QDateTime(QDate(1899, 12, 31), QTime(12, 0), Qt::UTC) << 1.5;
        QTest::newRow("modern") << QDateTime(QDate(2024, 1, 15), QTime(6, 0), Qt::UTC) << 45306.25;
        // Before the epoch the fraction counts away from zero.
        QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC) << -1.25;
        // 02:30 does not exist in Chatham's spring-forward gap; a date value has no zone.
        QTest::newRow("daylight-saving gap") << QDateTime(QDate(2024, 9, 29), QTime(2, 50), Qt::UTC) << 45564.0 + 170.0 / 1440.0;
        QTest::newRow("long before") << QDateTime(QDate(1800, 1, 1), QTime(18, 0), Qt::UTC) << -36522.75;
    }

    void roundTrip()
    {
        QFETCH(QDateTime, when);
        QFETCH(double, value);
        QCOMPARE(DateUtil::FromQDateTime(when), value);
        QCOMPARE(DateUtil::ToQDateTime(value), when);
    }

    void onePmKeepsTheDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::newRow("after epoch") << QDate(2023, 3, 1);
        QTest::newRow("before epoch") << QDate(1850, 7, 4);
    }

    void onePmKeepsTheDay()
    {
        QFETCH(QDate, day);
        const TDate v = DateUtil::AtOnePm(day);
        QCOMPARE(DateUtil::ToQDate(v), day);
        QCOMPARE(DateUtil::ToQTime(v), QTime(13, 0));
    }

    void zeroAndNonsenseAreNoDate()
    {
        // The value 0.0 stands for no date, so midnight on the epoch day itself cannot be told
        // apart from an unset date.
        QVERIFY(!DateUtil::ToQDate(0.0).isValid());
        QVERIFY(!DateUtil::ToQDate(std::nan("")).isValid());
        QVERIFY(!DateUtil::ToQDate(1e300).isValid());
        QCOMPARE(DateUtil::FromQDate(QDate()), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestDate)
#include "tst_Date.moc"
