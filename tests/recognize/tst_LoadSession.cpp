#include "model/ParsedAccount.h"
#include "recognize/DateHelper.h"
#include "recognize/LoadSession.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QTest>

namespace {

QString Confirmed()
{
    return TDateHelper::ConfirmedDateFormat();
}

} // namespace

class TestLoadSession : public QObject
{
    Q_OBJECT

private:
    std::optional<TTestEnvironment> FEnv;

private slots:
    // 15 June 2026, and the start-up recogniser state it gives.
    void init()
    {
        FEnv.emplace();
        FEnv->PinClock(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        FEnv->Pin(TDateHelper::State(), TDateHelperState::StartUp());
    }
    void cleanup() { FEnv.reset(); }

    // A day over 12 teaches the session, not the state kept between loads.
    void learnsIntoItsOwnState()
    {
        double date = 0;
        {
            TLoadSession session(TDateHelper::State());
            QCOMPARE(TLoadSession::Current(), &session);
            QVERIFY(TDateHelper::ConvertDate(QStringLiteral("15/01/2024"), date));
            QCOMPARE(session.Dates().ConfirmedDateFormat, QStringLiteral("d/m/y"));
            QVERIFY(TDateHelper::RescanNeeded());
        }
        QCOMPARE(TLoadSession::Current(), nullptr);
        QCOMPARE(Confirmed(), QStringLiteral("m/d/y"));
        QVERIFY(!TDateHelper::RescanNeeded());
    }

    // The session starts from the state it is given: a preferred order set
    // before the load reads the load's ambiguous dates.
    void startsFromTheGivenState()
    {
        TDateHelper::SetPreferredDateFormat(QStringLiteral("d/m/y"));
        TLoadSession session(TDateHelper::State());
        double date = 0;
        QVERIFY(TDateHelper::ConvertDate(QStringLiteral("03/04/2024"), date));
        QCOMPARE(date, double(QDate(1899, 12, 30).daysTo(QDate(2024, 4, 3))) + 13.0 / 24.0);
    }

    // A session made inside another stands in for it until it ends.
    void nested()
    {
        TLoadSession outer(TDateHelper::State());
        TDateHelper::SetDefaultYear(2001);
        {
            TLoadSession inner(TDateHelper::State());
            QCOMPARE(TDateHelper::DefaultYear(), 2001);
            TDateHelper::SetDefaultYear(2002);
            QCOMPARE(outer.Dates().DefaultYear, 2001);
        }
        QCOMPARE(TLoadSession::Current(), &outer);
        QCOMPARE(TDateHelper::DefaultYear(), 2001);
    }

    // Accounts made while a session lives are its own, an inner session's
    // its own too: they go with it unless taken over. Outside any session
    // they go to the registry.
    void ownsTheAccountsMadeWhileItLives()
    {
        TAccountOwner kept;
        {
            TLoadSession session(TDateHelper::State());
            auto *a = new TParsedAccount(QStringLiteral("a.qif"));
            auto *b = new TParsedAccount(QStringLiteral("b.qif"));
            {
                TLoadSession inner(TDateHelper::State());
                new TParsedAccount(QStringLiteral("c.qif"));
                QCOMPARE(inner.Accounts().Accounts().size(), 1);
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
