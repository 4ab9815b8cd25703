/*
 * Turns transactions into the texts of a grid with a fixed set of columns. Two function-level
 * statics are shared by all callers: the settings, with formats and captions, and the slots, which
 * tie column numbers to kinds. Header() fills the slots, and a column lookup made before it builds
 * them itself. A row goes column by column from slot to kind to the transaction's value; amounts
 * and dates then pass through FormatNumber() or FormatDate(), which read a small format language
 * and take separators from LocaleFacts(). Texts are not cached, so changed settings show only in
 * rows and headers fetched afterwards.
 */
#include "app/ParsedTransactionView.h"

#include "model/ParsedTransaction.h"
#include "support/platform/LocaleFacts.h"

#include <array>
#include <cmath>

namespace {

struct TKindInfo
{
    const char *Caption;
    int Key;
    bool Right;
};

// Built-in captions and language-file keys; kinds without a key keep their
// English caption in every language.
const std::array<TKindInfo, TParsedTransactionView::ckKindCount> &KindInfo()
{
    // The position of a row is its TColumnKind value, so the rows must follow the enum's order:
    // one moved here alone gives a kind another's caption, key and alignment. One row too few
    // still compiles and leaves the last Caption null.
    static const std::array<TKindInfo, TParsedTransactionView::ckKindCount> info = {{
        {"Row #", 10017, true},
        {"Date", 10019, false},
        {"Amount", 10022, true},
        {"Deposit", 10424, true},
        {"Withdrawal", 10425, true},
        {"Name", 10426, false},
        {"Memo", 10073, false},
        {"Doc #", 10062, false},
        {"Reference", 10820, false},
        {"Currency", 10069, false},
        {"Bank ID", 10071, false},
        {"DEBIT/CREDIT", 10064, false},
        {"Account Type", 10070, false},
        {"Account #", 10067, false},
        {"Balance", 10068, true},
        {"Split 1", 10428, true},
        {"Split Category 1", 10821, false},
        {"Split 2", 10429, true},
        {"Split Category 2", 10822, false},
        {"Split 3", 10430, true},
        {"Split Category 3", 10823, false},
        {"Split 4", 10431, true},
        {"Split Category 4", 10824, false},
        {"Split 5", 10827, true},
        {"Split Category 5", 10825, false},
        {"Split 6", 10828, true},
        {"Split Category 6", 10826, false},
        {"Debit", 0, true},
        {"Credit", 0, true},
        {"Price", 0, true},
        {"Quantity of Shares", 0, true},
        {"Commission", 0, true},
    }};
    return info;
}

// Column cols: the column number of each kind in the header built last.
struct TSlots
{
    // Indexed by kind. A quint8 is enough while column numbers stay below 255, which is NoColumn.
    std::array<quint8, TParsedTransactionView::ckKindCount> ColumnOf;
    // Indexed by column, the reverse of ColumnOf; -1 past the last column.
    std::array<int, TParsedTransactionView::ckKindCount> KindOf;
    int Count = 0;
    TSlots()
    {
        ColumnOf.fill(TParsedTransactionView::NoColumn);
        KindOf.fill(-1);
    }
};

TSlots &Slots()
{
    static TSlots cols;
    return cols;
}

// Slots are assigned by the first header; until then the default header holds.
const TSlots &BuiltSlots()
{
    // Called for the slots it fills; the captions it returns are dropped. It leaves Count at 27,
    // so later lookups skip it.
    if (Slots().Count == 0)
        TParsedTransactionView::Header();
    return Slots();
}

QString SplitAmountText(const TParsedTransaction *T, int part)
{
    return TParsedTransactionView::FormatNumber(T->GetSplitAmounts(part),
                                                TParsedTransactionView::Settings().ViewAmountFormat);
}

QString AmountText(double v)
{
    return TParsedTransactionView::FormatNumber(v, TParsedTransactionView::Settings().ViewAmountFormat);
}

// T must not be null; ColumnValue() checks that first.
QString KindValue(const TParsedTransaction *T, int kind)
{
    using V = TParsedTransactionView;
    const V::TSettings &s = V::Settings();
    switch (kind) {
    case V::ckRowNumber: return QString::number(T->Row());
    case V::ckDate: return V::FormatDate(T->Date(), s.ViewDateFormat);
    case V::ckAmount: return AmountText(T->Amount());
    case V::ckDeposit:
    // A side without money stays blank, whereas ckAmount and ckBalance show a zero as a number.
    case V::ckCredit: return T->AmountIn() == 0.0 ? QString() : AmountText(T->AmountIn());
    case V::ckWithdrawal:
    case V::ckDebit: return T->AmountOut() == 0.0 ? QString() : AmountText(T->AmountOut());
    case V::ckName: return T->MappedPayee();
    case V::ckMemo: return T->Memo();
    case V::ckDocNumber: return T->CheckNum();
    case V::ckReference: return T->Reference2();
    case V::ckCurrency: return T->Currency();
    case V::ckBankID: return T->BankID();
    case V::ckRecordType: return T->TransType();
    case V::ckAccountType: return T->AccountRawType();
    case V::ckAccountNumber: return T->AccountID();
    case V::ckBalance: return AmountText(T->Balance());
    // The split columns count from 1, the transaction's parts from 0.
    case V::ckSplit1: return SplitAmountText(T, 0);
    case V::ckSplit2: return SplitAmountText(T, 1);
    case V::ckSplit3: return SplitAmountText(T, 2);
    case V::ckSplit4: return SplitAmountText(T, 3);
    case V::ckSplit5: return SplitAmountText(T, 4);
    case V::ckSplit6: return SplitAmountText(T, 5);
    case V::ckSplitCategory1: return T->GetSplitCategory(0);
    case V::ckSplitCategory2: return T->GetSplitCategory(1);
    case V::ckSplitCategory3: return T->GetSplitCategory(2);
    case V::ckSplitCategory4: return T->GetSplitCategory(3);
    case V::ckSplitCategory5: return T->GetSplitCategory(4);
    case V::ckSplitCategory6: return T->GetSplitCategory(5);
    case V::ckPrice: return V::FormatNumber(T->Price(), s.ViewPriceFormat);
    case V::ckQuantity: return V::FormatNumber(T->Quantity(), s.ViewQuantityFormat);
    case V::ckCommission: return AmountText(T->Commission());
    default: return QString();
    }
}

// One section of a number format such as ",0.00": literal text around the
// digit placeholders, grouping, and the least and most decimals.
struct TNumberSection
{
    QString Prefix;
    QString Suffix;
    bool Grouping = false;
    int MinInteger = 0;
    int MinDecimals = 0;
    int MaxDecimals = 0;
};

// Cuts a format at the semicolons outside quotes. The result has at least one section, which
// FormatNumber() relies on when it takes the first.
QStringList SplitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        // The quotes stay in the section, since ParseSection() needs them to tell literal text
        // from placeholders.
        cur += c;
    }
    sections << cur;
    return sections;
}

