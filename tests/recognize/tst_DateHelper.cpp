/*
 * Pins how written dates are recognised, which day/month/year order a text confirms, and how the
 * helper starts up from locale and clock. TDateHelper keeps its preferred order, confirmed order
 * and years in shared state, so a result depends on the calls made before it. The tests therefore
 * pin locale facts, clock and state first, then choose a preferred order, convert, and look at the
 * date and the confirmed order. When a file confirms another order than the preferred one,
 * RescanNeeded turns true and the dates are to be read again.
 */
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QTest>

namespace {

// The expected years rest on this date: "1/15" becomes 2026, and 26 is the two-digit year that
// confirms an order.
const QDateTime PinnedNow(QDate(2026, 6, 15), QTime(9, 0));

// Day number at 13:00; before 30 December 1899 the time counts away from
// zero, so that the whole part stays the day.
double AtOnePm(int y, int m, int d)
{
    // Two days before the zero day, 13:00 is -2.54, which truncates to -2. Adding the time instead
    // would give -1.46 and so the wrong day, -1.
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
    return day < 0 ? day - 13.0 / 24.0 : day + 13.0 / 24.0;
}

} // namespace

class TestDateHelper : public QObject
{
    Q_OBJECT

private:
    // Optional so that init can build a new environment and cleanup can drop it around each test.
    // Qt Test calls both for every data row, so rows don't share one.
    std::optional<TTestEnvironment> FEnv;

    // Locale facts, clock and recogniser state of one test: US English with
    // "/" as date separator, 15 June 2026, and the start-up state they give
    // ("m/d/y", both years 2026).
    void PinFacts(const TLocaleFacts &facts = TLocaleFacts::EnglishUS(), const QDateTime &now = PinnedNow)
    {
        FEnv->Pin(LocaleFacts(), facts);
        FEnv->PinClock(now);
        // Comes last because StartUp takes the order from the short date format and the years from
        // the clock. Run earlier, it would read facts that aren't pinned yet.
        FEnv->Pin(TDateHelper::State(), TDateHelperState::StartUp());
    }

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }
    void recognise_data();
    void recognise();
    void fileOrderIsLearned();
    void everyDayOfTheCalendar();
    void startUpOrderFromSystemFormat_data();
    void startUpOrderFromSystemFormat();
    void orderLookups();
    void monthNames_data();
    void monthNames();
    void monthToEnglish_data();
    void monthToEnglish();
    void separators();
    void normalizeDateFormat();
    void hostileTexts_data();
    void hostileTexts();
};

