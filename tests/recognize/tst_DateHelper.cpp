/*
 * Reads written dates into day numbers counted from 30 December 1899, with 13:00 as the time of
 * day, and compares them with the calendar. Tests that convert dates first call PinFacts(), which
 * pins locale and clock and builds the recogniser state from them; they may then adjust that state
 * before converting. A second group feeds the dates of an imagined file to a TFileDateReader, line
 * by line, and checks the day, month and year order it decides on, with its reason and warning.
 * The rest covers month names, separators, format strings and malformed or very long texts.
 */
#include "recognize/DateHelper.h"
#include "recognize/FileDateOrder.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QTest>

namespace {

// Rows without a year and rows with two-digit years depend on this date: "1/15" is expected in
// 2026, and moving the year would shift the edges of the accepted range.
const QDateTime PinnedNow(QDate(2026, 6, 15), QTime(9, 0));

// Day number at 13:00; before 30 December 1899 the time counts away from
// zero, so that the whole part stays the day.
double AtOnePm(int y, int m, int d)
{
    const double day = double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
    // For 29 December 1899 the day is -1 and the result about -1.54, which truncates back to -1.
    // Adding the time instead would give about -0.46, which truncates to 0, the wrong day. Some
    // callers compare with ==, so the arithmetic has to match the converter's to the last bit.
    return day < 0 ? day - 13.0 / 24.0 : day + 13.0 / 24.0;
}

} // namespace

class TestDateHelper : public QObject
{
    Q_OBJECT

private:
    // Optional so that init() can build a new environment before each test row and cleanup() can
    // destroy it afterwards.
    std::optional<TTestEnvironment> FEnv;
    // The test object outlives the single rows, so this keeps its last content until PinFacts()
    // rebuilds it.
    TDateHelperState FState;

