#include "recognize/WrittenDate.h"

#include "recognize/DateHelperState.h"
#include "recognize/LetterMask.h"
#include "recognize/MonthNames.h"

#include <algorithm>

namespace {

// An upper-case word removed from or replaced in an upper-case text.
struct TWord
{
    explicit TWord(const char *text) : Text(QString::fromLatin1(text)), Mask(LetterMask(Text)) {}
    QString Text;
    quint32 Mask;
};

void RemoveFirst(QString &t, quint32 mask, const TWord &word)
{
    if (!MaskHolds(mask, word.Mask))
        return;
    const qsizetype p = t.indexOf(word.Text);
    if (p >= 0)
        t.remove(p, word.Text.size());
}

void ReplaceFirst(QString &t, QStringView from, QStringView to)
{
    const qsizetype p = t.indexOf(from);
    if (p >= 0)
        t.replace(p, from.size(), to.data(), to.size());
}

// Removes every occurrence of each of the characters.
void RemoveChars(QString &t, QStringView chars)
{
    const auto listed = [chars](QChar c) {
        for (QChar x : chars) {
            if (x == c)
                return true;
        }
        return false;
    };
    qsizetype first = 0;
    while (first < t.size() && !listed(t.at(first)))
        ++first;
    if (first == t.size())
        return;
    qsizetype out = first;
    for (qsizetype i = first; i < t.size(); ++i) {
        if (!listed(t.at(i)))
            t[out++] = t.at(i);
    }
    t.truncate(out);
}

// A number up to 12 or a month name: what may stand before or after a day.
bool IsMonthLike(QStringView x)
{
    return WholeNumberOr(x, 99) < 13 || IsMonthAbbreviation(x);
}

// "Opening balance 01/01/2024" lines are not transaction dates.
bool IsBalanceLine(const QString &t, quint32 mask)
{
    static const TWord balance("BALANCE");
    return MaskHolds(mask, balance.Mask) && t.contains(balance.Text);
}

// "2024-01-15T10:30:00", "01/15/2024 9:30": the time goes.
void DropTimeOfDay(QString &t)
{
    qsizetype b = -1;
    qsizetype c = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch == QLatin1Char(':')) {
            c = i;
            break;
        }
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('T'))
            b = i;
    }
    if (c >= 0 && c - b <= 3)
        t.truncate(std::max<qsizetype>(b, 0));
}

// "2024-01-15 (UTC+01:00)": the time-zone comment goes.
void DropZoneComment(QString &t)
{
    const qsizetype paren = t.indexOf(QLatin1Char('('));
    const qsizetype blank = paren > 0 ? t.lastIndexOf(QLatin1Char(' '), paren - 1) : -1;
    if (blank >= 0 && t.indexOf(QStringView(u"UTC")) > paren)
        t.truncate(blank);
}

// "Monday 15th January 2024", "MON 15 JAN".
void DropDayNames(QString &t, quint32 mask)
{
    static const TWord dayNames[7][2] = {
        {TWord("MONDAY"), TWord("MON")}, {TWord("TUESDAY"), TWord("TUE")},
        {TWord("WEDNESDAY"), TWord("WED")}, {TWord("THURSDAY"), TWord("THU")},
        {TWord("FRIDAY"), TWord("FRI")}, {TWord("SATURDAY"), TWord("SAT")},
        {TWord("SUNDAY"), TWord("SUN")},
    };
    for (const auto &day : dayNames) {
        RemoveFirst(t, mask, day[0]);
        RemoveFirst(t, mask, day[1]);
    }
}

// "2024-01-15", "15 - JAN - 2024": the first dash becomes a slash.
void FirstDashToSlash(QString &t)
{
    ReplaceFirst(t, u" - ", u"/");
    ReplaceFirst(t, u"-", u"/");
    ReplaceFirst(t, u"/ ", u"/");
}

// Ordinals (1ST, 2ND, 3RD, 4TH) and the Spanish and Portuguese "de" of
// "15 de enero 2024".
void DropOrdinals(QString &t, quint32 mask)
{
    static const TWord st("ST");
    static const TWord spacedDec("DE C");
    static const TWord afterDec[] = {TWord("DE "), TWord("ND"), TWord("RD"), TWord("THURSDAY"),
                                     TWord("THUR"), TWord("THU"), TWord("TH")};
    RemoveFirst(t, mask, st);
    if (MaskHolds(mask, spacedDec.Mask))
        t.replace(spacedDec.Text, QLatin1StringView("DEC"));
    for (const TWord &w : afterDec)
        RemoveFirst(t, mask, w);
}

