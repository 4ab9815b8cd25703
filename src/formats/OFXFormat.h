#pragma once

#include "formats/OFXText.h"
#include "model/Date.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// "Now" for the date texts of one document, with its UTC offset: read
// once when the document starts, since asking the system for the local
// time and zone costs more than writing a whole transaction block. Before
// Start and after End every date text asks the clock itself.
class TOFXMoment
{
public:
    void Start();
    void End() { *this = TOFXMoment(); }

    // Date text such as 20240115000000.000[-5]: the date (now when d is 0
    // or names no day of any calendar) and the UTC offset in whole hours.
    void DateText(TDate d, TShortText &text);
    QString DateText(TDate d);
    // Now as yyyyMMddHHmmsszzz, the start of a generated FITID.
    void AppendStamp(TShortText &text) const;

private:
    void SlowDateText(TDate d, TShortText &text) const;

    bool FActive = false;
    QDateTime FNow;
    QByteArray FSuffix; // "[-5]"
    QByteArray FStamp;
    // The last transaction date written and its text: consecutive
    // transactions often share their date.
    TDate FLastDate = 0.0;
    TShortText FLastDateText;
};

namespace OFXFormat {

// Amount with two decimals and a dot, whatever the locale: -45.67, 0.00.
void AmountText(double amount, TShortText &text);
QString AmountText(double amount);
// Units, prices and ratios: up to six decimals, no trailing zeros, a dot.
void QuantityText(double value, TShortText &text);

} // namespace OFXFormat