// Gathers literal text in pendingLiteral until a placeholder shows where it belongs: before the
// first one it is the prefix, after the last the suffix, and between two it is dropped. "-,0.00"
// gives the prefix "-", grouping, at least one integer digit and exactly two decimals.
TNumberSection ParseSection(const QString &section)
{
    TNumberSection r;
    bool seenDigit = false;
    bool seenPoint = false;
    QString pendingLiteral;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            pendingLiteral += section.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!seenDigit)
                r.Prefix = pendingLiteral;
            pendingLiteral.clear();
            seenDigit = true;
            if (seenPoint) {
                ++r.MaxDecimals;
                // A "0" makes every decimal up to it required: "0.0#" gives one or two decimals,
                // "0.#0" exactly two.
                if (c == u'0')
                    r.MinDecimals = r.MaxDecimals;
            } else if (c == u'0') {
                ++r.MinInteger;
            }
        } else if (c == u'.' && !seenPoint) {
            // A section may start with its point: in "$.00" the point ends the prefix, and
            // MinInteger stays 0.
            if (!seenDigit) {
                r.Prefix = pendingLiteral;
                pendingLiteral.clear();
                seenDigit = true;
            }
            seenPoint = true;
        } else if (c == u',' && !seenPoint) {
            r.Grouping = true;
        } else {
            pendingLiteral += c;
        }
    }
    if (seenDigit)
        r.Suffix = pendingLiteral;
    else
        r.Prefix = pendingLiteral;
    return r;
}

