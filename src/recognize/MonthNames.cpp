/*
 * Turns foreign month names into English and month names into numbers. MonthNamesToEnglish runs a
 * text through an ordered replacement table, with letter masks to skip hopeless searches.
 * LocateMonthName and IsMonthAbbreviation both translate first and compare afterwards: the one
 * accepts a prefix of an English or system name, the other only a bare three-letter English name.
 * The replacement table is built once, while the name table follows the locale facts.
 */
#include "recognize/MonthNames.h"

#include "model/TextRules.h"
#include "recognize/LetterMask.h"
#include "recognize/MatchHelper.h"
#include "support/platform/LocaleFacts.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

bool HasLetter(QStringView s)
{
    for (QChar c : s) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// Searches are made on the case-folded text, which is what a search that
// ignores case compares.
struct TMonthReplacement
{
    // Members are initialised in the order of their declaration, so From must stay ahead of
    // FromMask, which is computed from it.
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
        // The order matters: full names go before the abbreviations below, since "fév" first would
        // turn "février" into "Febrier". Portuguese "maio" likewise has to go before French "mai".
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
        // Stands after "Junie" and "junio", which would otherwise end as "Junee" and "Juneo".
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

// Upper-case English and system month names, rebuilt when the locale facts
// change.
struct TMonthNameTable
{
    bool Built = false;
    QStringList ShortSource;
    QStringList LongSource;
    // For each month: English short, English long, system short, system long. A name the system
    // list lacks stays empty.
    QString Names[12][4];
    qsizetype MaxLength = 0;
};

const TMonthNameTable &MonthNames()
{
    static TMonthNameTable table;
    const TLocaleFacts &facts = LocaleFacts();
    // Comparing buffers spares comparing the names. The table's own copies keep the old buffers
    // alive, so a changed list cannot turn up at the same address.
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

} // namespace

QString MonthNamesToEnglish(const QString &s)
{
    // Every name to replace has letters.
    if (!HasLetter(s))
        return s;
    QString t = s;
    QString folded = CaseFolded(s);
    quint32 mask = LetterMask(folded);
    for (const TMonthReplacement &r : MonthReplacements()) {
        if (!MaskHolds(mask, r.FromMask))
            continue;
        const qsizetype p = folded.indexOf(r.From);
        if (p < 0)
            continue;
        // By now "janvier" has become "January"; without this test the entry "Januar" would make
        // it "Januaryy".
        if (!r.UnlessContains.isEmpty() && folded.contains(r.UnlessContains))
            continue;
        // Folding goes character by character and keeps the length, so p fits both texts. Both get
        // the same change, which keeps positions equal for the entries that follow.
        t.replace(p, r.From.size(), r.To);
        folded.replace(p, r.From.size(), r.FoldedTo);
        // Letters that were replaced stay in the mask: this may cost a needless search but cannot
        // skip a name that is there.
        mask |= r.ToMask;
    }
    return t;
}

int LocateMonthName(const QString &s)
{
    const TMonthNameTable &names = MonthNames();
    // Measured before the translation, so that a long text costs no run through the table.
    if (TextRules::Trim(QStringView(s)).size() > names.MaxLength + MonthTextSlack)
        return 0;
    const QString t = TextRules::Trim(QStringView(MonthNamesToEnglish(s))).toString().toUpper();
    // An empty text would be a prefix of every name, and "MA" fits both March and May.
    if (t.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        for (const QString &name : names.Names[m]) {
            // The text must be a prefix of the name, not the reverse: "Juni" becomes "JUNE", fits
            // at m = 5 and gives 6, while "March 5" gives 0.
            if (name.startsWith(t))
                return m + 1;
        }
    }
    return 0;
}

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
    // The match is exact once punctuation and blanks are dropped: "déc." becomes "Dec.", then
    // "DEC", and passes, while "janvier" becomes "JANUARY" and fails. "mai" passes as "MAY".
    return TMatchHelper::Match(MonthNamesToEnglish(x.toString()), MonthKeywords(), true, false);
}
