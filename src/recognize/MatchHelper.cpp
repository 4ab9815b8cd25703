#include "recognize/MatchHelper.h"

#include <algorithm>

namespace {

// Characters that statement texts put around the words that matter:
// currency signs, "PMT*ACME", "#1234", "Â" of a mis-decoded "Â£" and so on.
bool IsIgnoredPunctuation(QChar c)
{
    switch (c.unicode()) {
    case '(': case ')': case ':': case '/': case '$': case '*': case '&':
    case '\\': case '|': case '.': case '=': case '#':
    case 0x20AC: // euro sign
    case 0x00A3: // pound sign
    case 0x00A5: // yen sign
    case 0x00C2: // capital A with circumflex
    case 0x2122: // trade mark sign
    case 0x00AE: // registered sign
        return true;
    default:
        return false;
    }
}

QStringList ParseCommaText(const QString &k)
{
    QStringList items;
    const qsizetype n = k.size();
    qsizetype i = 0;
    while (i < n) {
        QString item;
        if (k.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (k.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && k.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += k.at(i++);
            }
        }
        while (i < n && k.at(i) != QLatin1Char(','))
            item += k.at(i++);
        items << item;
        if (i < n) {
            ++i; // the comma
            if (i == n)
                items << QString();
        }
    }
    return items;
}

} // namespace

QString TMatchHelper::NormalizeText(const QString &s)
{
    // "PAYMENT SENT" must not read as a text that contains "PAYMENTS" once
    // the blanks are gone, so the blank of "payment s" becomes "_".
    static const QString payment = QStringLiteral("payment");
    const bool ascii = std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });

    QString kept;
    kept.reserve(s.size());
    for (QChar c : s) {
        if (!IsIgnoredPunctuation(c))
            kept += c;
    }
    QString t;
    t.reserve(kept.size());
    const qsizetype n = kept.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = kept.at(i);
        if (c != QLatin1Char(' ')) {
            // Plain ASCII is upper-cased here; other texts at the end, where
            // a letter may become two ("ß" -> "SS").
            const char16_t u = c.unicode();
            t += (ascii && u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
            continue;
        }
        if (i >= payment.size() && i + 1 < n
            && (kept.at(i + 1) == QLatin1Char('s') || kept.at(i + 1) == QLatin1Char('S'))
            && QStringView(kept).mid(i - payment.size(), payment.size())
                       .compare(payment, Qt::CaseInsensitive) == 0)
            t += QLatin1Char('_');
    }
    return ascii ? t : t.toUpper();
}

QStringList TMatchHelper::Keywords(const QString &MatchesAsString)
{
    // Callers pass the same few constant lists over and over (month names
    // for every date word, card phrases for every transaction), so the last
    // parsed list is kept.
    thread_local QString lastText;
    thread_local QStringList lastList;
    thread_local bool haveLast = false;
    if (haveLast && lastText == MatchesAsString)
        return lastList;

    QString k = MatchesAsString.toUpper();
    k.remove(QLatin1Char(' '));
    k.remove(QLatin1Char('.'));
    lastList = ParseCommaText(k);
    lastText = MatchesAsString;
    haveLast = true;
    return lastList;
}

bool TMatchHelper::Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact,
                         bool HastoStartWith, const QString &ExtraValue)
{
    QStringList keywords = Keywords(MatchesAsString);
    if (!ExtraValue.isEmpty() && !keywords.contains(ExtraValue, Qt::CaseInsensitive))
        keywords << ExtraValue.toUpper();
    return MatchNormalized(NormalizeText(s), keywords, HasToBeExact, HastoStartWith);
}

bool TMatchHelper::MatchNormalized(const QString &t, const QStringList &keywords, bool HasToBeExact,
                                   bool HastoStartWith)
{
    for (const QString &keyword : keywords) {
        if (HasToBeExact) {
            if (keyword == t)
                return true;
            continue;
        }
        if (keyword.isEmpty())
            continue;
        if (HastoStartWith ? t.startsWith(keyword) : t.contains(keyword))
            return true;
    }
    return false;
}
