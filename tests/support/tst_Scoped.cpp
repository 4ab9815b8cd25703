/*
 * Checks that scoped overrides nest. Each test sets an outer value, sets another inside a block,
 * and looks at the value in effect within the block and after it. The second test does so for the
 * clock, a special folder, the message box handler and the locale facts at once, going through the
 * public functions that consult them.
 */
#include "support/Dialogs.h"
#include "support/Scoped.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/LocaleFacts.h"

#include <QtTest>

class tst_Scoped : public QObject
{
    Q_OBJECT

private slots:
    // Each scope puts back what was in effect when it began, so an inner
    // scope ending leaves the outer one's value, not the system's.
    void nestedScopesRestoreInTurn()
    {
        int place = 1;
        {
            const TScoped<int> outer(place, 2);
            {
                const TScoped<int> inner(place, 3);
                QCOMPARE(place, 3);
                // The saved value is the outer scope's 2, not the 1 from before both scopes.
                QCOMPARE(inner.Saved(), 2);
            }
            QCOMPARE(place, 2);
        }
        QCOMPARE(place, 1);
    }

    void seamsRestoreTheOuterScope()
    {
        const QDateTime outerNow(QDate(2024, 3, 5), QTime(6, 7, 8));
        const TScopedClock outerClock(outerNow, 3600);
        const TScopedSpecialFolder outerFolder(TSpecialFolder::Documents, QStringLiteral("/outer/"));
        // Answers No without a dialog, while the inner handler answers Yes, so AskYesNo tells
        // which one is in effect.
        const TScopedMessageBoxHandler outerBox([](const QString &, int, TMsgIcon, const QString &) { return int(mbNo); });
        TLocaleFacts comma = TLocaleFacts::EnglishUS();
        comma.DecimalSeparator = QLatin1Char(',');
        const TScopedLocaleFacts outerFacts(comma);
        {
            // No offset is given here; the 3600 checked after the block must come back from the
            // outer clock.
            const TScopedClock clock(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
            const TScopedSpecialFolder folder(TSpecialFolder::Documents, QStringLiteral("/inner/"));
            const TScopedMessageBoxHandler box([](const QString &, int, TMsgIcon, const QString &) { return int(mbYes); });
            const TScopedLocaleFacts facts(TLocaleFacts::EnglishUS());
            QCOMPARE(Clock::Now().date().year(), 2030);
            QCOMPARE(DocumentsFolder(), QStringLiteral("/inner/"));
            QVERIFY(AskYesNo(QStringLiteral("?")));
            QCOMPARE(LocaleFacts().DecimalSeparator, QLatin1Char('.'));
        }
        QCOMPARE(Clock::Now(), outerNow);
        QCOMPARE(Clock::UtcOffsetSeconds(), 3600);
        QCOMPARE(DocumentsFolder(), QStringLiteral("/outer/"));
        QVERIFY(!AskYesNo(QStringLiteral("?")));
        QCOMPARE(LocaleFacts().DecimalSeparator, QLatin1Char(','));
    }
};

QTEST_GUILESS_MAIN(tst_Scoped)
#include "tst_Scoped.moc"
