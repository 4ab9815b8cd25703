/*
 * Settles one date order for a whole file from all its dates. TFileDateReader::Read converts each
 * text and hands its fit to TDateOrderEvidence::Note, which counts dates by the exact set of
 * orders they fit. Decide then intersects those sets: one order left settles it, several leave it
 * open, none means the dates conflict. TFileDateOrderTexts words the outcome for the user.
 */
#include "recognize/FileDateOrder.h"

#include <QStringList>

namespace {

bool Fits(quint8 orders, int order)
{
    return (orders & (1u << order)) != 0;
}

// The orders from the preferred one on, wrapping, as the recogniser tries them.
std::array<int, 3> OrdersFrom(const QString &preferred)
{
    const int start = std::max(DateOrderIndex(preferred), 0);
    return {start, (start + 1) % 3, (start + 2) % 3};
}

QString OrderName(int order)
{
    return TDateHelper::GetDefaultDateFormats().at(order);
}

} // namespace

void TDateOrderEvidence::Note(const TDateFit &fit, qint64 line, QStringView text)
{
    if (fit.Orders == 0 || fit.MonthNamed)
        return;
    ++FDates;
    TEntry &e = FByOrders[fit.Orders];
    // The first date noted for a set gives the line and text quoted later; repeats only raise the
    // count.
    if (e.Count++ == 0) {
        e.Line = line;
        e.Text = text.toString();
    }
}

TFileDateOrder TDateOrderEvidence::Decide(const QString &preferred) const
{
    TFileDateOrder result;
    const std::array<int, 3> tried = OrdersFrom(preferred);
    result.Order = OrderName(tried[0]);
    if (FDates == 0)
        return result;

    // Starts with all three bits and keeps those every date shares: "01/02/2024" fits set 3 and
    // "15/01/2024" set 2, so 7 & 3 & 2 leaves 2, "d/m/y".
    quint8 common = 7;
    for (quint8 m = 1; m < 8; ++m) {
        if (FByOrders[m].Count > 0)
            common &= m;
    }
    // The first date (by line) among the sets of orders that pass.
    auto first = [this](auto &&passes) {
        const TEntry *best = nullptr;
        // Stops before set 7, since a date that fits all three orders is no evidence for or
        // against one.
        for (quint8 m = 1; m < 7; ++m) {
            const TEntry &e = FByOrders[m];
            if (e.Count > 0 && passes(m) && (!best || e.Line < best->Line))
                best = &e;
        }
        return best;
    };
    auto take = [](const TEntry *e, qint64 &line, QString &text) {
        if (e) {
            line = e->Line;
            text = e->Text;
        }
    };

    // True for exactly one bit: 2 & 1 is 0, while 3 & 2 is 2.
    if (common != 0 && (common & (common - 1)) == 0) {
        result.Basis = TFileDateOrder::TBasis::Decided;
        int order = 0;
        while (!Fits(common, order))
            ++order;
        result.Order = OrderName(order);
        // Sets 3 and 6 decide for 2 together though no date fits 2 alone; then the first date that
        // rules out some order is quoted.
        const TEntry *only = first([common](quint8 m) { return m == common; });
        take(only ? only : first([](quint8) { return true; }), result.Line, result.Text);
        return result;
    }
    if (common != 0) {
        result.Basis = TFileDateOrder::TBasis::Undecided;
        result.Open = common;
        for (int order : tried) {
            if (Fits(common, order)) {
                result.Order = OrderName(order);
                break;
            }
        }
        return result;
    }

    result.Basis = TFileDateOrder::TBasis::Contradicted;
    int best = tried[0];
    qint64 bestCount = -1;
    for (int order : tried) {
        qint64 count = 0;
        for (quint8 m = 1; m < 8; ++m) {
            if (Fits(m, order))
                count += FByOrders[m].Count;
        }
        // A tie keeps the order tried earlier, so the preferred one wins among equals.
        if (count > bestCount) {
            best = order;
            bestCount = count;
        }
    }
    result.Order = OrderName(best);
    const TEntry *against = first([best](quint8 m) { return !Fits(m, best); });
    const quint8 againstOrders = [&] {
        for (quint8 m = 1; m < 7; ++m) {
            if (&FByOrders[m] == against)
                return m;
        }
        return quint8(0);
    }();
    // Looks for a date that truly conflicts with the other: with best 0 and the other date in set
    // 2, a date in set 3 fits both and is passed over for one in set 1.
    const TEntry *with = first([best, againstOrders](quint8 m) {
        return Fits(m, best) && (m & againstOrders) != againstOrders;
    });
    if (!with)
        with = first([best](quint8 m) { return Fits(m, best); });
    // The two in the order the file has them.
    if (with && against && with->Line > against->Line)
        std::swap(with, against);
    take(with, result.Line, result.Text);
    take(against, result.OtherLine, result.OtherText);
    return result;
}

bool TFileDateReader::Read(const QString &s, double &aDate, const QString &aDateFormat, qint64 line)
{
    // A run of equal dates is converted once. The format is part of the key because it affects
    // both the date and the fit. Note still runs for each call, so repeats count in full.
    if (!FLastRead || s != FLastText || aDateFormat != FLastFormat) {
        FLastText = s;
        FLastFormat = aDateFormat;
        FLastRead = true;
        FLastOk = TDateHelper::ConvertDate(FState, s, FLastDate, aDateFormat, 0, &FLastFit);
    }
    FEvidence.Note(FLastFit, line, s);
    aDate = FLastDate;
    return FLastOk;
}

TFileDateOrderTexts &TFileDateOrderTexts::Current()
{
    static TFileDateOrderTexts texts;
    return texts;
}

QString TFileDateOrderTexts::Warning(const QString &fileName, const TFileDateOrder &order) const
{
    const QString used = TDateHelper::DisplayDateFormat(order.Order);
    if (order.Basis == TFileDateOrder::TBasis::Undecided) {
        // As the orders are usually said: day first, then month first.
        QStringList open;
        for (int o : {1, 0, 2}) {
            if (Fits(order.Open, o))
                open << TDateHelper::DisplayDateFormat(OrderName(o));
        }
        // An undecided result has at least two open orders, so the list is never empty here; Open
        // 3 gives "D/M/Y" and "M/D/Y" with And between them.
        const QString last = open.takeLast();
        const QString list = open.join(QStringLiteral(", ")) + QLatin1Char(' ') + And + QLatin1Char(' ') + last;
        return Undecided.arg(fileName, list, used);
    }
    if (order.Basis == TFileDateOrder::TBasis::Contradicted) {
        // One arg call with all texts fills the places in a single pass, so a "%1" inside a file
        // name or date text stays as it is.
        return Contradicted.arg(fileName, QString::number(order.Line), QString::number(order.OtherLine), order.Text,
                                order.OtherText, used);
    }
    return QString();
}

QString TFileDateOrderTexts::Reason(const QString &fileName, const TFileDateOrder &order) const
{
    if (order.Basis == TFileDateOrder::TBasis::Decided)
        return Decided.arg(TDateHelper::DisplayDateFormat(order.Order), QString::number(order.Line), order.Text);
    return Warning(fileName, order);
}