    // Locale facts, clock and recogniser state of one test: US English with
    // "/" as date separator, 15 June 2026, and the start-up state they give
    // ("m/d/y", both years 2026).
    void PinFacts(const TLocaleFacts &facts = TLocaleFacts::EnglishUS(), const QDateTime &now = PinnedNow)
    {
        // Facts and clock must be pinned before StartUp(), which takes the preferred order from
        // the short date format and the years and today from the clock.
        FEnv->Pin(LocaleFacts(), facts);
        FEnv->PinClock(now);
        FState = TDateHelperState::StartUp();
    }
    // An empty order leaves the choice to the preferred order in the state. A yearToUse of 0 means
    // the default year, a positive one is used as given, and with -1 a day and month alone are no
    // date.
    bool Convert(const QString &s, double &date, const QString &order = QString(), int yearToUse = 0)
    {
        return TDateHelper::ConvertDate(FState, s, date, order, yearToUse);
    }

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }
    void recognise_data();
    void recognise();
    void fileOrder_data();
    void fileOrder();
    void yearWritten();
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
    QTest::addColumn<int>("yearToUse");
    QTest::addColumn<QDate>("date");        // invalid: not a date

    const QString mdy = QStringLiteral("m/d/y");
    const QString dmy = QStringLiteral("d/m/y");
    const QString ymd = QStringLiteral("y/m/d");
    // An invalid QDate marks a row whose text must be refused; recognise() derives both the
    // expected answer and the expected day number from it.
    const QDate none;
    const QDate jan15(2024, 1, 15);

    // Numeric orders: the preferred one first, then the others in turn.
    QTest::newRow("m/d/y") << "01/15/2024" << mdy << 0 << jan15;
    QTest::newRow("d/m/y under m/d/y") << "15/01/2024" << mdy << 0 << jan15;
    QTest::newRow("ambiguous takes preferred") << "03/04/2024" << mdy << 0 << QDate(2024, 3, 4);
    QTest::newRow("ambiguous under d/m/y") << "03/04/2024" << dmy << 0 << QDate(2024, 4, 3);
    // 2024 can be neither a month nor a day, so both orders that put the year last fail and y/m/d
    // is reached.
    QTest::newRow("ISO wraps to y/m/d") << "2024-01-15" << mdy << 0 << jan15;
    QTest::newRow("y/m/d first") << "2024/01/15" << ymd << 0 << jan15;
    QTest::newRow("no order fits") << "13/13/2024" << mdy << 0 << none;
    QTest::newRow("zeros") << "0/0/0000" << mdy << 0 << none;
    QTest::newRow("dots") << "15.01.2024" << mdy << 0 << jan15;
    QTest::newRow("dots month first") << "1.15.2024" << mdy << 0 << jan15;
    QTest::newRow("blanks make a digit run") << "15 01 2024" << mdy << 0 << jan15;

    // Digit runs.
    QTest::newRow("eight digits year first") << "20240115" << mdy << 0 << jan15;
    // Taken as year, month and day this would ask for month 20, so only the split into 01, 15 and
    // 2024 gives a date.
    QTest::newRow("eight digits split 2-2-4") << "01152024" << mdy << 0 << jan15;
    QTest::newRow("six digits") << "011524" << mdy << 0 << jan15;
    // 15 is no month, so month first fails. Year first would also fit, as 24 January 2015, so the
    // row fixes that day first is tried before it.
    QTest::newRow("six digits day first") << "150124" << mdy << 0 << jan15;

    // Two-digit and apostrophe years; the window around 2026.
    QTest::newRow("two-digit year") << "01/15/24" << mdy << 0 << jan15;
    QTest::newRow("this year's two digits confirm") << "15/01/26" << mdy << 0 << QDate(2026, 1, 15);
    QTest::newRow("apostrophe year") << "1/15 '24" << mdy << 0 << jan15;
    QTest::newRow("apostrophe glued") << "1/15'24" << mdy << 0 << jan15;
    // These rows sit on both sides of each edge: 55 becomes 1955 but 56 is refused, 155 stays the
    // year 155 but 156 is refused, and 1901 is refused while 1902 is accepted.
    QTest::newRow("window 55") << "01/15/55" << mdy << 0 << QDate(1955, 1, 15);
    QTest::newRow("window 56 rejected") << "01/15/56" << mdy << 0 << none;
    QTest::newRow("window 60 rejected") << "01/15/60" << mdy << 0 << none;
    QTest::newRow("window 70") << "01/15/70" << mdy << 0 << QDate(1970, 1, 15);
    QTest::newRow("window 99") << "01/15/99" << mdy << 0 << QDate(1999, 1, 15);
    QTest::newRow("window 155 as written") << "01/15/155" << mdy << 0 << QDate(155, 1, 15);
    QTest::newRow("window 156 rejected") << "01/15/156" << mdy << 0 << none;
    QTest::newRow("window 1901 rejected") << "01/15/1901" << mdy << 0 << none;
    QTest::newRow("window 1902") << "01/15/1902" << mdy << 0 << QDate(1902, 1, 15);

    // Day and month alone.
    QTest::newRow("default year") << "1/15" << mdy << 0 << QDate(2026, 1, 15);
    QTest::newRow("year supplied") << "1/15" << mdy << 2019 << QDate(2019, 1, 15);
    QTest::newRow("no year to use") << "1/15" << mdy << -1 << none;
    // The number after a month name is the day, with the default year added; it is not January
    // 2015.
    QTest::newRow("month name and day") << "JAN15" << mdy << 0 << QDate(2026, 1, 15);

    // Month names, day names, ordinals.
    QTest::newRow("Jan 15, 2024") << "Jan 15, 2024" << mdy << 0 << jan15;
    QTest::newRow("15-JAN-24") << "15-JAN-24" << mdy << 0 << jan15;
    QTest::newRow("15JAN2024") << "15JAN2024" << mdy << 0 << jan15;
    QTest::newRow("JAN.15.2024") << "JAN.15.2024" << mdy << 0 << jan15;
    QTest::newRow("long name") << "January 15, 2024" << mdy << 0 << jan15;
    QTest::newRow("abbreviation with dot") << "15 Sept. 2024" << mdy << 0 << QDate(2024, 9, 15);
    QTest::newRow("day name and ordinal") << "Monday 15th January 2024" << mdy << 0 << jan15;
    QTest::newRow("short day name") << "Mon Jan 15 2024" << mdy << 0 << jan15;
    QTest::newRow("ordinal 2nd") << "March 2nd, 2024" << mdy << 0 << QDate(2024, 3, 2);
    // Differs from the accepted day-name row only in the comma after Monday, which is enough to
    // have the text refused.
    QTest::newRow("comma left in front") << "Monday, 15th January 2024" << mdy << 0 << none;
    QTest::newRow("French") << "15 janvier 2024" << mdy << 0 << jan15;
    QTest::newRow("French abbreviation") << "15 d\u00E9c. 2024" << mdy << 0 << QDate(2024, 12, 15);
    QTest::newRow("Spanish") << "15 de enero 2024" << mdy << 0 << jan15;
    QTest::newRow("Portuguese") << "15 mar\u00E7o 2024" << mdy << 0 << QDate(2024, 3, 15);
    QTest::newRow("German") << "15. M\u00E4rz 2024" << mdy << 0 << QDate(2024, 3, 15);
    QTest::newRow("German Januar") << "15 Januar 2024" << mdy << 0 << jan15;
    QTest::newRow("Afrikaans") << "15 Maart 2024" << mdy << 0 << QDate(2024, 3, 15);
    // The first date of the range counts. The 23 is not taken for a year, so the default year 2026
    // applies.
    QTest::newRow("range in one month") << "MAR22/MAR23" << mdy << 0 << QDate(2026, 3, 22);

    // Times and time-zone comments.
    QTest::newRow("ISO time") << "2024-01-15T10:30:00" << mdy << 0 << jan15;
    QTest::newRow("clock time") << "12/31/2023 23:59" << mdy << 0 << QDate(2023, 12, 31);
    QTest::newRow("short time") << "01/15/2024 9:30" << mdy << 0 << jan15;
    QTest::newRow("time-zone comment") << "2024-01-15 (UTC+01:00)" << mdy << 0 << jan15;
    QTest::newRow("time-zone comment after name") << "Jan 15 2024 (UTC)" << mdy << 0 << jan15;

    // Texts that are not dates.
    QTest::newRow("balance line") << "Balance 01/15/2024" << mdy << 0 << none;
    QTest::newRow("dollar amount") << "$12.50" << mdy << 0 << none;
    // A dot also separates date parts, so 1.05 could pass for 5 January; the leading plus rules
    // that out.
    QTest::newRow("plus amount") << "+1.05" << mdy << 0 << none;
    QTest::newRow("pound amount") << "\u00A3" "3/4/2024" << mdy << 0 << none;
    QTest::newRow("word") << "Grocery" << mdy << 0 << none;
    QTest::newRow("year not a number") << "01/15/AB" << mdy << 0 << none;

    // A day the calendar lacks never makes a date; the next order is tried.
    QTest::newRow("29 Feb of a leap year") << "02/29/2024" << mdy << 0 << QDate(2024, 2, 29);
    QTest::newRow("29 Feb without one") << "02/29/2023" << mdy << 0 << none;
    QTest::newRow("29 Feb without one, day first") << "29/02/2023" << dmy << 0 << none;
    // 2001 has no 29 February and 29 is no month, which leaves year first: 1 February 2029.
    QTest::newRow("29 Feb falls to next order") << "29/02/01" << dmy << 0 << QDate(2029, 2, 1);
    QTest::newRow("31 April") << "04/31/2024" << mdy << 0 << none;
}

