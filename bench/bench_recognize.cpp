// Recognises 1,000,000 date texts and 1,000,000 amount texts of the shapes
// bank files use and prints the time per million.
#include "recognize/AmountHelper.h"
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <random>

namespace {

// Each timed loop wraps over its pool with i % PoolSize, so a text is read 122 or 123 times and
// none is built while the timer runs.
constexpr int Count = 1000000;
constexpr int PoolSize = 8192;

// The width is a minimum: 7 becomes "07", while a three-digit number would stay whole.
QString Two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QStringList DateTexts(std::mt19937 &rng)
{
    // Indexed by month number minus one, so the names must stay in calendar order. The last one is
    // not ASCII, hence fromUtf8 below.
    static const char *const months[] = {"Jan", "February", "MAR", "avril", "Mai", "juni",
                                         "July", "AUG", "Sept", "octubre", "Nov", "d\u00E9cembre"};
    static const char *const days[] = {"Monday", "Tue", "Wednesday", "Thu", "Friday", "Sat", "Sunday"};
    QStringList pool;
    for (int i = 0; i < PoolSize; ++i) {
        // The offsets reach from 1 January 2000 to 4 January 2026, so every date lies before the
        // day main sets the clock to.
        const QDate d = QDate(2000, 1, 1).addDays(std::uniform_int_distribution<int>(0, 9500)(rng));
        const int y = d.year(), m = d.month(), dd = d.day();
        const QString month = QString::fromUtf8(months[m - 1]);
        // 16 divides PoolSize, so each shape fills 512 entries and gets exactly 62,500 of the
        // 1,000,000 reads. Adding or dropping a shape changes the mix and makes timings
        // incomparable with earlier ones.
        switch (i % 16) {
        case 0: pool << QStringLiteral("%1/%2/%3").arg(Two(m), Two(dd)).arg(y); break;
        case 1: pool << QStringLiteral("%1/%2/%3").arg(dd).arg(m).arg(y); break;
        case 2: pool << QStringLiteral("%1-%2-%3").arg(y).arg(Two(m), Two(dd)); break;
        case 3: pool << QStringLiteral("%1.%2.%3").arg(Two(dd), Two(m)).arg(y); break;
        case 4: pool << QStringLiteral("%1%2%3").arg(y).arg(Two(m), Two(dd)); break;
        case 5: pool << QStringLiteral("%1 %2, %3").arg(month).arg(dd).arg(y); break;
        case 6: pool << QStringLiteral("%1-%2-%3").arg(dd).arg(month.left(3).toUpper(), Two(y % 100)); break;
        case 7: pool << QStringLiteral("%1 %2th %3 %4").arg(QString::fromLatin1(days[i % 7])).arg(dd).arg(month).arg(y); break;
        case 8: pool << QStringLiteral("%1 %2 %3").arg(dd).arg(month).arg(y); break;
        case 9: pool << QStringLiteral("%1/%2 '%3").arg(m).arg(dd).arg(Two(y % 100)); break;
        case 10: pool << QStringLiteral("%1-%2-%3T10:30:00").arg(y).arg(Two(m), Two(dd)); break;
        case 11: pool << QStringLiteral("%1/%2/%3 23:59").arg(m).arg(dd).arg(y); break;
        case 12: pool << QStringLiteral("%1/%2").arg(m).arg(dd); break;
        case 13: pool << QStringLiteral("%1%2%3").arg(Two(m), Two(dd), Two(y % 100)); break;
        // One arg call fills both %1 places: 5 March gives "MAR5/MAR6".
        case 14: pool << QStringLiteral("%1%2/%1%3").arg(month.left(3).toUpper()).arg(dd).arg(dd + 1); break;
        // A money-like text among the dates: 14 March gives "$14.03".
        default: pool << QStringLiteral("$%1.%2").arg(dd).arg(Two(m)); break;
        }
    }
    return pool;
}

QStringList AmountTexts(std::mt19937 &rng)
{
    QStringList pool;
    // Whole cents are drawn so that / and % split them exactly: 1234567 gives "12345" and "67".
    std::uniform_int_distribution<int> cents(0, 99999999);
    for (int i = 0; i < PoolSize; ++i) {
        const int c = cents(rng);
        const QString whole = QString::number(c / 100);
        const QString frac = Two(c % 100);
        switch (i % 10) {
        case 0: pool << whole + QLatin1Char('.') + frac; break;
        case 1: pool << QLatin1Char('-') + whole + QLatin1Char('.') + frac; break;
        // Here the locale adds the grouping: 1234567 cents give "12,345.67" in English and
        // "12.345,67" in German.
        case 2: pool << QLocale(QLocale::English).toString(c / 100.0, 'f', 2); break;
        case 3: pool << QLocale(QLocale::German).toString(c / 100.0, 'f', 2); break;
        case 4: pool << QStringLiteral("(%1.%2)").arg(whole, frac); break;
        case 5: pool << QStringLiteral("%1.%2 DR").arg(whole, frac); break;
        case 6: pool << QStringLiteral("USD %1.%2").arg(whole, frac); break;
        case 7: pool << QStringLiteral("\u20AC %1,%2").arg(whole, frac); break;
        case 8: pool << QStringLiteral("%1.%2-").arg(whole, frac); break;
        default: pool << QStringLiteral("  +%1  ").arg(whole); break;
        }
    }
    return pool;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Locale facts and clock are set before the state is made and stay in force until main
    // returns, so both loops run under the same settings.
    TScopedLocaleFacts facts(TLocaleFacts::EnglishUS());
    TScopedClock clock(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    const TDateHelperState state = TDateHelperState::StartUp();

    // The fixed seed repeats the texts from run to run with the same standard library. The dates
    // draw first from the shared generator, so a change to their draws changes the amounts too.
    std::mt19937 rng(20260615);
    const QStringList dates = DateTexts(rng);
    const QStringList amounts = AmountTexts(rng);

    QElapsedTimer timer;
    timer.start();
    int recognised = 0;
    // Both loops add their results here and the exit code depends on the total, which keeps the
    // compiler from dropping the conversions as unused.
    double sum = 0;
    for (int i = 0; i < Count; ++i) {
        double d = 0;
        if (TDateHelper::ConvertDate(state, dates.at(i % PoolSize), d))
            ++recognised;
        sum += d;
    }
    const double dateSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-8s %10s %10s %12s\n", "kind", "count", "accepted", "s_per_1M");
    std::printf("%-8s %10d %10d %12.3f\n", "dates", Count, recognised, dateSeconds * 1e6 / Count);

    // Restarting here keeps the printing of the date row out of the amount timing.
    timer.restart();
    int amountsRead = 0;
    for (int i = 0; i < Count; ++i) {
        double v = 0;
        if (TryStrToAmount(amounts.at(i % PoolSize), v))
            ++amountsRead;
        sum += v;
    }
    const double amountSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-8s %10d %10d %12.3f\n", "amounts", Count, amountsRead, amountSeconds * 1e6 / Count);
    return sum == 42.0 ? 1 : 0;
}
