#pragma once

#include "recognize/DateHelper.h"
#include "recognize/DateHelperState.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <array>

// How the day/month order of one file was settled, from all its dates.
struct TFileDateOrder
{
    enum class TBasis : quint8 {
        NoDates,      // the file holds no numeric date whose order is in question
        Decided,      // its dates fit one order only
        Undecided,    // they fit several: the preferred order, or the first of them after it
        Contradicted, // no order fits them all: the order most of them fit
    };
    TBasis Basis = TBasis::NoDates;
    QString Order;     // "m/d/y", "d/m/y" or "y/m/d"
    quint8 Open = 0;   // Undecided: the orders the dates leave open (TDateFit bits)
    // Decided: a date that shows the order. Contradicted: a date the order
    // does not fit (Line) and one it fits that the other does not (OtherLine).
    qint64 Line = 0;
    QString Text;
    qint64 OtherLine = 0;
    QString OtherText;

    // Whether the file's order comes from something other than its own dates.
    bool Warns() const { return Basis == TBasis::Undecided || Basis == TBasis::Contradicted; }
    bool operator==(const TFileDateOrder &) const = default;
};

// The texts that say how a file's order was settled; the translation
// replaces the English ones.
struct TFileDateOrderTexts
{
    // %1 the file, %2 the orders left open ("D/M/Y and M/D/Y"), %3 the order used.
    QString Undecided = QStringLiteral("%1: no date decides between %2; read as %3");
    // %1 the file, %2 and %3 line numbers, %4 and %5 their dates, %6 the order used.
    QString Contradicted =
        QStringLiteral("%1: the dates of line %2 (%4) and line %3 (%5) need different orders; read as %6");
    // %1 the order, %2 the line, %3 its date.
    QString Decided = QStringLiteral("Dates read as %1: line %2 (%3) can be read only that way");
    QString And = QStringLiteral("and");

    static TFileDateOrderTexts &Current();
    // The warning line of a file whose order its dates did not decide;
    // empty for one they decided.
    QString Warning(const QString &fileName, const TFileDateOrder &order) const;
    // Why the rows of a file show their dates as they do.
    QString Reason(const QString &fileName, const TFileDateOrder &order) const;
};

// What the numeric dates of one file say about its order, noted date by
// date: for each set of orders a date fits, how many dates fit just that
// set and the first of them. A file of a million dates keeps seven entries.
// A date with a month name reads one way under any order and says nothing
// of the numeric ones.
class TDateOrderEvidence
{
public:
    void Note(const TDateFit &fit, qint64 line, QStringView text);
    // The order of the file: the one all its dates fit; with several, the
    // preferred one, or the first of them after it; with none, the order
    // most dates fit.
    TFileDateOrder Decide(const QString &preferred) const;
    qint64 Dates() const { return FDates; }

private:
    struct TEntry
    {
        qint64 Count = 0;
        qint64 Line = 0;
        QString Text;
    };
    std::array<TEntry, 8> FByOrders; // by TDateFit::Orders
    qint64 FDates = 0;
};

// The date recogniser a reader is handed for one file: reads each date
// under the preferred order, as a first reading, and notes what it says
// about the file's order. The loader decides the order from all of them
// once the file is read and reads the dates again where it differs.
class TFileDateReader
{
public:
    explicit TFileDateReader(const TDateHelperState &state) : FState(state) {}

    const TDateHelperState &State() const { return FState; }
    // The day the load happens on.
    QDate Today() const { return FState.Today; }
    // s read as ConvertDate reads it; line is where the file has it.
    bool Read(const QString &s, double &aDate, const QString &aDateFormat, qint64 line);
    const TDateOrderEvidence &Evidence() const { return FEvidence; }
    TFileDateOrder Decide() const { return FEvidence.Decide(FState.PreferredDateFormat); }

private:
    const TDateHelperState &FState;
    TDateOrderEvidence FEvidence;
    // Consecutive records often share their date.
    QString FLastText;
    QString FLastFormat;
    double FLastDate = 0;
    TDateFit FLastFit;
    bool FLastOk = false;
    bool FLastRead = false;
};