void TestDateHelper::recognise()
{
    QFETCH(QString, text);
    QFETCH(QString, preferred);
    QFETCH(int, yearToUse);
    QFETCH(QDate, date);

    PinFacts();
    // Has to follow PinFacts(), which replaces the whole state and would put m/d/y back.
    FState.PreferredDateFormat = preferred;
    // A value no row expects, which shows that a refused text resets the date to 0 instead of
    // leaving it alone.
    double got = 12345.0;
    QCOMPARE(Convert(text, got, QString(), yearToUse), date.isValid());
    QCOMPARE(got, date.isValid() ? AtOnePm(date.year(), date.month(), date.day()) : 0.0);
}

// Sets of dates as one file holds them (line n is the n-th date): the
// order they decide, or why they decide none, and what the load says.
void TestDateHelper::fileOrder_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("basis"); // TFileDateOrder::TBasis
    QTest::addColumn<QString>("order");
    // Holds the line that decided, or the first line of each side when the dates contradict each
    // other; it is empty when nothing decided.
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<QString>("warning");

    const int decided = int(TFileDateOrder::TBasis::Decided);
    const int undecided = int(TFileDateOrder::TBasis::Undecided);
    const int contradicted = int(TFileDateOrder::TBasis::Contradicted);
    const int none = int(TFileDateOrder::TBasis::NoDates);
    using L = QList<qint64>;

    // A day above 12 decides, wherever in the file it comes.
    QTest::newRow("day above 12, day first") << QStringList{"03/04/2024", "05/06/2024", "13/04/2024"} << "m/d/y"
                                             << decided << "d/m/y" << L{3} << "";
    QTest::newRow("day above 12, month first") << QStringList{"03/04/2024", "04/13/2024"} << "d/m/y" << decided
                                               << "m/d/y" << L{2} << "";
    // Four digits first place the year; the rest follows the only order left.
    QTest::newRow("four-digit year first") << QStringList{"2024/03/04", "2024-05-06"} << "d/m/y" << decided
                                           << "y/m/d" << L{1} << "";
    QTest::newRow("eight digits, year first") << QStringList{"20240304"} << "m/d/y" << decided << "y/m/d" << L{1}
                                              << "";
    // Two-digit and apostrophe years decide as well.
    QTest::newRow("two-digit years, month first") << QStringList{"10/11/97", "7/12/97", "9/20/97"} << "d/m/y"
                                                  << decided << "m/d/y" << L{3} << "";
    QTest::newRow("two-digit years, day first") << QStringList{"10/11/97", "20/12/97"} << "m/d/y" << decided
                                                << "d/m/y" << L{2} << "";
    QTest::newRow("apostrophe year") << QStringList{"3/4 '24", "1/15 '24"} << "d/m/y" << decided << "m/d/y" << L{2}
                                     << "";
    // Nothing decides: the preferred order, said as a warning.
    QTest::newRow("none, four-digit year last") << QStringList{"03/04/2024", "05/06/2024"} << "d/m/y" << undecided
                                                << "d/m/y" << L{}
                                                << "a.qif: no date decides between D/M/Y and M/D/Y; read as D/M/Y";
    // 97 can only be a year, so the preferred y/m/d is impossible. Day first and month first both
    // remain, and m/d/y is taken with a warning.
    QTest::newRow("year above 31 places it; preferred not left open")
        << QStringList{"03/04/97"} << "y/m/d" << undecided << "m/d/y" << L{}
        << "a.qif: no date decides between D/M/Y and M/D/Y; read as M/D/Y";
    // A year first is written with four digits: two digits first are a day.
    // A year first is written with four digits: two digits first are a day,
    // unless year first is the order asked for.
    QTest::newRow("two digits first are no year") << QStringList{"15/8/13", "3/3/13"} << "m/d/y" << decided << "d/m/y"
                                                  << L{1} << "";
    // Asked for year first, 15/8/13 can be 13 August 2015 as well as 15 August 2013. The row above
    // has the same text but another preference, and there the 15 decides for day first.
    QTest::newRow("two digits first, year first asked") << QStringList{"15/8/13"} << "y/m/d" << undecided << "y/m/d"
                                                        << L{} << "a.qif: no date decides between D/M/Y and Y/M/D; read as Y/M/D";
    QTest::newRow("none, every part small") << QStringList{"01/02/03"} << "d/m/y" << undecided << "d/m/y" << L{}
                                            << "a.qif: no date decides between D/M/Y and M/D/Y; read as D/M/Y";
    // Year first joins the candidates in the warning only because it was asked for; the same text
    // under d/m/y names just two orders.
    QTest::newRow("none, every part small, year first asked")
        << QStringList{"01/02/03"} << "y/m/d" << undecided << "y/m/d" << L{}
        << "a.qif: no date decides between D/M/Y, M/D/Y and Y/M/D; read as Y/M/D";
    // Dates that no order fits together: the order most of them fit, and
    // the first date of each side.
    QTest::newRow("contradictory") << QStringList{"13/01/2024", "03/04/2024", "01/14/2024", "15/02/2024"} << "m/d/y"
                                   << contradicted << "d/m/y" << L{1, 3}
                                   << "a.qif: the dates of line 1 (13/01/2024) and line 3 (01/14/2024) need different "
                                      "orders; read as D/M/Y";
    // Neither text is a date in any order, so nothing is counted, the preferred order stays and
    // there is no warning.
    QTest::newRow("no dates") << QStringList{"Grocery", "13/13/2024"} << "d/m/y" << none << "d/m/y" << L{} << "";
    // A month name reads one way whatever the order, and tells nothing of
    // the numeric dates.
    QTest::newRow("month names only") << QStringList{"15 JAN 2024", "Jan 16, 2024"} << "m/d/y" << none << "m/d/y"
                                      << L{} << "";
    QTest::newRow("month name beside an open date")
        << QStringList{"15 janvier 2024", "03/04/2024"} << "d/m/y" << undecided << "d/m/y" << L{}
        << "a.qif: no date decides between D/M/Y and M/D/Y; read as D/M/Y";
}