void TestDateHelper::recognise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preferred");
    // The year for texts without one: 0 takes the default year, a positive number is that year,
    // and -1 means there is none, so "1/15" is then no date.
    QTest::addColumn<int>("yearToUse");
    QTest::addColumn<QDate>("date");        // invalid: not a date
    QTest::addColumn<QString>("confirms");  // order confirmed, "-" for none

    const QString mdy = QStringLiteral("m/d/y");
    const QString dmy = QStringLiteral("d/m/y");
    const QString ymd = QStringLiteral("y/m/d");
    const QString nothing = QStringLiteral("-");
    const QDate none;
    const QDate jan15(2024, 1, 15);

    // Numeric orders: the preferred one first, then the others in turn.
    QTest::newRow("m/d/y") << "01/15/2024" << mdy << 0 << jan15 << mdy;
    // 15 can't be a month, so m/d/y fails and d/m/y is tried. The day over 12 is also what makes
    // the order certain enough to confirm.
    QTest::newRow("d/m/y under m/d/y") << "15/01/2024" << mdy << 0 << jan15 << dmy;
    // Both 3 and 4 could be the month. The preferred order decides the date, but the text proves
    // nothing and confirms nothing.
    QTest::newRow("ambiguous takes preferred") << "03/04/2024" << mdy << 0 << QDate(2024, 3, 4) << nothing;
    QTest::newRow("ambiguous under d/m/y") << "03/04/2024" << dmy << 0 << QDate(2024, 4, 3) << nothing;
    // 2024 fits neither as month nor as day, so the first two orders fail and y/m/d is reached
    // last.
    QTest::newRow("ISO wraps to y/m/d") << "2024-01-15" << mdy << 0 << jan15 << ymd;
    QTest::newRow("y/m/d first") << "2024/01/15" << ymd << 0 << jan15 << ymd;
    QTest::newRow("no order fits") << "13/13/2024" << mdy << 0 << none << nothing;
    QTest::newRow("zeros") << "0/0/0000" << mdy << 0 << none << nothing;
    QTest::newRow("dots") << "15.01.2024" << mdy << 0 << jan15 << dmy;
    QTest::newRow("dots month first") << "1.15.2024" << mdy << 0 << jan15 << mdy;
    // Without its blanks this is 15012024, which is split 2-2-4 like the eight-digit rows below
    // and, like them, confirms no order.
    QTest::newRow("blanks make a digit run") << "15 01 2024" << mdy << 0 << jan15 << nothing;

    // Digit runs.
    QTest::newRow("eight digits year first") << "20240115" << mdy << 0 << jan15 << ymd;
    // Read year first, this would be year 115 and month 20, so only the 2-2-4 split gives a date.
    // Only the year-first form above confirms an order.
    QTest::newRow("eight digits split 2-2-4") << "01152024" << mdy << 0 << jan15 << nothing;
    QTest::newRow("six digits") << "011524" << mdy << 0 << jan15 << nothing;
    QTest::newRow("six digits day first") << "150124" << mdy << 0 << jan15 << nothing;

    // Two-digit and apostrophe years; the window around 2026.
    QTest::newRow("two-digit year") << "01/15/24" << mdy << 0 << jan15 << nothing;
    // 26 is the pinned year, so it is taken as a year beyond doubt. The 24 in the row above gives
    // a date but no confirmation.
    QTest::newRow("this year's two digits confirm") << "15/01/26" << mdy << 0 << QDate(2026, 1, 15) << dmy;
    QTest::newRow("apostrophe year") << "1/15 '24" << mdy << 0 << jan15 << nothing;
    QTest::newRow("apostrophe glued") << "1/15'24" << mdy << 0 << jan15 << nothing;
    // In the window rows 15 stands in the middle, where the other two orders expect the month. A
    // refused year thus can't be rescued by another order, and the row shows the window alone.
    QTest::newRow("window 55") << "01/15/55" << mdy << 0 << QDate(1955, 1, 15) << nothing;
    QTest::newRow("window 56 rejected") << "01/15/56" << mdy << 0 << none << nothing;
    QTest::newRow("window 60 rejected") << "01/15/60" << mdy << 0 << none << nothing;
    QTest::newRow("window 70") << "01/15/70" << mdy << 0 << QDate(1970, 1, 15) << nothing;
    QTest::newRow("window 99") << "01/15/99" << mdy << 0 << QDate(1999, 1, 15) << nothing;
    // A three-digit year isn't moved into a century: 155 stays the year 155. From the next row on
    // years are refused until 1902 is accepted again.
    QTest::newRow("window 155 as written") << "01/15/155" << mdy << 0 << QDate(155, 1, 15) << mdy;
    QTest::newRow("window 156 rejected") << "01/15/156" << mdy << 0 << none << nothing;
    QTest::newRow("window 1901 rejected") << "01/15/1901" << mdy << 0 << none << nothing;
    QTest::newRow("window 1902") << "01/15/1902" << mdy << 0 << QDate(1902, 1, 15) << mdy;

    // Day and month alone.
    QTest::newRow("default year") << "1/15" << mdy << 0 << QDate(2026, 1, 15) << mdy;
    QTest::newRow("year supplied") << "1/15" << mdy << 2019 << QDate(2019, 1, 15) << mdy;
    QTest::newRow("no year to use") << "1/15" << mdy << -1 << none << nothing;
    // 15 is read as the day, not as a two-digit year, and the default year fills the gap.
    QTest::newRow("month name and day") << "JAN15" << mdy << 0 << QDate(2026, 1, 15) << mdy;

    // Month names, day names, ordinals.
    QTest::newRow("Jan 15, 2024") << "Jan 15, 2024" << mdy << 0 << jan15 << mdy;
    // The month name leaves no doubt about the order, yet a two-digit year other than this year's
    // keeps it from being confirmed. With 2024 written out, the next row confirms d/m/y.
    QTest::newRow("15-JAN-24") << "15-JAN-24" << mdy << 0 << jan15 << nothing;
    QTest::newRow("15JAN2024") << "15JAN2024" << mdy << 0 << jan15 << dmy;
    QTest::newRow("JAN.15.2024") << "JAN.15.2024" << mdy << 0 << jan15 << mdy;
    QTest::newRow("long name") << "January 15, 2024" << mdy << 0 << jan15 << mdy;
    QTest::newRow("abbreviation with dot") << "15 Sept. 2024" << mdy << 0 << QDate(2024, 9, 15) << dmy;
    QTest::newRow("day name and ordinal") << "Monday 15th January 2024" << mdy << 0 << jan15 << dmy;
    QTest::newRow("short day name") << "Mon Jan 15 2024" << mdy << 0 << jan15 << mdy;
    // A day of 12 or less confirms nothing, even where the month is named.
    QTest::newRow("ordinal 2nd") << "March 2nd, 2024" << mdy << 0 << QDate(2024, 3, 2) << nothing;
    // Dropping the day name leaves ", 15th January 2024", and a text that begins with a comma is
    // refused. Without the comma the same date is read, as the "day name and ordinal" row shows.
    QTest::newRow("comma left in front") << "Monday, 15th January 2024" << mdy << 0 << none << nothing;
    QTest::newRow("French") << "15 janvier 2024" << mdy << 0 << jan15 << dmy;
    QTest::newRow("French abbreviation") << "15 d\u00E9c. 2024" << mdy << 0 << QDate(2024, 12, 15) << dmy;
    QTest::newRow("Spanish") << "15 de enero 2024" << mdy << 0 << jan15 << dmy;
    QTest::newRow("Portuguese") << "15 mar\u00E7o 2024" << mdy << 0 << QDate(2024, 3, 15) << dmy;
    QTest::newRow("German") << "15. M\u00E4rz 2024" << mdy << 0 << QDate(2024, 3, 15) << dmy;
    QTest::newRow("German Januar") << "15 Januar 2024" << mdy << 0 << jan15 << dmy;
    QTest::newRow("Afrikaans") << "15 Maart 2024" << mdy << 0 << QDate(2024, 3, 15) << dmy;
    // The first day of the range is taken and the default year added; 23 is not read as the year
    // 2023.
    QTest::newRow("range in one month") << "MAR22/MAR23" << mdy << 0 << QDate(2026, 3, 22) << mdy;

    // Times and time-zone comments.
    QTest::newRow("ISO time") << "2024-01-15T10:30:00" << mdy << 0 << jan15 << ymd;
    QTest::newRow("clock time") << "12/31/2023 23:59" << mdy << 0 << QDate(2023, 12, 31) << mdy;
    QTest::newRow("short time") << "01/15/2024 9:30" << mdy << 0 << jan15 << mdy;
    QTest::newRow("time-zone comment") << "2024-01-15 (UTC+01:00)" << mdy << 0 << jan15 << ymd;
    QTest::newRow("time-zone comment after name") << "Jan 15 2024 (UTC)" << mdy << 0 << jan15 << mdy;

    // Texts that are not dates.
    QTest::newRow("balance line") << "Balance 01/15/2024" << mdy << 0 << none << nothing;
    QTest::newRow("dollar amount") << "$12.50" << mdy << 0 << none << nothing;
    // Without its sign this would be month 1 and day 5. The sign marks an amount, so the text is
    // refused before that.
    QTest::newRow("plus amount") << "+1.05" << mdy << 0 << none << nothing;
    // The currency sign outweighs what follows it, even a complete date.
    QTest::newRow("pound amount") << "\u00A3" "3/4/2024" << mdy << 0 << none << nothing;
    QTest::newRow("word") << "Grocery" << mdy << 0 << none << nothing;
    QTest::newRow("year not a number") << "01/15/AB" << mdy << 0 << none << nothing;

    // A day the calendar lacks never makes a date; the next order is tried.
    QTest::newRow("29 Feb of a leap year") << "02/29/2024" << mdy << 0 << QDate(2024, 2, 29) << mdy;
    QTest::newRow("29 Feb without one") << "02/29/2023" << mdy << 0 << none << nothing;
    QTest::newRow("29 Feb without one, day first") << "29/02/2023" << dmy << 0 << none << nothing;
    // 2001 is no leap year, so d/m/y fails. As y/m/d the same digits are year 29, month 2, day 1,
    // hence 1 February 2029.
    QTest::newRow("29 Feb falls to next order") << "29/02/01" << dmy << 0 << QDate(2029, 2, 1) << nothing;
    QTest::newRow("31 April") << "04/31/2024" << mdy << 0 << none << nothing;
}

