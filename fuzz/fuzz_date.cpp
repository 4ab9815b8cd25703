// Date texts of any shape must give a calendar date or a refusal, and a
// refusal leaves no day number behind.
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

TLocaleFacts WithDateFormat(TLocaleFacts f, const char *format, char separator)
{
    f.ShortDateFormat = QString::fromLatin1(format);
    f.DateSeparator = QLatin1Char(separator);
    return f;
}

// US, German-like (day first, dots, German month names) and ISO-like
// (year first, dashes) facts.
const TLocaleFacts &Facts(int which)
{
    // Both the table and the built locale facts are function statics, so they are made once and
    // the references handed out stay valid for the whole process, which may run this code many
    // thousands of times.
    static const TLocaleFacts us = TLocaleFacts::EnglishUS();
    static const TLocaleFacts german = [] {
        TLocaleFacts f = WithDateFormat(TLocaleFacts::EnglishUS(), "dd.MM.yyyy", '.');
        f.DecimalSeparator = QLatin1Char(',');
        f.ThousandSeparator = QLatin1Char('.');
        f.ShortMonthNames = QStringList{QStringLiteral("Jan."), QStringLiteral("Feb."), QStringLiteral("M\u00E4rz"),
                                        QStringLiteral("Apr."), QStringLiteral("Mai"), QStringLiteral("Juni"),
                                        QStringLiteral("Juli"), QStringLiteral("Aug."), QStringLiteral("Sep."),
                                        QStringLiteral("Okt."), QStringLiteral("Nov."), QStringLiteral("Dez.")};
        f.LongMonthNames = QStringList{QStringLiteral("Januar"), QStringLiteral("Februar"), QStringLiteral("M\u00E4rz"),
                                       QStringLiteral("April"), QStringLiteral("Mai"), QStringLiteral("Juni"),
                                       QStringLiteral("Juli"), QStringLiteral("August"), QStringLiteral("September"),
                                       QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
        return f;
    }();
    static const TLocaleFacts iso = WithDateFormat(TLocaleFacts::EnglishUS(), "yyyy-MM-dd", '-');
    // The caller passes two bits, 0 to 3. The values 0 and 3 both end in the default, so US facts
    // come up twice as often as the other two.
    switch (which) {
    case 1:
        return german;
    case 2:
        return iso;
    default:
        return us;
    }
}

void Fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
    // The abort is what makes the fuzzer count the input as a finding and keep it; a plain return
    // would let the broken rule pass unnoticed.
    std::abort();
}

// A recognised date is a real calendar day at 13:00; a refusal is 0.
void Check(bool ok, double date, const QString &text)
{
    if (!ok) {
        if (date != 0)
            Fail("refusal left a day number", text);
        return;
    }
    if (!std::isfinite(date) || date == 0)
        Fail("recognised date without a day number", text);
    const double whole = std::trunc(date);
    // 13:00 is the fraction 13/24, about 0.541667. A day before the epoch has a negative number
    // whose fraction counts away from zero: -1.541667 truncates to -1 and leaves -0.541667, so the
    // inner fabs lets it pass too.
    if (std::fabs(std::fabs(date - whole) - 13.0 / 24.0) > 1e-6)
        Fail("recognised date not at 13:00", text);
    // Day 0 is 30 December 1899: 45458.541667 stands for 15 June 2024 at 13:00. QDate gives an
    // invalid date when the sum leaves its range.
    if (!QDate(1899, 12, 30).addDays(qint64(whole)).isValid())
        Fail("recognised date outside the calendar", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // Bits of the first byte: 0-1 locale facts, 2-3 order asked for (none,
    // m/d/y, d/m/y, y/m/d), 4 dots are no separators, 5-6 year to use.
    const uint8_t pick = data[0];
    TScopedLocaleFacts facts(Facts(pick & 3));
    // The clock is held at one fixed moment, so that a text whose reading depends on today gives
    // the same result when the input is replayed.
    static const QDateTime now(QDate(2024, 6, 15), QTime(10, 0));
    TScopedClock clock(now);
    TDateHelperState start = TDateHelperState::StartUp();
    start.DotsAsSeparators = !(pick & 16);

    static const QString orders[4] = {QString(), QStringLiteral("m/d/y"), QStringLiteral("d/m/y"),
                                      QStringLiteral("y/m/d")};
    static const int years[4] = {0, 2024, 1, -5};
    // Example: a first byte of 41 (32 + 8 + 1) picks German facts, d/m/y order, dots as separators
    // and the year 2024.
    const QString &order = orders[(pick >> 2) & 3];
    const int year = years[(pick >> 5) & 3];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    double date = 12345;
    Check(TDateHelper::ConvertDate(start, text, date, order, year), date, text);
    date = 12345;
    TDateFit fit;
    Check(TDateHelper::ConvertDate(start, text, date, QString(), year, &fit), date, text);
    // The results of these two calls are dropped: they are run on the same text just to show that
    // they return.
    TDateHelper::IsDate(text, 2024);
    TDateHelper::LocateMonth(text);
    return 0;
}
