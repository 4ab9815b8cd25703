#include "recognize/MatchHelper.h"

#include <QVarLengthArray>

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
    // Written into buffers of the final size: an OFX statement normalises
    // the payee of every transaction.
    bool ascii = true;
    QVarLengthArray<char16_t, 128> kept;
    kept.reserve(s.size());
    for (QChar c : s) {
        ascii = ascii && c.unicode() < 0x80;
        if (!IsIgnoredPunctuation(c))
            kept.push_back(c.unicode());
    }

    // "PAYMENT SENT" must not read as a text that contains "PAYMENTS" once
    // the blanks are gone, so the blank of "payment s" becomes "_".
    static const QString payment = QStringLiteral("payment");
    const qsizetype n = kept.size();
    QString t(n, Qt::Uninitialized);
    char16_t *const first = reinterpret_cast<char16_t *>(t.data());
    char16_t *out = first;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = kept[i];
        if (c != u' ') {
            // Plain ASCII is upper-cased here; other texts at the end, where
            // a letter may become two ("ß" -> "SS").
            *out++ = (ascii && c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
            continue;
        }
        if (i >= payment.size() && i + 1 < n && (kept[i + 1] == u's' || kept[i + 1] == u'S')
            && QStringView(kept.data() + i - payment.size(), payment.size()).compare(payment, Qt::CaseInsensitive) == 0)
            *out++ = u'_';
    }
    t.truncate(out - first);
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