void TestDateHelper::recognise()
{
    QFETCH(QString, text);
    QFETCH(QString, preferred);
    QFETCH(int, yearToUse);
    QFETCH(QDate, date);
    QFETCH(QString, confirms);

    PinFacts();
    // Must follow PinFacts, which replaces the whole state and with it the preferred order.
    TDateHelper::SetPreferredDateFormat(preferred);
    // Start-up sets the confirmed order to the preferred one. The "-" clears that, so a row that
    // confirms nothing can be told from one that confirms m/d/y.
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("-"));
    // A refused text must set the value to 0, and this start value shows whether it did.
    double got = 12345.0;
    QCOMPARE(TDateHelper::ConvertDate(text, got, QString(), yearToUse), date.isValid());
    QCOMPARE(got, date.isValid() ? AtOnePm(date.year(), date.month(), date.day()) : 0.0);
    QCOMPARE(TDateHelper::ConfirmedDateFormat(), confirms);
}

void TestDateHelper::fileOrderIsLearned()
{
    PinFacts();
    QCOMPARE(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    QVERIFY(!TDateHelper::RescanNeeded());

    // A day-first file: its first date is ambiguous, the second is not.
    double first = 0;
    double second = 0;
    QVERIFY(TDateHelper::ConvertDate(QStringLiteral("03/04/2024"), first));
    QCOMPARE(first, AtOnePm(2024, 3, 4));
    QVERIFY(!TDateHelper::RescanNeeded());
    // 13 can't be a month, so the text confirms d/m/y while m/d/y is still preferred. That
    // difference is what asks for the rescan.
    QVERIFY(TDateHelper::ConvertDate(QStringLiteral("13/04/2024"), second));
    QVERIFY(TDateHelper::RescanNeeded());

    // What the loader then does: make the learned order the preferred one
    // and read the file's dates again.
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    QVERIFY(!TDateHelper::RescanNeeded());
    QCOMPARE(TDateHelper::GetCurrentDateFormat(), QStringLiteral("d/m/y"));
    // The same text as at the start now gives 3 April instead of 4 March.
    QVERIFY(TDateHelper::ConvertDate(QStringLiteral("03/04/2024"), first, 0));
    QCOMPARE(first, AtOnePm(2024, 4, 3));

    // Asking whether a word is a date confirms too; a later unambiguous
    // date wins.
    QVERIFY(TDateHelper::IsDate(QStringLiteral("04/13/2024")));
    QCOMPARE(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));
    QVERIFY(TDateHelper::RescanNeeded());

    // Confirmation trusts this calendar year, not the year box: a two-digit
    // year confirms only when it is this year's.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
    TDateHelper::SetCurrentYear(2040);
    QVERIFY(TDateHelper::ConvertDate(QStringLiteral("15-01-39"), first));
    QVERIFY(!TDateHelper::RescanNeeded());
    // 26 matches the pinned clock's 2026, though the current year was set to 2040.
    QVERIFY(TDateHelper::ConvertDate(QStringLiteral("15-01-26"), first));
    QVERIFY(TDateHelper::RescanNeeded());
}