// Integer and fraction digits of |value| rounded half away from zero at
// `decimals` places, from its 15 significant digits (so 2.675 gives 2.68,
// as it reads, not 2.67 as its binary value would).
void RoundedDigits(double value, int decimals, QString &intPart, QString &fracPart)
{
    // The value must be finite, as "inf" and "nan" have no digits to cut out. QString::number
    // writes a point in every locale, so the positions used below are fixed.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    QString digits = e.left(1) + e.mid(2, 14);
    const int exp = e.mid(e.indexOf(u'e') + 1).toInt();
    // How many digits stand before the decimal point: 1234.5 is 1.2345e+03 and gives 4; 0.05 is
    // 5e-02 and gives -1, so one zero goes in front of the fraction's digits.
    const int pointPos = exp + 1;
    if (pointPos <= 0) {
        intPart = QStringLiteral("0");
        fracPart = QString(-pointPos, u'0') + digits;
    } else if (pointPos >= digits.size()) {
        intPart = digits + QString(pointPos - digits.size(), u'0');
        fracPart.clear();
    } else {
        intPart = digits.left(pointPos);
        fracPart = digits.mid(pointPos);
    }
    if (fracPart.size() > decimals) {
        const bool up = fracPart.at(decimals) >= u'5';
        fracPart.truncate(decimals);
        if (up) {
            // The carry runs over both parts as one text: 9.995 at two places leaves "999", which
            // turns into "000", gains a leading 1 and is split again into "10" and "00".
            QString all = intPart + fracPart;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == u'9') {
                    all[i] = u'0';
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                all.prepend(u'1');
            intPart = all.left(all.size() - decimals);
            fracPart = all.right(decimals);
        }
    }
    // Fills up a fraction that came out too short, such as the empty one of a number with 15 or
    // more integer digits.
    fracPart = fracPart.leftJustified(decimals, u'0');
    qsizetype lead = 0;
    while (lead < intPart.size() - 1 && intPart.at(lead) == u'0')
        ++lead;
    intPart.remove(0, lead);
}

// An empty text counts as zeros, so with no decimals the integer part alone decides.
bool AllZeros(const QString &digits)
{
    for (QChar c : digits) {
        if (c != u'0')
            return false;
    }
    return true;
}

QString Pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// An index outside the list gives the fallback, so a locale with a short or empty list still
// yields a name.
QString NameOf(const QStringList &names, int index, const QString &fallback)
{
    return index >= 0 && index < names.size() ? names.at(index) : fallback;
}

} // namespace

// Also runs from the constructor, while Settings() is still building its static; a call of
// Settings() in here would re-enter that initialization. Translated captions go back to the
// built-in ones.
void TParsedTransactionView::TSettings::Reset()
{
    ViewDateFormat = QStringLiteral("YYYY\"-\"MMM\"-\"DD\"");
    ViewAmountFormat = QStringLiteral(",0.00;-,0.00");
    ViewPriceFormat = QStringLiteral(",0.000000;-,0.000000");
    ViewQuantityFormat = QStringLiteral(",0.000000;-,0.000000");
    for (int k = 0; k < ckKindCount; ++k)
        Captions[k] = QString::fromLatin1(KindInfo()[k].Caption);
}

TParsedTransactionView::TSettings &TParsedTransactionView::Settings()
{
    static TSettings settings;
    return settings;
}

QStringList TParsedTransactionView::Header()
{
    TSlots &cols = Slots();
    cols = TSlots();
    QStringList header;
    // The shown kinds come first in the enum, so column and kind numbers are equal here. The
    // lookups still go through the slots, so another order would need a change only in this loop.
    for (int k = 0; k < HeaderColumnCount; ++k) {
        cols.ColumnOf[k] = quint8(k);
        cols.KindOf[k] = k;
        header << Settings().Captions[k];
    }
    cols.Count = HeaderColumnCount;
    return header;
}

