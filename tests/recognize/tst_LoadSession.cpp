#include "model/ParsedAccount.h"
#include "recognize/DateHelper.h"
#include "recognize/LoadSession.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QTest>

class TestLoadSession : public QObject
{
    Q_OBJECT

private:
    std::optional<TTestEnvironment> FEnv;

private slots:
    void init()
    {
        FEnv.emplace();
        FEnv->PinClock(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    }
    void cleanup() { FEnv.reset(); }

    // The session reads today once, when it starts; the orders and years
    // are the ones it was given, and reading a file's dates changes none.
    void readsTodayOnceAndKeepsItsState()
    {
        TDateHelperState given = TDateHelperState::StartUp(QStringLiteral("d/m/y"));
        given.DefaultYear = 2001;
        FEnv->PinClock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
        TLoadSession session(given);
        FEnv->PinClock(QDateTime(QDate(2027, 1, 1), QTime(9, 0)));
        QCOMPARE(session.Dates().Today, QDate(2026, 7, 1));
        QCOMPARE(session.Dates().DefaultYear, 2001);

        TFileDateReader dates(session.Dates());
        double date = 0;
        QVERIFY(dates.Read(QStringLiteral("01/13/2024"), date, QString(), 1));
        QVERIFY(dates.Read(QStringLiteral("03/04/2024"), date, QString(), 2));
        // The ambiguous date takes the order given, whatever came before it.
        QCOMPARE(date, double(QDate(1899, 12, 30).daysTo(QDate(2024, 4, 3))) + 13.0 / 24.0);
        QCOMPARE(dates.Decide().Order, QStringLiteral("m/d/y"));
        QCOMPARE(session.Dates().PreferredDateFormat, QStringLiteral("d/m/y"));
        QCOMPARE(dates.Today(), QDate(2026, 7, 1));
    }

    // Accounts made for a session are its own: they go with it unless taken
    // over. Those made for none go to the registry.
    void ownsTheAccountsMadeForIt()
    {
        TAccountOwner kept;
        {
            TLoadSession session(TDateHelperState::StartUp());
            auto *a = new TParsedAccount(QStringLiteral("a.qif"), &session.Accounts());
            auto *b = new TParsedAccount(QStringLiteral("b.qif"), &session.Accounts());
            {
                TLoadSession other(TDateHelperState::StartUp());
                new TParsedAccount(QStringLiteral("c.qif"), &other.Accounts());
                QCOMPARE(other.Accounts().Accounts().size(), 1);
            }
            QCOMPARE(session.Accounts().Accounts(), (QList<TParsedAccount *>{a, b}));
            delete a;
            kept.TakeFrom(session.Accounts());
            QVERIFY(session.Accounts().Accounts().isEmpty());
        }
        QCOMPARE(kept.Accounts().size(), 1);
        QCOMPARE(kept.Accounts().first()->FileName(), QStringLiteral("b.qif"));
        QVERIFY(AccountRegistry().isEmpty());
        auto *d = new TParsedAccount(QStringLiteral("d.qif"));
        QCOMPARE(AccountRegistry(), (QList<TParsedAccount *>{d}));
    }
};

QTEST_GUILESS_MAIN(TestLoadSession)
#include "tst_LoadSession.moc"