// Every day of leap and common years, centuries included, early years
// before 1899 (negative day numbers) too: the day a written date stands for
// is the calendar's, and a day the calendar lacks is no date.
void TestDateHelper::everyDayOfTheCalendar()
{
    PinFacts();
    // 2000 and 2400 are leap years by the rule of 400 and 2100 is not. 104 (leap) and 150 (common)
    // lie in the early stretch of years that are accepted as written.
    for (const int year : {104, 150, 1902, 2000, 2023, 2024, 2100, 2400}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                const QString text = QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(year);
                // A day the calendar lacks is 29, 30 or 31. In the other two orders that number
                // would be the month, so trying them can't produce a date either.
                const bool real = QDate::isValid(year, month, day);
                double got = 0;
                // The loops have no row names, so the text is passed along to say which date
                // failed.
                QVERIFY2(TDateHelper::ConvertDate(text, got, QStringLiteral("m/d/y"), 0) == real, qPrintable(text));
                if (real)
                    QVERIFY2(got == AtOnePm(year, month, day), qPrintable(text));
            }
        }
    }
}

void TestDateHelper::startUpOrderFromSystemFormat_data()
{
    QTest::addColumn<QString>("systemFormat");
    QTest::addColumn<QString>("preferred");
    QTest::newRow("US") << "M/d/yy" << "m/d/y";
    QTest::newRow("German") << "dd.MM.yyyy" << "d/m/y";
    // Only a day-first format changes the start-up order. Year-first formats give m/d/y, as do an
    // empty one and one that opens with quoted text.
    QTest::newRow("ISO gives month first") << "yyyy-MM-dd" << "m/d/y";
    QTest::newRow("Japanese, upper-case year") << "YYYY/MM/DD" << "m/d/y";
    QTest::newRow("empty") << "" << "m/d/y";
    QTest::newRow("starts with a literal") << "'Le' d MMM" << "m/d/y";
}

