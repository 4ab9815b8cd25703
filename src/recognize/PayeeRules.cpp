#include "recognize/PayeeRules.h"

#include "model/TextRules.h"
#include "recognize/DateHelper.h"

#include <algorithm>

namespace {

// Upper case by the letters' own rules, one code unit for one, so that a
// position found in the upper-case text is the same position in the
// original ("ß" stays one letter instead of becoming "SS").
QString UpperKeepingLength(const QString &s)
{
    QString r = s;
    const qsizetype n = r.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = r.at(i);
        if (c.isHighSurrogate() && i + 1 < n && r.at(i + 1).isLowSurrogate()) {
            const char32_t up = QChar::toUpper(QChar::surrogateToUcs4(c, r.at(i + 1)));
            if (QChar::requiresSurrogates(up)) {
                r[i] = QChar(QChar::highSurrogate(up));
                r[i + 1] = QChar(QChar::lowSurrogate(up));
            }
            ++i;
        } else if (!c.isSurrogate()) {
            r[i] = c.toUpper();
        }
    }
    return r;
}

struct TMappingRule
{
    QString Key; // upper case, stars removed; empty: matches every payee
    QString Value;
    bool Leading = false;
    bool Trailing = false;
};

QList<TMappingRule> ParseMapping(const QStringList &Lines)
{
    QList<TMappingRule> rules;
    for (const QString &line : Lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue; // a line without "=" has no key
        TMappingRule rule;
        rule.Key = TextRules::Trim(UpperKeepingLength(line.left(eq)));
        if (rule.Key.isEmpty())
            continue;
        rule.Value = line.mid(eq + 1);
        rule.Leading = rule.Key.startsWith(QLatin1Char('*'));
        rule.Trailing = rule.Key.endsWith(QLatin1Char('*'));
        if (rule.Leading)
            rule.Key.remove(0, 1);
        if (rule.Trailing && !rule.Key.isEmpty())
            rule.Key.chop(1);
        rules << rule;
    }
    return rules;
}

// The grid maps every payee it lists through the same table, so the parsed
// table of the last call is kept (comparing a shared list costs nothing).
const QList<TMappingRule> &MappingRules(const QStringList &Lines)
{
    thread_local QStringList lastLines;
    thread_local QList<TMappingRule> lastRules;
    thread_local bool haveLast = false;
    if (!haveLast || lastLines != Lines) {
        lastRules = ParseMapping(Lines);
        lastLines = Lines;
        haveLast = true;
    }
    return lastRules;
}

// Whether s holds one of the words (lower case ASCII), ignoring case. A
// text of ASCII only, as most payees are, is compared letter by letter;
// any other goes through case folding, which also maps letters such as
// the long s to ASCII ones.
bool HoldsAnyWord(const QString &s, const QStringList &words)
{
    const char16_t *p = QStringView(s).utf16();
    const qsizetype n = s.size();
    if (std::any_of(p, p + n, [](char16_t c) { return c >= 0x80; }))
        return std::any_of(words.cbegin(), words.cend(), [&s](const QString &w) { return s.contains(w, Qt::CaseInsensitive); });
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (const QString &w : words) {
        const char16_t *q = QStringView(w).utf16();
        const qsizetype m = w.size();
        for (qsizetype i = 0; i + m <= n; ++i) {
            qsizetype k = 0;
            while (k < m && lower(p[i + k]) == q[k])
                ++k;
            if (k == m)
                return true;
        }
    }
    return false;
}

} // namespace

QString MapPayee(const QString &Payee, const QStringList &Lines)
{
    if (Lines.isEmpty())
        return Payee;
    const QList<TMappingRule> &rules = MappingRules(Lines);
    const QString upper = UpperKeepingLength(Payee);
    for (const TMappingRule &rule : rules) {
        if (rule.Key.isEmpty())
            return rule.Value; // "*" or "**"
        const qsizetype c = upper.indexOf(rule.Key);
        if (c < 0)
            continue;
        const qsizetype after = c + rule.Key.size();
        if (rule.Leading && rule.Trailing)
            return rule.Value;
        if (rule.Leading)
            return rule.Value + Payee.mid(after);
        if (rule.Trailing)
            return Payee.left(c) + rule.Value;
        return Payee.left(c) + rule.Value + Payee.mid(after);
    }
    return Payee;
}

QString CleanPayee(const QString &s, int currentYear)
{
    // Phrases banks put in front of the payee's name, taken out in this order.
    static const QStringList phrases = {
        QStringLiteral("On-line Banking bill payment to"),
        QStringLiteral("DIRECT DEBIT PAYMENT TO"),
        QStringLiteral("BILL PAYMENT TO"),
        QStringLiteral("TRANSFER REFERENCE"),
        QStringLiteral("CARD PAYMENT TO"),
        QStringLiteral("BILL PAYMENT VIA FASTER PAYMENT TO"),
        QStringLiteral("Direct Debit to"),
        QStringLiteral("Credit Payment to"),
        QStringLiteral("Debit Card Purchase at"),
        QStringLiteral("Debit Card Purchase,"),
        QStringLiteral("Online Bill Payment,"),
    };
    // Every phrase holds one of these words; most texts hold none, and
    // three searches cost less than eleven removals.
    static const QStringList words = {QStringLiteral("payment"), QStringLiteral("transfer"), QStringLiteral("debit")};
    QString t = s;
    if (HoldsAnyWord(s, words)) {
        for (const QString &phrase : phrases)
            t.remove(phrase, Qt::CaseInsensitive);
    }
    t.remove(QLatin1Char('^'));
    t.replace(QLatin1Char('#'), QLatin1Char(' '));
    t = TextRules::Trim(t);

    // "01/15/2024 ACME STORE"
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank >= 8 && TDateHelper::IsDate(t.left(blank), currentYear))
        t = t.mid(blank + 1);

    // "ACME STORE 01/15/2024"
    const qsizetype n = t.size();
    if (s.size() > 11 && n > 10 && t.at(n - 11) == QLatin1Char(' ') && TDateHelper::IsDate(t.right(10), currentYear))
        t.chop(11);

    return TextRules::Trim(t);
}
