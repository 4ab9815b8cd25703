#include "recognize/DateHelper.h"

#include "recognize/MatchHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include <QDate>

#include <array>
#include <climits>

namespace {

bool IsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

QStringView TrimmedView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// x read as a whole decimal number (leading blanks and a sign allowed), or
// def when x is not one or does not fit 32 bits.
int IntOf(QStringView x, int def)
{
    const qsizetype n = x.size();
    qsizetype i = 0;
    while (i < n && (x.at(i) == QLatin1Char(' ') || x.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (x.at(i) == QLatin1Char('+') || x.at(i) == QLatin1Char('-'))) {
        negative = x.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return def;
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = x.at(i);
        if (!IsDigit(c))
            return def;
        v = v * 10 + (c.unicode() - u'0');
        if (v > qint64(INT_MAX) + 1)
            return def;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return def;
    return int(v);
}

bool HasLetter(QStringView s)
{
    for (QChar c : s) {
        if (c.isLetter())
            return true;
    }
    return false;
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

// Which of the letters A to Z occur in a text, case-folded. A word can only
// occur in a text whose mask holds all of its letters, which spares most
// of the searches for month and day names in the numeric dates of a file.
quint32 LetterMask(QStringView s)
{
    quint32 mask = 0;
    for (QChar c : s) {
        const char16_t f = c.toCaseFolded().unicode();
        if (f >= u'a' && f <= u'z')
            mask |= 1u << (f - u'a');
    }
    return mask;
}

QString CaseFolded(QStringView s)
{
    QString folded(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        folded[i] = s.at(i).toCaseFolded();
    return folded;
}

// An upper-case word removed from or replaced in an upper-case text.
struct TWord
{
    explicit TWord(const char *text) : Text(QString::fromLatin1(text)), Mask(LetterMask(Text)) {}
    QString Text;
    quint32 Mask;
};

void RemoveFirst(QString &t, quint32 mask, const TWord &word)
{
    if ((word.Mask & ~mask) != 0)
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

// Searches are made on the case-folded text, which is what a search that
// ignores case compares.
struct TMonthReplacement
{
    TMonthReplacement(const QString &from, const QString &to, const QString &unless)
        : From(CaseFolded(from)), FromMask(LetterMask(From)), To(to), FoldedTo(CaseFolded(to)),
          ToMask(LetterMask(to)), UnlessContains(CaseFolded(unless))
    {
    }
    QString From;
    quint32 FromMask;
    QString To;
    QString FoldedTo;
    quint32 ToMask;
    // The replacement is skipped when the text already holds this name
    // ("Januar" is the start of "January").
    QString UnlessContains;
};

const std::vector<TMonthReplacement> &MonthReplacements()
{
    static const std::vector<TMonthReplacement> table = [] {
        const char *const english[12] = {"January", "February", "March", "April", "May", "June",
                                         "July", "August", "September", "October", "November", "December"};
        std::vector<TMonthReplacement> r;
        auto add = [&r](const char *from, const char *to, const char *unless = "") {
            r.emplace_back(QString::fromUtf8(from), QString::fromUtf8(to), QString::fromUtf8(unless));
        };
        // Afrikaans.
        add("Januarie", "January");
        add("Februarie", "February");
        add("Maart", "March");
        add("Mei", "May");
        add("Junie", "June");
        add("Julie", "July");
        add("Augustus", "August");
        add("Desember", "December");
        const char *const portuguese[12] = {"janeiro", "fevereiro", "mar\u00E7o", "abril", "maio", "junho",
                                            "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
        const char *const spanish[12] = {"enero", "febrero", "marzo", "abril", "mayo", "junio",
                                         "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
        const char *const french[12] = {"janvier", "f\u00E9vrier", "mars", "avril", "mai", "juin",
                                        "juillet", "ao\u00FBt", "septembre", "octobre", "novembre", "d\u00E9cembre"};
        for (const auto *language : {portuguese, spanish, french}) {
            for (int m = 0; m < 12; ++m)
                add(language[m], english[m]);
        }
        // French abbreviations, Spanish "dic".
        add("f\u00E9v", "Feb");
        add("avr", "Apr");
        add("ao\u00FB", "Aug");
        add("d\u00E9c", "Dec");
        add("dic", "Dec");
        add("juin", "Jun");
        add("juil", "Jul");
        // German, and Norwegian "MYE".
        add("Januar", "January", "JANUARY");
        add("Februar", "February", "FEBRUARY");
        add("M\u00E4rz", "March");
        add("MYE", "May");
        add("Juni", "June");
        add("Juli", "July");
        add("Oktober", "October");
        add("Dezember", "December");
        return r;
    }();
    return table;
}

const QString &MonthKeywords()
{
    static const QString keywords = QStringLiteral(
        "\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\",\"NOV\",\"DEC\"");
    return keywords;
}

// More letters and digits than month-name replacements could ever take
// away: such a text is not one month name.
constexpr qsizetype MonthTextSlack = 256;

// Whether x is one of the twelve English month abbreviations once foreign
// names are translated, compared as the keyword matcher compares.
bool IsMonthAbbreviation(QStringView x)
{
    qsizetype significant = 0;
    bool letter = false;
    for (QChar c : x) {
        if (c.isLetterOrNumber()) {
            ++significant;
            letter = letter || c.isLetter();
        }
    }
    if (!letter || significant > MonthTextSlack)
        return false;
    return TMatchHelper::Match(TDateHelper::MonthToEnglish(x.toString()), MonthKeywords(), true, false);
}

// Upper-case English and system month names, rebuilt when the locale facts
// change.
struct TMonthNameTable
{
    bool Built = false;
    QStringList ShortSource;
    QStringList LongSource;
    QString Names[12][4];
    qsizetype MaxLength = 0;
};

const TMonthNameTable &MonthNames()
{
    static TMonthNameTable table;
    const TLocaleFacts &facts = LocaleFacts();
    if (table.Built && table.ShortSource.isSharedWith(facts.ShortMonthNames)
        && table.LongSource.isSharedWith(facts.LongMonthNames))
        return table;

    static const char *const englishShort[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    static const char *const englishLong[12] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                                                "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    table.ShortSource = facts.ShortMonthNames;
    table.LongSource = facts.LongMonthNames;
    table.MaxLength = 0;
    for (int m = 0; m < 12; ++m) {
        table.Names[m][0] = QString::fromLatin1(englishShort[m]);
        table.Names[m][1] = QString::fromLatin1(englishLong[m]);
        table.Names[m][2] = m < table.ShortSource.size() ? table.ShortSource.at(m).toUpper() : QString();
        table.Names[m][3] = m < table.LongSource.size() ? table.LongSource.at(m).toUpper() : QString();
        for (const QString &name : table.Names[m])
            table.MaxLength = std::max(table.MaxLength, name.size());
    }
    table.Built = true;
    return table;
}

// The separator list, rebuilt when the system separator or the dot rule
// changes.
const QList<QChar> &DateSeparatorChars()
{
    static QList<QChar> list;
    static bool built = false;
    static QChar builtFor;
    static bool builtWithDots = true;
    const QChar system = LocaleFacts().DateSeparator;
    const bool dots = TDateHelper::State().DotsAsSeparators;
    if (built && builtFor == system && builtWithDots == dots)
        return list;

    list.clear();
    auto add = [](QChar c) {
        if (!c.isNull() && !list.contains(c))
            list << c;
    };
    add(system);
    add(QLatin1Char('/'));
    add(QLatin1Char('-'));
    if (dots)
        add(QLatin1Char('.'));
    add(QLatin1Char('\''));
    built = true;
    builtFor = system;
    builtWithDots = dots;
    return list;
}

// Where the day, month and year stand in each default order.
struct TOrderPositions
{
    int Day;
    int Month;
    int Year;
};
constexpr TOrderPositions OrderPositions[3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}};

int IndexByFirstLetter(QStringView format)
{
    if (format.isEmpty())
        return -1;
    const QChar first = format.at(0).toLower();
    const QStringList &orders = TDateHelper::GetDefaultDateFormats();
    for (int i = 0; i < orders.size(); ++i) {
        if (orders.at(i).at(0) == first)
            return i;
    }
    return -1;
}

int ThisCalendarYear()
{
    return Clock::Now().date().year();
}

// Characters of a date text: digits, separators and the rest (letters).
int CharClass(QChar c)
{
    if (IsDigit(c))
        return 1;
    switch (c.unicode()) {
    case ' ': case ',': case '-': case '.': case '/':
        return 0;
    default:
        return 2;
    }
}

// The day number of d with the time 13:00. Before 30 December 1899 the day
// numbers are negative and the time counts away from zero, as on Windows.
double DayNumberAtOnePm(const QDate &d)
{
    static const QDate epoch(1899, 12, 30);
    const double day = double(epoch.daysTo(d));
    const double time = 780.0 / 1440.0;
    return day < 0 ? day - time : day + time;
}

} // namespace

namespace {

// Tries the three orders from the format's one on: the first that gives a
// real calendar day wins, and a day over 12 confirms that order.
bool PickDateOrder(const std::array<QStringView, 3> &parts, QStringView t, const QString &s, const QString &format,
                   double &aDate)
{
    TDateHelperState &state = TDateHelper::State();
    int start = IndexByFirstLetter(format);
    if (start < 0)
        start = 0;
    for (int k = 0; k < 3; ++k) {
        const int order = (start + k) % 3;
        const TOrderPositions &pos = OrderPositions[order];

        const QStringView dayPart = TrimmedView(parts.at(pos.Day));
        const int day = dayPart.size() > 2 ? 0 : IntOf(dayPart, 0);
        if (day < 1)
            continue;

        // A year part that is not a number does not stand for the year 2000.
        const QStringView yearPart = TrimmedView(parts.at(pos.Year));
        const int yearWritten = yearPart.isEmpty() ? -1 : IntOf(yearPart, -1);
        if (yearWritten < 0)
            continue;
        const qint64 window = qint64(state.CurrentYear) + 30;
        const bool inWindow = yearWritten > 1901 || (yearWritten < 70 && yearWritten + 2000 < window)
                              || (yearWritten >= 70 && yearWritten + 1900 < window);
        if (!inWindow)
            continue;
        int year = yearWritten;
        if (year < 100)
            year += year < 50 ? 2000 : 1900;

        const QStringView monthPart = TrimmedView(parts.at(pos.Month));
        int month = monthPart.isEmpty() ? -1 : IntOf(monthPart, 0);
        if (month == 0)
            month = TDateHelper::LocateMonth(monthPart.toString());
        if (month < 1)
            continue;

        // An order that gives a day the calendar does not have (29 February
        // 2023, 31 April) does not fit; another order may.
        if (year > 9999 || !QDate::isValid(year, month, day))
            continue;

        // An unambiguous date confirms its order, unless it is a digit run
        // that had to be split or its year is too odd to trust.
        if (day >= 13 && day <= 31 && IntOf(t, 0) == 0) {
            const bool separated = s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('.')) || s.contains(QLatin1Char('-'));
            bool trusted = true;
            if (!separated || yearWritten <= 100) {
                const int thisYear = ThisCalendarYear();
                if (!separated && !(yearWritten > 2000 && qint64(yearWritten) < qint64(thisYear) + 100))
                    trusted = false;
                if (!(yearWritten > 100 || yearWritten == thisYear % 100))
                    trusted = false;
            }
            if (trusted)
                state.ConfirmedDateFormat = TDateHelper::GetDefaultDateFormats().at(order);
        }
        aDate = DayNumberAtOnePm(QDate(year, month, day));
        return true;
    }
    return false;
}

// "1/15/2024", the form nearly every QIF date has: digits and two slashes,
// which none of the clean-up steps of the general path would change.
bool IsPlainSlashedDate(const QString &s, std::array<QStringView, 3> &parts)
{
    const qsizetype n = s.size();
    qsizetype from = 0;
    int part = 0;
    bool nonZero = false;
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t c = i < n ? s.at(i).unicode() : u'/';
        if (c >= u'0' && c <= u'9') {
            nonZero = nonZero || c != u'0';
            continue;
        }
        if (c != u'/' || i == from || part == 3)
            return false;
        parts[part++] = QStringView(s).mid(from, i - from);
        from = i + 1;
    }
    // Only digits "0" is no date; the general path says so.
    return part == 3 && nonZero;
}

} // namespace

TDateHelperState TDateHelperState::StartUp()
{
    TDateHelperState s;
    const int year = ThisCalendarYear();
    s.CurrentYear = year;
    s.DefaultYear = year;
    const QString system = LocaleFacts().ShortDateFormat;
    // A system order that starts with the year ("yyyy-MM-dd") gives no hint
    // for the numeric day/month dates of bank files; month first is likeliest.
    const QString wanted = system.startsWith(QLatin1Char('y'), Qt::CaseInsensitive) ? QStringLiteral("M/D/Y") : system;
    s.PreferredDateFormat = TDateHelper::GetDateFormatByIndex(IndexByFirstLetter(wanted));
    s.ConfirmedDateFormat = s.PreferredDateFormat;
    return s;
}

TDateHelperState &TDateHelper::State()
{
    static TDateHelperState state = TDateHelperState::StartUp();
    return state;
}

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    static const QStringList orders = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")};
    return orders;
}

QStringList TDateHelper::GetDateSeparators()
{
    QStringList result;
    for (QChar c : DateSeparatorChars())
        result << QString(c);
    return result;
}

QString TDateHelper::GetCurrentDateFormat()
{
    const int i = IndexByFirstLetter(State().PreferredDateFormat);
    return GetDefaultDateFormats().at(i < 0 ? 0 : i);
}

int TDateHelper::GetDateFormatIndex(const QString &aShortDateFormat)
{
    if (aShortDateFormat.isEmpty())
        return IndexByFirstLetter(TrimmedView(State().PreferredDateFormat));
    return IndexByFirstLetter(aShortDateFormat);
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList &list)
{
    const QStringList &from = list.isEmpty() ? GetDefaultDateFormats() : list;
    if (i < 0)
        i = 0;
    return i < from.size() ? from.at(i) : QString();
}

QString TDateHelper::PreferredDateFormat()
{
    return State().PreferredDateFormat;
}

QString TDateHelper::ConfirmedDateFormat()
{
    return State().ConfirmedDateFormat;
}

void TDateHelper::SetPreferredDateFormat(const QString &s)
{
    State().PreferredDateFormat = GetDateFormatByIndex(GetDateFormatIndex(s));
    State().ConfirmedDateFormat = State().PreferredDateFormat;
}

void TDateHelper::SetConfirmedDateFormat(const QString &s)
{
    State().ConfirmedDateFormat = s;
}

void TDateHelper::SetConfirmedAsPreferredDateFormat()
{
    State().PreferredDateFormat = State().ConfirmedDateFormat;
}

bool TDateHelper::RescanNeeded()
{
    return GetDateFormatIndex(State().PreferredDateFormat) != GetDateFormatIndex(State().ConfirmedDateFormat);
}

int TDateHelper::CurrentYear()
{
    return State().CurrentYear;
}

void TDateHelper::SetCurrentYear(int y)
{
    State().CurrentYear = y;
}

void TDateHelper::InitCurrentYear()
{
    State().CurrentYear = ThisCalendarYear();
}

int TDateHelper::DefaultYear()
{
    return State().DefaultYear;
}

void TDateHelper::SetDefaultYear(int y)
{
    State().DefaultYear = y;
}

QString TDateHelper::MonthToEnglish(const QString &s)
{
    // Every name to replace has letters.
    if (!HasLetter(s))
        return s;
    QString t = s;
    QString folded = CaseFolded(s);
    quint32 mask = LetterMask(folded);
    for (const TMonthReplacement &r : MonthReplacements()) {
        if ((r.FromMask & ~mask) != 0)
            continue;
        const qsizetype p = folded.indexOf(r.From);
        if (p < 0)
            continue;
        if (!r.UnlessContains.isEmpty() && folded.contains(r.UnlessContains))
            continue;
        t.replace(p, r.From.size(), r.To);
        folded.replace(p, r.From.size(), r.FoldedTo);
        mask |= r.ToMask;
    }
    return t;
}

int TDateHelper::LocateMonth(const QString &s)
{
    const TMonthNameTable &names = MonthNames();
    if (TrimmedView(s).size() > names.MaxLength + MonthTextSlack)
        return 0;
    const QString t = TrimmedView(MonthToEnglish(s)).toString().toUpper();
    if (t.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        for (const QString &name : names.Names[m]) {
            if (name.startsWith(t))
                return m + 1;
        }
    }
    return 0;
}

QString TDateHelper::NormalizeDateFormat(const QString &s)
{
    QString result;
    result.reserve(s.size() * 2);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"':
            break;
        case 'D': case 'd': case 'M': case 'm': case 'Y': case 'y':
            result += c;
            break;
        default:
            result += QLatin1Char('"');
            result += c;
            result += QLatin1Char('"');
        }
    }
    return result;
}

bool TDateHelper::IsDate(const QString &s, bool ignorealphas)
{
    Q_UNUSED(ignorealphas);
    double scratch = 0;
    return ConvertDate(s, scratch, 0);
}

bool TDateHelper::ConvertDate(const QString &s, double &aDate, int YearToUse)
{
    return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

bool TDateHelper::ConvertDate(const QString &s, double &aDate, const QString &aDateFormat, int YearToUse)
{
    aDate = 0;
    if (std::array<QStringView, 3> plain; IsPlainSlashedDate(s, plain))
        return PickDateOrder(plain, s, s, aDateFormat.isEmpty() ? State().PreferredDateFormat : aDateFormat, aDate);
    QString t = s.toUpper();
    // Until the month names are translated, t only loses characters and
    // gains separators, so its letters stay within this mask.
    const quint32 mask = LetterMask(t);
    // "Opening balance 01/01/2024" lines are not transaction dates.
    static const TWord balance("BALANCE");
    if ((balance.Mask & ~mask) == 0 && t.contains(balance.Text))
        return false;

    TDateHelperState &state = State();
    if (YearToUse == 0)
        YearToUse = state.DefaultYear;
    const QString &format = aDateFormat.isEmpty() ? state.PreferredDateFormat : aDateFormat;

    // A time after the date goes: "2024-01-15T10:30:00", "01/15/2024 9:30".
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

    // A time-zone comment: "2024-01-15 (UTC+01:00)".
    {
        const qsizetype paren = t.indexOf(QLatin1Char('('));
        const qsizetype blank = paren > 0 ? t.lastIndexOf(QLatin1Char(' '), paren - 1) : -1;
        if (blank >= 0 && t.indexOf(QStringView(u"UTC")) > paren)
            t.truncate(blank);
    }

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

    t = TrimmedView(t).toString();
    RemoveChars(t, u"#");

    ReplaceFirst(t, u" - ", u"/");
    ReplaceFirst(t, u"-", u"/");
    ReplaceFirst(t, u"/ ", u"/");

    // Ordinals (1ST, 2ND, 3RD, 4TH) and the Spanish and Portuguese "de" of
    // "15 de enero 2024".
    static const TWord st("ST");
    static const TWord spacedDec("DE C");
    static const TWord afterDec[] = {TWord("DE "), TWord("ND"), TWord("RD"), TWord("THURSDAY"),
                                     TWord("THUR"), TWord("THU"), TWord("TH")};
    RemoveFirst(t, mask, st);
    if ((spacedDec.Mask & ~mask) == 0)
        t.replace(spacedDec.Text, QLatin1StringView("DEC"));
    for (const TWord &w : afterDec)
        RemoveFirst(t, mask, w);

    // Apostrophe years: "1/15 '24".
    ReplaceFirst(t, u"' ", u"/");
    ReplaceFirst(t, u"'", u"/");
    ReplaceFirst(t, u"'", u"/");

    // "Â" and the no-break space come from UTF-8 read as code page 1252.
    RemoveChars(t, u"\u00C2\u00A0*");
    if (t.contains(QLatin1Char(',')))
        t.replace(QStringLiteral(", "), QStringLiteral(","));

    const bool noSlashOrComma = !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','));

    // A dot after a month or a number up to 12: "1.15.2024", "JAN.15".
    if (noSlashOrComma) {
        const qsizetype p = t.indexOf(QLatin1Char('.'));
        if (p > 0) {
            const QStringView left = QStringView(t).left(p);
            if (IntOf(left, 99) < 13 || IsMonthAbbreviation(left)) {
                const QStringView right = TrimmedView(QStringView(t).mid(std::min(p + 2, t.size())));
                if (IntOf(right, 0) < 32)
                    t.replace(QLatin1Char('.'), QLatin1Char('/'));
            }
        }
    }

    // Blanks between the parts: "15 JAN 2024", "JAN 15 2024", "15 1".
    if (noSlashOrComma && !t.contains(QLatin1Char('/'))) {
        const qsizetype h = t.indexOf(QLatin1Char(' '));
        if (h > 0) {
            const QStringView right = QStringView(t).mid(h + 1);
            if (IntOf(right, 99) < 13 || IsMonthAbbreviation(right)) {
                if (right.indexOf(QLatin1Char(' ')) > 0 || IntOf(QStringView(t).left(h), 99) < 32)
                    t.replace(QLatin1Char(' '), QLatin1Char('/'));
            }
        }
    }
    {
        const qsizetype h = t.indexOf(QLatin1Char(' '));
        if (h > 0) {
            const QStringView left = QStringView(t).left(h);
            const QStringView right = QStringView(t).mid(h + 1);
            const qsizetype m = right.indexOf(QLatin1Char(' '));
            if (m >= 0 && IntOf(right.mid(m + 1), 0) > 0 && (IntOf(left, 99) < 13 || IsMonthAbbreviation(left)))
                t.replace(QLatin1Char(' '), QLatin1Char('/'));
        }
    }
    {
        const qsizetype h = t.indexOf(QLatin1Char(' '));
        if (h > 0) {
            const QStringView left = QStringView(t).left(h);
            const QStringView right = QStringView(t).mid(h + 1);
            const int l = IntOf(left, 99);
            const int r = IntOf(right, 99);
            if ((r < 32 && (l < 13 || IsMonthAbbreviation(left))) || (l < 32 && (r < 13 || IsMonthAbbreviation(right))))
                t.replace(QLatin1Char(' '), QLatin1Char('/'));
        }
    }
    t.remove(QLatin1Char(' '));

    // A range within one month, "MAR22/MAR23", stands for its first date.
    {
        const qsizetype o = t.indexOf(QLatin1Char('/'));
        if (o >= 4 && o <= 6 && QStringView(t).left(3) == QStringView(t).mid(o + 1, 3)
            && IsMonthAbbreviation(QStringView(t).left(3)))
            t.truncate(o);
    }

    // Money is not a date: "$12.50", "+1.05".
    {
        bool digit = false;
        for (QChar c : std::as_const(t)) {
            const char16_t u = c.unicode();
            if (u >= u'1' && u <= u'9') {
                digit = true;
                break;
            }
            if (u == u'$' || u == u'+' || u == 0x0080 || u == 0x00A3 || u == 0x00A4 || u == 0x00A5)
                return false;
        }
        if (!digit)
            return false;
    }

    t = MonthToEnglish(t);

    // Letters and digits that touch are separate parts: "15JAN2024".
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

    if (t.contains(QLatin1Char('.'))) {
        if (!state.DotsAsSeparators)
            return false;
        const qsizetype first = t.indexOf(QLatin1Char('.'));
        if (LocateMonth(t.left(first)) > 0)
            t[first] = QLatin1Char('/');
        if (t.indexOf(QLatin1Char('.')) == 2)
            t.replace(QLatin1Char('.'), QLatin1Char('/'));
    }

    if (t.contains(QLatin1Char(','))) {
        t.replace(QStringLiteral(", "), QStringLiteral("/"));
        t.replace(QLatin1Char(','), QLatin1Char('/'));
    }
    for (QChar sep : DateSeparatorChars()) {
        if (sep != QLatin1Char('/'))
            t.replace(sep, QLatin1Char('/'));
    }

    // "20240115".
    if (t.size() == 8 && !t.contains(QLatin1Char('/')) && IntOf(QStringView(t).left(4), -1) > 1900)
        t = t.left(4) + QLatin1Char('/') + t.mid(4, 2) + QLatin1Char('/') + t.mid(6, 2);

    QList<QStringView> parts = QStringView(t).split(QLatin1Char('/'));
    // A day and a month alone take the year to use.
    QString appendedYear;
    if (parts.size() == 2) {
        if (YearToUse < 1)
            return false;
        appendedYear = QString::number(YearToUse);
        parts << QStringView(appendedYear);
    }
    if (parts.size() != 3) {
        // "011524" and "01152024".
        if (t.size() == 6)
            parts = {QStringView(t).mid(0, 2), QStringView(t).mid(2, 2), QStringView(t).mid(4, 2)};
        else if (t.size() == 8)
            parts = {QStringView(t).mid(0, 2), QStringView(t).mid(2, 2), QStringView(t).mid(4, 4)};
        else
            return false;
    }

    return PickDateOrder({parts.at(0), parts.at(1), parts.at(2)}, t, s, format, aDate);
}
