/*
 * Translates CSV import settings between a TCSVProfile, which stores text under section and key,
 * and a TCSVMapping, whose fields the program works with. One table of section, key and member
 * pointer drives both FromProfile and WriteTo, so plain text settings are read and written under
 * the same names. Lists, the parse-as-is flag and the numbered skip rules need conversion and are
 * handled separately in each direction. Both directions lean on the constructor's defaults:
 * reading starts from them, and writing compares against them to keep a new profile short.
 */
#include "formats/CSVMapping.h"

namespace {

// Ties one profile entry to the QString member that holds it. The pointer to member lets a loop
// reach the field of whichever mapping it has in hand, as in m.*(k.Field).
struct TKey
{
    const char *Section;
    const char *Key;
    QString TCSVMapping::*Field;
};

// Keys held as plain text, in the order a new profile lists them.
const QList<TKey> &TextKeys()
{
    using M = TCSVMapping;
    // Built once, on first use. A row added here is both read and written; a setting that isn't a
    // QString can't be listed and needs its own code in FromProfile and WriteTo.
    static const QList<TKey> keys = {
        {"profile", "name", &M::Name},
        {"profile", "match-file", &M::MatchFile},
        {"file", "encoding", &M::Encoding},
        {"file", "separator", &M::Separator},
        {"file", "quote", &M::Quote},
        {"file", "header-line", &M::HeaderLine},
        {"file", "skip-start", &M::SkipStart},
        {"file", "skip-end", &M::SkipEnd},
        {"columns", "date", &M::Date},
        {"columns", "date-order", &M::DateOrder},
        {"columns", "user-date", &M::UserDate},
        {"columns", "payee", &M::Payee},
        {"columns", "memo", &M::Memo},
        {"columns", "check-number", &M::CheckNumber},
        {"columns", "reference", &M::Reference},
        {"columns", "amount", &M::Amount},
        {"columns", "debit", &M::Debit},
        {"columns", "credit", &M::Credit},
        {"columns", "sign", &M::Sign},
        {"columns", "balance", &M::Balance},
        {"columns", "currency", &M::Currency},
        {"columns", "account", &M::Account},
        {"columns", "status", &M::Status},
        {"amounts", "decimal", &M::Decimal},
        {"amounts", "debit-is", &M::DebitIs},
        {"amounts", "reverse", &M::Reverse},
        {"account", "type", &M::AccountType},
        {"account", "number", &M::AccountNumber},
        {"account", "currency", &M::AccountCurrency},
        {"account", "bank-id", &M::BankId},
    };
    return keys;
}

QString Lower(const QString &s)
{
    return s.trimmed().toLower();
}

} // namespace

// The sign lists come from the same functions WriteTo compares with, so an untouched mapping adds
// neither list to a profile.
TCSVMapping::TCSVMapping() : SignDebitValues(DefaultSignDebitValues()), SignCreditValues(DefaultSignCreditValues()) {}

// WriteTo leaves this list out when it is unchanged, so editing it also changes how profiles
// without sign-debit-values are read.
QStringList TCSVMapping::DefaultSignDebitValues()
{
    return {QStringLiteral("D"),      QStringLiteral("DR"),   QStringLiteral("Debit"), QStringLiteral("Debet"),
            QStringLiteral("S"),      QStringLiteral("Soll"), QStringLiteral("Af"),    QStringLiteral("Out"),
            QStringLiteral("-")};
}

QStringList TCSVMapping::DefaultSignCreditValues()
{
    return {QStringLiteral("C"), QStringLiteral("CR"),  QStringLiteral("Credit"), QStringLiteral("H"),
            QStringLiteral("Haben"), QStringLiteral("Bij"), QStringLiteral("In"),     QStringLiteral("+")};
}

// Accepts the words "tab" and "space" in any case, or one of , ; | with blanks around it, so " ; "
// gives ';'. Any other text, "auto" included, gives a null QChar, which callers must check for.
QChar TCSVMapping::SeparatorChar(const QString &value)
{
    const QString v = value.trimmed();
    if (v.compare(u"tab", Qt::CaseInsensitive) == 0 || v == u"\t")
        return QLatin1Char('\t');
    if (v.compare(u"space", Qt::CaseInsensitive) == 0)
        return QLatin1Char(' ');
    if (v == u"," || v == u";" || v == u"|")
        return v.at(0);
    return QChar();
}

// Tab and space become words because SeparatorChar trims its input; the words read back as the
// same characters.
QString TCSVMapping::SeparatorName(QChar c)
{
    if (c == QLatin1Char('\t'))
        return QStringLiteral("tab");
    if (c == QLatin1Char(' '))
        return QStringLiteral("space");
    return QString(c);
}