void TestDateHelper::startUpOrderFromSystemFormat()
{
    QFETCH(QString, systemFormat);
    QFETCH(QString, preferred);
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    facts.ShortDateFormat = systemFormat;
    // A clock year other than 2026 shows that both years below come from the clock and aren't
    // fixed.
    PinFacts(facts, QDateTime(QDate(2031, 2, 3), QTime(23, 59)));
    QCOMPARE(TDateHelper::PreferredDateFormat(), preferred);
    QCOMPARE(TDateHelper::ConfirmedDateFormat(), preferred);
    QCOMPARE(TDateHelper::CurrentYear(), 2031);
    QCOMPARE(TDateHelper::DefaultYear(), 2031);
}

void TestDateHelper::orderLookups()
{
    PinFacts();
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral("DD.MM.YYYY")), 1);
    // Neither a full pattern nor a certain letter case or separator is needed: "yyyy" alone finds
    // y/m/d at index 2, and "DD.MM.YYYY" finds d/m/y at 1.
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral("yyyy")), 2);
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral("x")), -1);
    QCOMPARE(TDateHelper::GetDateFormatIndex(), 0);
    // The two ends differ: a negative index falls back to the first order, while one past the last
    // gives an empty string.
    QCOMPARE(TDateHelper::GetDateFormatByIndex(-5), QStringLiteral("m/d/y"));
    QCOMPARE(TDateHelper::GetDateFormatByIndex(3), QString());
    QCOMPARE(TDateHelper::GetDateFormatByIndex(1, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b"));

    TDateHelper::SetPreferredDateFormat(QStringLiteral("Y-M-D"));
    QCOMPARE(TDateHelper::PreferredDateFormat(), QStringLiteral("y/m/d"));
    // An unknown order doesn't keep the y/m/d set before; it falls back to m/d/y.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("?"));
    QCOMPARE(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));

    TDateHelper::SetDefaultYear(2011);
    TDateHelper::SetCurrentYear(1990);
    // Takes only the current year back to the clock's. The default year set above stays.
    TDateHelper::InitCurrentYear();
    QCOMPARE(TDateHelper::CurrentYear(), 2026);
    QCOMPARE(TDateHelper::DefaultYear(), 2011);
}

void TestDateHelper::monthNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");
    QTest::newRow("prefix of long name") << "sept" << 9;
    QTest::newRow("abbreviation") << "MAR" << 3;
    // Two letters fit both June and July, so they name no month.
    QTest::newRow("too short") << "JU" << 0;
    QTest::newRow("long name, blanks") << " december " << 12;
    QTest::newRow("French") << "ao\u00FBt" << 8;
    QTest::newRow("German") << "Dezember" << 12;
    QTest::newRow("system long name") << "\u00FAnor" << 2;
    QTest::newRow("system name, locale upper case") << "\u00DANORA" << 2;
    QTest::newRow("system short name") << "KV\u011A" << 5;
    QTest::newRow("not a month") << "MAT" << 0;
    QTest::newRow("digits") << "012" << 0;
}

void TestDateHelper::monthNames()
{
    QFETCH(QString, text);
    QFETCH(int, month);
    TLocaleFacts czech = TLocaleFacts::EnglishUS();
    czech.ShortMonthNames = QStringList{"led", "\u00FAno", "b\u0159e", "dub", "kv\u011B", "\u010Dvn",
                                        "\u010Dvc", "srp", "z\u00E1\u0159", "\u0159\u00EDj", "lis", "pro"};
    czech.LongMonthNames = QStringList{"leden", "\u00FAnora", "b\u0159ezen", "duben", "kv\u011Bten", "\u010Derven",
                                       "\u010Dervenec", "srpen", "z\u00E1\u0159\u00ED", "\u0159\u00EDjen",
                                       "listopad", "prosinec"};
    PinFacts(czech);
    QCOMPARE(TDateHelper::LocateMonth(text), month);
}

void TestDateHelper::monthToEnglish_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("english");
    QTest::newRow("Spanish") << "15 DICIEMBRE" << "15 December";
    QTest::newRow("French") << "1er f\u00E9vrier" << "1er February";
    // Only the month itself is exchanged; the dot after it and the day before it stay.
    QTest::newRow("French abbreviation") << "3 juil." << "3 Jul.";
    QTest::newRow("first occurrence only") << "mai mai" << "May mai";
    QTest::newRow("English left alone") << "January" << "January";
    QTest::newRow("German Februar") << "februar" << "February";
    QTest::newRow("no letters") << "12/03" << "12/03";
}

