#pragma once

#include "formats/CSVMapping.h"
#include "formats/CSVTokenizer.h"
#include "recognize/DateHelperState.h"

#include <QHash>
#include <QStringView>

#include <array>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A mapping applied to one file: every setting decided, columns as
// positions (-1 for none), rows as indices into the detection's rows.
struct TCSVLayout
{
    QChar Separator = QLatin1Char(',');
    QChar Quote = QLatin1Char('"');
    int Header = -1;    // row index of the header, -1 for none
    int FirstData = 0;  // first row of the data block
    int EndData = 0;    // one past its last row
    QStringList Columns; // the header's cells, or "#1", "#2", ... without one

    int Date = -1;
    int UserDate = -1;
    int Payee = -1;
    QList<int> Memo;
    int CheckNumber = -1;
    int Reference = -1;
    int Amount = -1;
    int Debit = -1;
    int Credit = -1;
    int Sign = -1;
    int Balance = -1;
    int Currency = -1;
    int Account = -1;
    int Status = -1;

    QString DateOrder;            // "m/d/y", "d/m/y" or "y/m/d"
    TDateHelperState Dates;       // the recogniser's years and separators for this file
    QHash<int, QChar> Decimal;    // per amount column: '.' or ','
    QString DebitIs = QStringLiteral("unsigned");
    QStringList SignDebitValues;  // lower case
    QStringList SignCreditValues;
    bool Reverse = false;

    struct TSkip
    {
        int Column = -1;
        QString Value;              // for "=": compared trimmed, case ignored
        QRegularExpression Pattern; // for "~"
        bool IsPattern = false;
        QString Text;               // as the profile writes it
    };
    QList<TSkip> Skips;
};

// What detection made of one file: the settings with the reason for each
// guess, the layout, the rows, and a problem that stops the load (an
// ambiguous date order, a column the file lacks, no date or amount column).
struct TCSVDetection
{
    TCSVMapping Mapping; // every "auto" replaced by what was found
    TCSVLayout Layout;
    QList<TCSVRow> Rows;
    struct TReason
    {
        QString Section;
        QString Key;
        QString Text;
    };
    QList<TReason> Reasons;
    QString Problem;        // empty when the file can be read
    bool Ambiguous = false; // the problem is a guess detection could not make
    // The decoded text, when Rows point into it (DetectText): kept as long as
    // the detection, so its rows' cells stay valid.
    QString Text;
    QString Encoding;       // set by the text entry point's caller
    QString EncodingReason;

    bool Ok() const { return Problem.isEmpty(); }
    QString ReasonOf(const QString &key) const;
    // The mapping as a profile, each guess preceded by its reason as a
    // comment line ("fenwray --detect").
    TCSVProfile ToProfile() const;
};

// Finds out how a delimited-text file is laid out. Settings the mapping
// gives are taken as they stand; "auto" ones are detected. The date order
// is the file's own, decided from its whole date columns; the recogniser
// learns nothing from it.
class TCSVDetector
{
public:
    // Decoded text: the separator is found first.
    static TCSVDetection DetectText(const QString &text, const TCSVMapping &given,
                                    const TDateHelperState &dates = TDateHelperState::StartUp());
    // Rows already split (a spreadsheet's): rows[i] is line i + 1, an
    // empty row a blank line.
    static TCSVDetection DetectRows(const QList<QStringList> &rows, const TCSVMapping &given,
                                    const TDateHelperState &dates = TDateHelperState::StartUp());
    static TCSVDetection DetectRows(QList<TCSVRow> rows, const TCSVMapping &given,
                                    const TDateHelperState &dates = TDateHelperState::StartUp());

    // The orders a date text fits: bit 0 m/d/y, 1 d/m/y, 2 y/m/d; 0 when
    // it is no date. A date with a month name fits all three.
    static int DateOrdersOf(QStringView cell);
    // "13.02.2024", "2024-02-13", "2/13/24": three runs of digits joined by
    // one of ". - /", the same each time.
    static bool PlainNumericDate(QStringView text, std::array<QStringView, 3> &parts);
    // The orders the three parts of such a date fit, as DateOrdersOf.
    static int PlainDateOrders(const std::array<QStringView, 3> &parts);
    // The amount of a cell whose decimal mark is known ('.' or ','; null
    // leaves it to the amount recogniser). False when it is none.
    static bool ReadAmount(QStringView cell, QChar decimal, double &value);
    // The position of a column named by a profile ("#3" or a header text),
    // -1 when the file has none of that name.
    static int ColumnIndex(const QString &name, const QStringList &header);
};