void TestDateHelper::fileOrder()
{
    QFETCH(QStringList, dates);
    QFETCH(QString, preferred);
    QFETCH(int, basis);
    QFETCH(QString, order);
    QFETCH(QList<qint64>, lines);
    QFETCH(QString, warning);

    PinFacts();
    FState.PreferredDateFormat = preferred;
    // The preferred order is set before the reader is built from the state, because it is what the
    // reader falls back on when no date decides.
    TFileDateReader reader(FState);
    for (int i = 0; i < dates.size(); ++i) {
        double date = 0;
        // Line numbers start at 1, since the check below treats 0 as "no line". The date read here
        // is not looked at; only what the reader gathers matters.
        reader.Read(dates.at(i), date, QString(), i + 1);
    }
    // Asked only after the last date, because a later line can settle or contradict the earlier
    // ones. In the contradictory row three dates fit d/m/y and two fit m/d/y, so d/m/y wins over
    // the preferred m/d/y.
    const TFileDateOrder got = reader.Decide();
    QCOMPARE(int(got.Basis), basis);
    QCOMPARE(got.Order, order);
    QList<qint64> gotLines;
    for (qint64 line : {got.Line, got.OtherLine}) {
        if (line > 0)
            gotLines << line;
    }
    QCOMPARE(gotLines, lines);
    QCOMPARE(TFileDateOrderTexts::Current().Warning(QStringLiteral("a.qif"), got), warning);
    // The first reading of each date took the preferred order; read again
    // under the decided one, every date of the file is read one way.
    for (const QString &text : dates) {
        double date = 0;
        double again = 0;
        // Texts that are no date, such as "Grocery", fail the first conversion and are skipped.
        if (TDateHelper::ConvertDate(FState, text, date, order))
            QVERIFY(TDateHelper::ConvertDate(FState, text, again, got.Order) && again == date);
    }
}