QStringList TParsedTransactionView::RightColumns()
{
    QStringList right;
    for (int k = 0; k < ckKindCount; ++k) {
        if (KindInfo()[k].Right)
            right << Settings().Captions[k];
    }
    return right;
}

bool TParsedTransactionView::IsRightColumn(const QString &caption)
{
    // Alignment is found by the caption as it reads now, so a header text taken before a
    // translation may no longer match. Where kinds share a caption, one right-aligned kind is
    // enough.
    return RightColumns().contains(caption, Qt::CaseInsensitive);
}

QStringList &TParsedTransactionView::Row(const TParsedTransaction *T, bool output, QStringList &existingRow)
{
    Q_UNUSED(output)
    existingRow.clear();
    const int count = BuiltSlots().Count;
    existingRow.reserve(count);
    // A null T gives one empty text per column, so the row keeps its width.
    for (int i = 0; i < count; ++i)
        existingRow << ColumnValue(T, i);
    return existingRow;
}

QStringList TParsedTransactionView::Row(const TParsedTransaction *T)
{
    QStringList row;
    Row(T, false, row);
    return row;
}

QString TParsedTransactionView::ColumnValue(const TParsedTransaction *T, int N)
{
    const int kind = KindOfColumn(N);
    if (!T || kind < 0)
        return QString();
    return KindValue(T, kind);
}

int TParsedTransactionView::KindOfColumn(int N)
{
    const TSlots &cols = BuiltSlots();
    // Count is 27 at most, which also keeps N inside KindOf.
    return N >= 0 && N < cols.Count ? cols.KindOf[N] : -1;
}

int TParsedTransactionView::ColumnOfKind(int kind)
{
    return kind >= 0 && kind < ckKindCount ? BuiltSlots().ColumnOf[kind] : NoColumn;
}

QString TParsedTransactionView::Caption(int kind)
{
    return kind >= 0 && kind < ckKindCount ? Settings().Captions[kind] : QString();
}

int TParsedTransactionView::CaptionKey(int kind)
{
    return kind >= 0 && kind < ckKindCount ? KindInfo()[kind].Key : 0;
}

bool TParsedTransactionView::Translate(int key, const QString &value)
{
    // Kinds that keep their English caption have key 0; without this test a key of 0 would rename
    // "Debit".
    if (key <= 0)
        return false;
    for (int k = 0; k < ckKindCount; ++k) {
        if (KindInfo()[k].Key == key) {
            Settings().Captions[k] = value;
            return true;
        }
    }
    return false;
}

// Picks a section by the sign of the rounded value, then lays out prefix, grouped integer digits,
// decimals and suffix. With ",0.00;-,0.00", -1234.5 takes the second section and its digits "1234"
// and "50"; a separator goes where a multiple of three digits is left, giving "-1,234.50" with a
// comma and a point as separators.
QString TParsedTransactionView::FormatNumber(double value, const QString &format)
{
    if (!std::isfinite(value))
        return QString();
    const QStringList sections = SplitSections(format);
    TNumberSection sec = ParseSection(sections.at(0));
    QString intPart, fracPart;
    RoundedDigits(value, sec.MaxDecimals, intPart, fracPart);
    // Zero is judged after rounding by the first section: -0.004 at two places counts as zero and
    // shows no minus.
    const bool isZero = AllZeros(intPart) && AllZeros(fracPart);
    QString sign;
    // RoundedDigits() drops the sign, so a second section has to bring its own. Without one, "-"
    // goes before the prefix: -1.5 in "$0.00" becomes "-$1.50".
    if (value < 0 && !isZero) {
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            sec = ParseSection(sections.at(1));
        else
            sign = QStringLiteral("-");
    } else if (isZero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        sec = ParseSection(sections.at(2));
    }
    // The section chosen may want other decimals than the first, so the value itself is rounded
    // again, not the digits already rounded.
    RoundedDigits(value, sec.MaxDecimals, intPart, fracPart);
    // Drops zeros that only a "#" made room for: 1.5 in "0.0##" ends as "1.5", and 2 in "0.##"
    // loses its decimal separator too.
    while (fracPart.size() > sec.MinDecimals && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // "#.00" shows 0.5 as ".50", and "000" shows 7 as "007".
    if (intPart == u"0" && sec.MinInteger == 0)
        intPart.clear();
    else if (intPart.size() < sec.MinInteger)
        intPart = intPart.rightJustified(sec.MinInteger, u'0');

    const TLocaleFacts &facts = LocaleFacts();
    QString out;
    out.reserve(sign.size() + sec.Prefix.size() + intPart.size() * 4 / 3 + fracPart.size() + sec.Suffix.size() + 2);
    out += sign;
    out += sec.Prefix;
    if (sec.Grouping && !facts.ThousandSeparator.isNull()) {
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += facts.ThousandSeparator;
            out += intPart.at(i);
        }
    } else {
        out += intPart;
    }
    if (!fracPart.isEmpty()) {
        out += facts.DecimalSeparator;
        out += fracPart;
    }
    out += sec.Suffix;
    return out;
}