// "1/15 '24": apostrophe years.
void ApostrophesToSlashes(QString &t)
{
    ReplaceFirst(t, u"' ", u"/");
    ReplaceFirst(t, u"'", u"/");
    ReplaceFirst(t, u"'", u"/");
}

// "Â" and the no-break space come from UTF-8 read as code page 1252; "JAN
// 15, 2024" loses the blank after its comma.
void DropStrayMarks(QString &t)
{
    RemoveChars(t, u"\u00C2\u00A0*");
    if (t.contains(QLatin1Char(',')))
        t.replace(QStringLiteral(", "), QStringLiteral(","));
}

// "1.15.2024", "JAN.15": a dot after a month or a number up to 12.
void DotAfterMonthToSlash(QString &t)
{
    const qsizetype p = t.indexOf(QLatin1Char('.'));
    if (p <= 0)
        return;
    if (!IsMonthLike(QStringView(t).left(p)))
        return;
    const QStringView right = TextRules::Trim(QStringView(t).mid(std::min(p + 2, t.size())));
    if (WholeNumberOr(right, 0) < 32)
        t.replace(QLatin1Char('.'), QLatin1Char('/'));
}

// "15 JAN 2024", "JAN 15 2024", "15 1": blanks between the parts. Only
// for a text without slashes and commas.
void BlanksBetweenDayAndMonthToSlashes(QString &t)
{
    const qsizetype h = t.indexOf(QLatin1Char(' '));
    if (h <= 0)
        return;
    const QStringView right = QStringView(t).mid(h + 1);
    if (!IsMonthLike(right))
        return;
    if (right.indexOf(QLatin1Char(' ')) > 0 || WholeNumberOr(QStringView(t).left(h), 99) < 32)
        t.replace(QLatin1Char(' '), QLatin1Char('/'));
}

// "JAN 15 2024", "1 15 2024": a month first, then two more parts.
void BlanksAfterMonthToSlashes(QString &t)
{
    const qsizetype h = t.indexOf(QLatin1Char(' '));
    if (h <= 0)
        return;
    const QStringView left = QStringView(t).left(h);
    const QStringView right = QStringView(t).mid(h + 1);
    const qsizetype m = right.indexOf(QLatin1Char(' '));
    if (m >= 0 && WholeNumberOr(right.mid(m + 1), 0) > 0 && IsMonthLike(left))
        t.replace(QLatin1Char(' '), QLatin1Char('/'));
}

// "15 JAN", "JAN 15": a day and a month, either first.
void BlankInDayAndMonthToSlash(QString &t)
{
    const qsizetype h = t.indexOf(QLatin1Char(' '));
    if (h <= 0)
        return;
    const QStringView left = QStringView(t).left(h);
    const QStringView right = QStringView(t).mid(h + 1);
    const int l = WholeNumberOr(left, 99);
    const int r = WholeNumberOr(right, 99);
    if ((r < 32 && (l < 13 || IsMonthAbbreviation(left))) || (l < 32 && (r < 13 || IsMonthAbbreviation(right))))
        t.replace(QLatin1Char(' '), QLatin1Char('/'));
}

void BlanksToSlashes(QString &t, bool noSlashOrComma)
{
    if (noSlashOrComma && !t.contains(QLatin1Char('/')))
        BlanksBetweenDayAndMonthToSlashes(t);
    BlanksAfterMonthToSlashes(t);
    BlankInDayAndMonthToSlash(t);
    t.remove(QLatin1Char(' '));
}

// "MAR22/MAR23": a range within one month stands for its first date.
void KeepFirstOfRange(QString &t)
{
    const qsizetype o = t.indexOf(QLatin1Char('/'));
    if (o >= 4 && o <= 6 && QStringView(t).left(3) == QStringView(t).mid(o + 1, 3)
        && IsMonthAbbreviation(QStringView(t).left(3)))
        t.truncate(o);
}

// "$12.50", "+1.05": money, or a text without a digit from 1 to 9.
bool IsMoneyOrDigitless(const QString &t)
{
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= u'1' && u <= u'9')
            return false;
        if (u == u'$' || u == u'+' || u == 0x0080 || u == 0x00A3 || u == 0x00A4 || u == 0x00A5)
            return true;
    }
    return true;
}