// Only a day and month written alone take the year to use.
void TestDateHelper::yearWritten()
{
    PinFacts();
    // Pairs each text with whether it carries its own year. All of them mean 15 January, so only
    // the year can differ in the result.
    for (const auto &[text, written] : std::initializer_list<std::pair<const char *, bool>>{
             {"1/15", false}, {"Jan 15", false}, {"1/15/2024", true}, {"2024-Jan-15", true}, {"1/15 '24", true}}) {
        double date = 0;
        TDateFit fit;
        QVERIFY2(TDateHelper::ConvertDate(FState, QString::fromLatin1(text), date, QString(), 2019, &fit), text);
        QVERIFY2(fit.YearWritten == written, text);
        // The date must fall in 2019 exactly when no year was written. A written 2024 that gave
        // way to the supplied year would fail here.
        QVERIFY2((date == AtOnePm(2019, 1, 15)) == !written, text);
    }
}

// Every day of leap and common years, centuries included, early years
// before 1899 (negative day numbers) too: the day a written date stands for
// is the calendar's, and a day the calendar lacks is no date.
void TestDateHelper::everyDayOfTheCalendar()
{
    PinFacts();
    // 104 and 150 lie below the refused 156, and 1902 is the first year accepted after the refused
    // 1901. 2000 and 2400 are leap years, 2100 is not.
    for (const int year : {104, 150, 1902, 2000, 2023, 2024, 2100, 2400}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                const QString text = QStringLiteral("%1/%2/%3").arg(month).arg(day).arg(year);
                const bool real = QDate::isValid(year, month, day);
                double got = 0;
                // Trying the other orders cannot rescue an impossible day. Such a day is 29 or
                // higher and so no month, and the years used here are too large to be a day.
                QVERIFY2(Convert(text, got, QStringLiteral("m/d/y"), 0) == real, qPrintable(text));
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
    // A system format that starts with the year does not lead to y/m/d; it gives the same m/d/y as
    // an empty format.
    QTest::newRow("ISO gives month first") << "yyyy-MM-dd" << "m/d/y";
    QTest::newRow("Japanese, upper-case year") << "YYYY/MM/DD" << "m/d/y";
    QTest::newRow("empty") << "" << "m/d/y";
    // The first character is the quote, not the d behind the literal, so the format does not count
    // as day first.
    QTest::newRow("starts with a literal") << "'Le' d MMM" << "m/d/y";
}

void TestDateHelper::startUpOrderFromSystemFormat()
{
    QFETCH(QString, systemFormat);
    QFETCH(QString, preferred);
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    facts.ShortDateFormat = systemFormat;
    // A clock other than PinnedNow shows that both years and today come from the pinned time, and
    // one minute before midnight must still be the same day.
    PinFacts(facts, QDateTime(QDate(2031, 2, 3), QTime(23, 59)));
    QCOMPARE(FState.PreferredDateFormat, preferred);
    QCOMPARE(FState.CurrentYear, 2031);
    QCOMPARE(FState.DefaultYear, 2031);
    QCOMPARE(FState.Today, QDate(2031, 2, 3));
    // An order given keeps the years; one that is none keeps the system's.
    QCOMPARE(TDateHelperState::StartUp(QStringLiteral("D/M/Y")).PreferredDateFormat, QStringLiteral("d/m/y"));
    QCOMPARE(TDateHelperState::StartUp(QStringLiteral("?")).PreferredDateFormat, preferred);
}

void TestDateHelper::orderLookups()
{
    PinFacts();
    // Index 1 stands for d/m/y and 2 for y/m/d. Upper case, doubled letters, other separators and
    // a leading blank make no difference, and a text that names no order gives -1.
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral("DD.MM.YYYY")), 1);
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral("yyyy")), 2);
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral("x")), -1);
    QCOMPARE(TDateHelper::GetDateFormatIndex(QStringLiteral(" d/m/y")), 1);
    // The two ends behave differently: an index below the range falls back to m/d/y, while one
    // above it gives an empty string.
    QCOMPARE(TDateHelper::GetDateFormatByIndex(-5), QStringLiteral("m/d/y"));
    QCOMPARE(TDateHelper::GetDateFormatByIndex(3), QString());
    QCOMPARE(TDateHelper::GetDateFormatByIndex(1, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b"));
    QCOMPARE(TDateHelper::DisplayDateFormat(QStringLiteral("Y-M-D")), QStringLiteral("Y/M/D"));
}

void TestDateHelper::monthNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");
    QTest::newRow("prefix of long name") << "sept" << 9;
    QTest::newRow("abbreviation") << "MAR" << 3;
    // Two letters would fit both June and July, so they name no month.
    QTest::newRow("too short") << "JU" << 0;
    QTest::newRow("long name, blanks") << " december " << 12;
    QTest::newRow("French") << "ao\u00FBt" << 8;
    QTest::newRow("German") << "Dezember" << 12;
    // Longer than the pinned short name and shorter than the long one, so it can only match as the
    // beginning of the long name.
    QTest::newRow("system long name") << "\u00FAnor" << 2;
    // The accented capital has to match its small letter, which a comparison that folds only ASCII
    // letters would miss.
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
    QTest::newRow("French abbreviation") << "3 juil." << "3 Jul.";
    QTest::newRow("first occurrence only") << "mai mai" << "May mai";
    // The German Januar is the beginning of January, so a plain replacement would turn this text
    // into "Januaryy".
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
    // The locale's own separator comes first and is not listed a second time among the usual ones.
    QCOMPARE(TDateHelper::GetDateSeparators(), (QStringList{".", "/", "-", "'"}));

    FState.DotsAsSeparators = false;
    // The dot stays although dots are switched off, because it is the locale's own date separator.
    QCOMPARE(TDateHelper::GetDateSeparators(false), (QStringList{".", "/", "-", "'"}));
    // Changes the pinned facts in place. With a slash as the locale's separator nothing keeps the
    // dot in the list any more, so 15.01.2024 is refused below while 15/01/2024 still converts.
    LocaleFacts().DateSeparator = QLatin1Char('/');
    QCOMPARE(TDateHelper::GetDateSeparators(false), (QStringList{"/", "-", "'"}));
    double date = 0;
    QVERIFY(!Convert(QStringLiteral("15.01.2024"), date));
    QVERIFY(Convert(QStringLiteral("15/01/2024"), date));
}