// Reads the format as runs of one letter in either case, whose length picks the form:
// "yyyy-mmm-dd" gives "2024-Mar-05" with English names.
QString TParsedTransactionView::FormatDate(TDate value, const QString &format)
{
    // 0 means that the transaction has no date: the cell stays empty rather
    // than showing 30 December 1899.
    const QDateTime dt = DateUtil::ToQDateTime(value);
    if (!dt.isValid())
        return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const TLocaleFacts &facts = LocaleFacts();
    const TLocaleFacts &english = [] () -> const TLocaleFacts & {
        static const TLocaleFacts f = TLocaleFacts::EnglishUS();
        return f;
    }();

    QString out;
    // Set by an hour: a following "m" or "mm" then means minutes, while "mmm" is still a month
    // name. "n" means minutes anywhere.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            // An unclosed quote makes the rest of the format literal.
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lc)
            ++run;
        if (lc == u'y') {
            // One or two letters give the year without its century, 2024 as "24"; three or more
            // give four digits.
            out += run <= 2 ? Pad(d.year() % 100, 2) : Pad(d.year(), 4);
        } else if (lc == u'm' && afterHour && run <= 2) {
            out += run == 1 ? QString::number(t.minute()) : Pad(t.minute(), 2);
            afterHour = false;
        } else if (lc == u'm') {
            if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += Pad(d.month(), 2);
            else if (run == 3)
                out += NameOf(facts.ShortMonthNames, d.month() - 1, english.ShortMonthNames.value(d.month() - 1));
            else
                out += NameOf(facts.LongMonthNames, d.month() - 1, english.LongMonthNames.value(d.month() - 1));
        } else if (lc == u'd') {
            // Qt numbers the days from Monday as 1, so the name lists must hold Monday at index 0.
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += Pad(d.day(), 2);
            else if (run == 3)
                out += NameOf(facts.ShortDayNames, d.dayOfWeek() - 1, english.ShortDayNames.value(d.dayOfWeek() - 1));
            else
                out += NameOf(facts.LongDayNames, d.dayOfWeek() - 1, english.LongDayNames.value(d.dayOfWeek() - 1));
        } else if (lc == u'h') {
            out += run == 1 ? QString::number(t.hour()) : Pad(t.hour(), 2);
            afterHour = true;
            i += run;
            continue;
        } else if (lc == u'n') {
            out += run == 1 ? QString::number(t.minute()) : Pad(t.minute(), 2);
        } else if (lc == u's') {
            out += run == 1 ? QString::number(t.second()) : Pad(t.second(), 2);
        } else if (c == u'/') {
            // A slash stands for the locale's date separator; a literal slash has to be quoted.
            out += QString(facts.DateSeparator).repeated(run);
            i += run;
            continue;
        } else {
            // Literal text between an hour and "mm" keeps them minutes ("hh:mm").
            out += QString(c).repeated(run);
            i += run;
            continue;
        }
        // Reached after a date, minute or second field, so in "hh:mm dd/mm" the second "mm" is the
        // month. Hours, separators and literals skip this through their own continue.
        afterHour = false;
        i += run;
    }
    return out;
}
