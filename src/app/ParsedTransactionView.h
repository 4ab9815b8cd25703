#pragma once

#include "model/Date.h"

#include <QString>
#include <QStringList>

class TParsedTransaction;

// The column formatter of the transaction grid: which columns exist, their
// captions and alignment, and the texts of one transaction's row. Class-level
// state only; the grid asks for the header when it builds its columns and for
// a row whenever it fills one.
class TParsedTransactionView
{
public:
    // One kind of value per column. The first 27 form the header of this
    // program, in that order; the rest are known (for alignment and sorting)
    // but not shown.
    enum TColumnKind : int {
        ckRowNumber,
        ckDate,
        ckAmount,
        ckDeposit,
        ckWithdrawal,
        ckName,
        ckMemo,
        ckDocNumber,
        ckReference,
        ckCurrency,
        ckBankID,
        ckRecordType,
        ckAccountType,
        ckAccountNumber,
        ckBalance,
        ckSplit1,
        ckSplitCategory1,
        ckSplit2,
        ckSplitCategory2,
        ckSplit3,
        ckSplitCategory3,
        ckSplit4,
        ckSplitCategory4,
        ckSplit5,
        ckSplitCategory5,
        ckSplit6,
        ckSplitCategory6,
        ckDebit,
        ckCredit,
        ckPrice,
        ckQuantity,
        ckCommission,
        ckKindCount
    };
    static constexpr int HeaderColumnCount = ckDebit;
    static constexpr quint8 NoColumn = 255;

    // The view formats, in the notation of the format strings users of the
    // original program know: "YYYY-MMM-DD" dates, ",0.00;-,0.00" numbers.
    struct TSettings
    {
        QString ViewDateFormat;
        QString ViewAmountFormat;
        QString ViewPriceFormat;
        QString ViewQuantityFormat;
        QString Captions[ckKindCount];
        TSettings() { Reset(); }
        void Reset();
    };
    static TSettings &Settings();

    static void SetViewDateFormat(const QString &format) { Settings().ViewDateFormat = format; }
    static void SetViewAmountFormat(const QString &format) { Settings().ViewAmountFormat = format; }
    static void SetViewPriceFormat(const QString &format) { Settings().ViewPriceFormat = format; }
    static void SetViewQuantityFormat(const QString &format) { Settings().ViewQuantityFormat = format; }

    // The captions in column order, from the caption texts as they are now.
    // Building it assigns the column slots (the first column gets 0).
    static QStringList Header();
    // Captions of the right-aligned columns, including kinds not shown.
    static QStringList RightColumns();
    static bool IsRightColumn(const QString &caption);

    // Empties existingRow and appends the text of every header column.
    static QStringList &Row(const TParsedTransaction *T, bool output, QStringList &existingRow);
    static QStringList Row(const TParsedTransaction *T);
    // The text of column N for T; empty when no slot holds N.
    static QString ColumnValue(const TParsedTransaction *T, int N);

    // The kind shown in column N (-1 when none), and the column of a kind
    // (NoColumn when the header has none).
    static int KindOfColumn(int N);
    static int ColumnOfKind(int kind);

    // Caption of a kind, and the language-file key that translates it
    // (0 for the kinds that keep their English caption in every language).
    static QString Caption(int kind);
    static int CaptionKey(int kind);
    // Applies one translated text. True when the key names a caption.
    static bool Translate(int key, const QString &value);

    // The formats themselves, with the separators and month names of LocaleFacts().
    static QString FormatNumber(double value, const QString &format);
    static QString FormatDate(TDate value, const QString &format);
};