void TestDateHelper::normalizeDateFormat()
{
    // Everything between the letter groups ends up as a quoted literal. A separator that is
    // already quoted, as in the next check, is not quoted again, while the blank there is.
    QCOMPARE(TDateHelper::NormalizeDateFormat(QStringLiteral("YYYY-MM-DD")), QStringLiteral("YYYY\"-\"MM\"-\"DD"));
    QCOMPARE(TDateHelper::NormalizeDateFormat(QStringLiteral("d\"/\"m yy")), QStringLiteral("d\"/\"m\" \"yy"));
    QCOMPARE(TDateHelper::NormalizeDateFormat(QString()), QString());
}

void TestDateHelper::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QString controls;
    // Starts at 1, which leaves the nul to a row of its own, where a complete date follows it.
    for (char16_t c = 1; c < 0x20; ++c)
        controls.append(QChar(c));
    QTest::newRow("empty") << QString();
    QTest::newRow("control characters") << controls;
    QTest::newRow("control characters and a nul") << controls + QChar(0) + QStringLiteral("1/2/2024");
    QTest::newRow("all separators") << QStringLiteral("/-.,' :T()#*");
    QTest::newRow("separators only between digits") << QStringLiteral("1//2");
    QTest::newRow("one megabyte of digits") << QString(1 << 20, QLatin1Char('7'));
    QTest::newRow("one megabyte of letters") << QString(1 << 20, QLatin1Char('j'));
    // Eight characters repeated 131072 times make 1048576, the same length as the other rows of
    // this size.
    QTest::newRow("one megabyte of month names") << QStringLiteral("janvier ").repeated(1 << 17);
    QTest::newRow("one megabyte of slashes and digits") << QStringLiteral("1/").repeated(1 << 19);
    QTest::newRow("one megabyte of blanks and digits") << QStringLiteral("1 ").repeated(1 << 19);
    // Twenty nines exceed even an unsigned 64-bit integer, and the year in the next row exceeds a
    // 32-bit one, so number parsing has to cope with both overflows.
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
        // Starts at 1 so that a refusal has to be seen setting it to 0.
        double date = 1.0;
        // The test does not say which texts are dates. It demands that a refusal leaves 0 and that
        // an accepted text gives a day the calendar has; the cast drops the time of day.
        if (!Convert(text, date, QString::fromLatin1(order), 0))
            QCOMPARE(date, 0.0);
        else
            QVERIFY(QDate(1899, 12, 30).addDays(qint64(date)).isValid());
    }
}

QTEST_GUILESS_MAIN(TestDateHelper)
#include "tst_DateHelper.moc"