// Characters of a date text: digits, separators and the rest (letters).
int CharClass(QChar c)
{
    if (TextRules::IsAsciiDigit(c))
        return 1;
    switch (c.unicode()) {
    case ' ': case ',': case '-': case '.': case '/':
        return 0;
    default:
        return 2;
    }
}

// "15JAN2024": letters and digits that touch are separate parts.
void SplitLettersFromDigits(QString &t)
{
    QString split;
    split.reserve(t.size() + 8);
    int previous = 0;
    for (QChar c : std::as_const(t)) {
        const int cls = CharClass(c);
        if (cls != 0 && previous != 0 && cls != previous)
            split += QLatin1Char('/');
        split += c;
        previous = cls;
    }
    t = split;
}

// "JAN.15.2024", "15.01.2024": dots after a month name or after two digits.
// False when dots may not separate the parts of a date.
bool DotsToSlashes(QString &t, bool dots)
{
    if (!t.contains(QLatin1Char('.')))
        return true;
    if (!dots)
        return false;
    const qsizetype first = t.indexOf(QLatin1Char('.'));
    if (LocateMonthName(t.left(first)) > 0)
        t[first] = QLatin1Char('/');
    if (t.indexOf(QLatin1Char('.')) == 2)
        t.replace(QLatin1Char('.'), QLatin1Char('/'));
    return true;
}

// "JAN,15,2024", and the system's and the other date separators.
void SeparatorsToSlashes(QString &t, bool dots)
{
    if (t.contains(QLatin1Char(','))) {
        t.replace(QStringLiteral(", "), QStringLiteral("/"));
        t.replace(QLatin1Char(','), QLatin1Char('/'));
    }
    for (QChar sep : DateSeparatorChars(dots)) {
        if (sep != QLatin1Char('/'))
            t.replace(sep, QLatin1Char('/'));
    }
}

// "20240115".
void YearFirstDigitRunToSlashes(QString &t)
{
    if (t.size() == 8 && !t.contains(QLatin1Char('/')) && WholeNumberOr(QStringView(t).left(4), -1) > 1900)
        t = t.left(4) + QLatin1Char('/') + t.mid(4, 2) + QLatin1Char('/') + t.mid(6, 2);
}

// The parts between the slashes; a day and a month alone take the year to
// use; "011524" and "01152024" are cut by length.
bool CutIntoParts(int yearToUse, TWrittenDate &date)
{
    const QString &t = date.Text;
    QList<QStringView> parts = QStringView(t).split(QLatin1Char('/'));
    if (parts.size() == 2) {
        if (yearToUse < 1)
            return false;
        date.AppendedYear = QString::number(yearToUse);
        parts << QStringView(date.AppendedYear);
    }
    if (parts.size() != 3) {
        if (t.size() == 6)
            parts = {QStringView(t).mid(0, 2), QStringView(t).mid(2, 2), QStringView(t).mid(4, 2)};
        else if (t.size() == 8)
            parts = {QStringView(t).mid(0, 2), QStringView(t).mid(2, 2), QStringView(t).mid(4, 4)};
        else
            return false;
    }
    date.Parts = {parts.at(0), parts.at(1), parts.at(2)};
    return true;
}

} // namespace

bool SplitWrittenDate(const QString &s, int yearToUse, bool dots, TWrittenDate &date)
{
    QString &t = date.Text;
    t = s.toUpper();
    // Until the month names are translated, t only loses characters and
    // gains separators, so its letters stay within this mask.
    const quint32 mask = LetterMask(t);
    if (IsBalanceLine(t, mask))
        return false;

    DropTimeOfDay(t);
    DropZoneComment(t);
    DropDayNames(t, mask);
    t = TextRules::Trim(QStringView(t)).toString();
    RemoveChars(t, u"#");
    FirstDashToSlash(t);
    DropOrdinals(t, mask);
    ApostrophesToSlashes(t);
    DropStrayMarks(t);

    const bool noSlashOrComma = !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','));
    if (noSlashOrComma)
        DotAfterMonthToSlash(t);
    BlanksToSlashes(t, noSlashOrComma);
    KeepFirstOfRange(t);
    if (IsMoneyOrDigitless(t))
        return false;

    t = MonthNamesToEnglish(t);
    SplitLettersFromDigits(t);
    if (!DotsToSlashes(t, dots))
        return false;
    SeparatorsToSlashes(t, dots);
    YearFirstDigitRunToSlashes(t);
    return CutIntoParts(yearToUse, date);
}