void TestDateHelper::monthToEnglish()
{
    QFETCH(QString, text);
    QFETCH(QString, english);
    QCOMPARE(TDateHelper::MonthToEnglish(text), english);
}

void TestDateHelper::separators()
{
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    facts.DateSeparator = QLatin1Char('.');
    PinFacts(facts);
    QCOMPARE(TDateHelper::GetDateSeparators(), (QStringList{".", "/", "-", "'"}));

    // State() hands out the live state, so this takes effect at once. The dot still stays in the
    // list, because the locale's own separator is in it whatever this flag says.
    TDateHelper::State().DotsAsSeparators = false;
    QCOMPARE(TDateHelper::GetDateSeparators(), (QStringList{".", "/", "-", "'"}));
    // With "/" as the locale's separator nothing brings the dot in any more, so "15.01.2024" is no
    // date while the slash form still is.
    LocaleFacts().DateSeparator = QLatin1Char('/');
    QCOMPARE(TDateHelper::GetDateSeparators(), (QStringList{"/", "-", "'"}));
    double date = 0;
    QVERIFY(!TDateHelper::ConvertDate(QStringLiteral("15.01.2024"), date));
    QVERIFY(TDateHelper::ConvertDate(QStringLiteral("15/01/2024"), date));
}

void TestDateHelper::normalizeDateFormat()
{
    QCOMPARE(TDateHelper::NormalizeDateFormat(QStringLiteral("YYYY-MM-DD")), QStringLiteral("YYYY\"-\"MM\"-\"DD"));
    // Separators are put in quotes so that they count as literal text. The "/" that is quoted
    // already isn't quoted twice, and a blank is treated as a separator too.
    QCOMPARE(TDateHelper::NormalizeDateFormat(QStringLiteral("d\"/\"m yy")), QStringLiteral("d\"/\"m\" \"yy"));
    QCOMPARE(TDateHelper::NormalizeDateFormat(QString()), QString());
}

void TestDateHelper::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QString controls;
    // NUL is left out here because the row with the nul adds it in front of a readable date.
    for (char16_t c = 1; c < 0x20; ++c)
        controls.append(QChar(c));
    QTest::newRow("empty") << QString();
    QTest::newRow("control characters") << controls;
    QTest::newRow("control characters and a nul") << controls + QChar(0) + QStringLiteral("1/2/2024");
    QTest::newRow("all separators") << QStringLiteral("/-.,' :T()#*");
    QTest::newRow("separators only between digits") << QStringLiteral("1//2");
    QTest::newRow("one megabyte of digits") << QString(1 << 20, QLatin1Char('7'));
    QTest::newRow("one megabyte of letters") << QString(1 << 20, QLatin1Char('j'));
    // Eight characters times 131,072 make 1,048,576, the same length as the rows around it.
    QTest::newRow("one megabyte of month names") << QStringLiteral("janvier ").repeated(1 << 17);
    QTest::newRow("one megabyte of slashes and digits") << QStringLiteral("1/").repeated(1 << 19);
    QTest::newRow("one megabyte of blanks and digits") << QStringLiteral("1 ").repeated(1 << 19);
    // Twenty digits don't fit a 64-bit integer, so the part must fail as a number and not wrap
    // round to some valid day.
    QTest::newRow("huge digit run as day") << QStringLiteral("99999999999999999999/01/2024");
    QTest::newRow("overflowing year") << QStringLiteral("01/15/99999999999");
    QTest::newRow("year past 9999") << QStringLiteral("01/15/10000");
    QTest::newRow("negative parts") << QStringLiteral("-1/-1/-2024");
    QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) + QStringLiteral("1/2/2024");
}

void TestDateHelper::hostileTexts()
{
    QFETCH(QString, text);
    PinFacts();
    for (const char *order : {"m/d/y", "d/m/y", "y/m/d"}) {
        // Starts at 1 so that a refusal has to write the 0 itself. The table doesn't say which
        // texts are dates, only that a refusal gives 0 and an accepted text a valid day.
        double date = 1.0;
        if (!TDateHelper::ConvertDate(text, date, QString::fromLatin1(order), 0))
            QCOMPARE(date, 0.0);
        else
            QVERIFY(QDate(1899, 12, 30).addDays(qint64(date)).isValid());
    }
}

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDateHelper)
#include "tst_DateHelper.moc"