TCSVMapping TCSVMapping::FromProfile(const TCSVProfile &profile)
{
    TCSVMapping m;
    for (const TKey &k : TextKeys()) {
        const QString section = QLatin1String(k.Section);
        const QString key = QLatin1String(k.Key);
        // A key with an empty value counts as absent, so the default set by the constructor stays.
        if (profile.Has(section, key) && !profile.Value(section, key).isEmpty())
            m.*(k.Field) = profile.Value(section, key);
    }
    // Words compare without regard to case.
    for (QString *word : {&m.Encoding, &m.HeaderLine, &m.SkipStart, &m.SkipEnd, &m.DateOrder, &m.Decimal, &m.DebitIs,
                          &m.Reverse}) {
        *word = Lower(*word);
    }
    if (profile.Has(QStringLiteral("profile"), QStringLiteral("match-header")))
        m.MatchHeader = TCSVProfile::SplitList(profile.Value(QStringLiteral("profile"), QStringLiteral("match-header")));
    // Only "true", in any case, turns this on; a missing key, "yes" or "1" leaves it off.
    m.ParseAsIs = Lower(profile.Value(QStringLiteral("file"), QStringLiteral("parse-as-is"))) == u"true";
    const QString debit = profile.Value(QStringLiteral("amounts"), QStringLiteral("sign-debit-values"));
    if (!debit.isEmpty())
        m.SignDebitValues = TCSVProfile::SplitList(debit);
    const QString credit = profile.Value(QStringLiteral("amounts"), QStringLiteral("sign-credit-values"));
    if (!credit.isEmpty())
        m.SignCreditValues = TCSVProfile::SplitList(credit);
    // Rules are taken in the order Keys returns them; the number after "skip-if." is not used for
    // sorting.
    for (const QString &key : profile.Keys(QStringLiteral("rows"))) {
        if (key == u"skip-if" || key.startsWith(QLatin1String("skip-if.")))
            m.SkipIf << profile.Value(QStringLiteral("rows"), key);
    }
    return m;
}

void TCSVMapping::WriteTo(TCSVProfile &profile) const
{
    profile.SetValue(QStringLiteral("profile"), QStringLiteral("version"), QString::number(TCSVProfile::kVersion));
    // A fresh mapping supplies the value each field is compared with below.
    const TCSVMapping defaults;
    for (const TKey &k : TextKeys()) {
        const QString section = QLatin1String(k.Section);
        const QString key = QLatin1String(k.Key);
        const QString &value = this->*(k.Field);
        // Defaults stay out of a new profile; a key the profile has is
        // kept up to date.
        if (value.isEmpty())
            profile.Remove(section, key);
        else if (value == defaults.*(k.Field) && !profile.Has(section, key))
            continue;
        else
            profile.SetValue(section, key, value);
    }
    if (!MatchHeader.isEmpty())
        profile.SetValue(QStringLiteral("profile"), QStringLiteral("match-header"), TCSVProfile::JoinList(MatchHeader));
    // Once the key exists, false is written too, or an earlier "true" would survive.
    if (ParseAsIs || profile.Has(QStringLiteral("file"), QStringLiteral("parse-as-is")))
        profile.SetValue(QStringLiteral("file"), QStringLiteral("parse-as-is"), ParseAsIs ? QStringLiteral("true") : QStringLiteral("false"));
    if (SignDebitValues != DefaultSignDebitValues())
        profile.SetValue(QStringLiteral("amounts"), QStringLiteral("sign-debit-values"), TCSVProfile::JoinList(SignDebitValues));
    if (SignCreditValues != DefaultSignCreditValues())
        profile.SetValue(QStringLiteral("amounts"), QStringLiteral("sign-credit-values"), TCSVProfile::JoinList(SignCreditValues));
    // Note the skip keys already there before writing. Each one rewritten is struck off, and the
    // rest are removed at the end. With skip-if, skip-if.2 and skip-if.3 present and two rules to
    // store, only skip-if.3 goes.
    QStringList old;
    for (const QString &key : profile.Keys(QStringLiteral("rows"))) {
        if (key == u"skip-if" || key.startsWith(QLatin1String("skip-if.")))
            old << key;
    }
    for (qsizetype i = 0; i < SkipIf.size(); ++i) {
        // The first rule has no number and the second is skip-if.2, so there is no skip-if.1.
        const QString key = i == 0 ? QStringLiteral("skip-if") : QStringLiteral("skip-if.%1").arg(i + 1);
        profile.SetValue(QStringLiteral("rows"), key, SkipIf.at(i));
        old.removeAll(key);
    }
    for (const QString &key : old)
        profile.Remove(QStringLiteral("rows"), key);
}
