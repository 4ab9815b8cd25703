#pragma once

#include "model/Date.h"

#include <QString>
#include <QStringList>

#include <array>

class TParsedAccount;
class TParsedTransaction;

// The texts that may be the widest of each grid column, kept as rows are
// built so the columns fit their longest text without formatting and
// measuring a million rows: the few longest texts of a text column, the
// smallest and largest value of a number column (its widest text has the
// most digits), one date of each month seen (month names differ in width),
// and the highest row number.
class TWidestTexts
{
public:
    TWidestTexts() { Clear(); }

    void Clear();
    void Add(const TParsedTransaction *T);
    // The candidates for a column kind of TParsedTransactionView, in its
    // view formats as they are now.
    QStringList Candidates(int kind) const;

private:
    // Texts no shorter than the shortest of these may be the widest in a
    // proportional font; a handful covers texts of nearly equal length.
    static constexpr int Kept = 4;
    struct TLongest
    {
        std::array<QString, Kept> Texts;
        qsizetype Shortest = 0; // length of the shortest kept text; a shorter text is skipped
        void Add(const QString &text);
    };
    struct TRange
    {
        double Least = 0.0;
        double Most = 0.0;
        bool Seen = false;
        void Add(double v);
    };
    void AddAccount(const TParsedAccount *A, const TParsedTransaction *T);

    static constexpr int KindSlots = 40;
    std::array<TLongest, KindSlots> FTexts;
    std::array<TRange, KindSlots> FNumbers;
    std::array<TDate, 12> FMonths;
    int FHighestRow = 0;
    const TParsedAccount *FLastAccount = nullptr;
};
