#include "app/MainSettings.h"

#include "recognize/DateHelper.h"

#include "support/Storage.h"

#include <algorithm>
#include <type_traits>

namespace {

// A selector restored by text takes the first item when the text is not one of its items.
QString ItemOrFirst(const QString &stored, const QStringList &items)
{
    // The match is exact, so a stored "hebrew" does not find "Hebrew" and gives "Western". An
    // empty list gives an empty string, as value(0) does not fail there.
    return items.contains(stored) ? stored : items.value(0);
}

using TRow = TMainSettings::TKey;
using TWritten = TMainSettings::TKey::TWritten;

template <typename T> T ReadValue(TStorage &store, const QString &key, const T &missing)
{
    if constexpr (std::is_same_v<T, bool>)
        return store.ReadBoolean(key, missing);
    else if constexpr (std::is_same_v<T, int>)
        return store.ReadInteger(key, missing);
    else if constexpr (std::is_same_v<T, QStringList>)
        return store.ReadStringList(key);
    else
        return store.ReadString(key, missing);
}

template <typename T> void WriteValue(TStorage &store, const QString &key, const T &value)
{
    if constexpr (std::is_same_v<T, bool>)
        store.WriteBoolean(key, value);
    else if constexpr (std::is_same_v<T, int>)
        store.WriteInteger(key, value);
    else if constexpr (std::is_same_v<T, QStringList>)
        store.WriteStringList(key, value);
    else
        store.WriteString(key, value);
}

template <typename T> bool IsEmpty(const T &value)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QStringList>)
        return value.isEmpty();
    else
        return false;
}

// A key kept in a member of the settings (FW_MEMBER names it). A value missing from the file
// keeps what the member held; clean, when given, turns what was read into
// a value the member may hold.
template <typename T>
TRow Key(const char *name, T &(*member)(TMainSettings &), TWritten when, T (*clean)(const T &) = nullptr)
{
    TRow row;
    row.Name = QString::fromLatin1(name);
    row.When = when;
    if (when != TWritten::WrittenOnly) {
        row.Read = [member, clean](TStorage &store, const QString &key, TMainSettings &s) {
            T &value = member(s);
            value = ReadValue(store, key, value);
            if (clean)
                value = clean(value);
        };
    }
    row.Write = [member, when](TStorage &store, const QString &key, const TMainSettings &s) {
        // The members are only read here.
        const T &value = member(const_cast<TMainSettings &>(s));
        if (IsEmpty(value) && when == TWritten::WhenNotEmpty)
            return;
        if (IsEmpty(value) && when == TWritten::RemovedWhenEmpty)
            store.DeleteValue(key);
        else
            WriteValue(store, key, value);
    };
    return row;
}

// A list older versions kept, written empty so that it goes from the file.
TRow ClearedList(const char *name)
{
    TRow row;
    row.Name = QString::fromLatin1(name);
    row.When = TWritten::Cleared;
    row.Write = [](TStorage &store, const QString &key, const TMainSettings &) { store.WriteStringList(key, {}); };
    return row;
}

#define FW_MEMBER(type, path) +[](TMainSettings &s) -> type & { return s.path; }

QString InputDateFormatOrFirst(const QString &v) { return ItemOrFirst(v, TMainSettings::InputDateFormats()); }
QString TargetOrFirst(const QString &v) { return ItemOrFirst(v, TOutputSettings::Targets()); }

// The output encoding is kept by name; a name no selector offers reads as the first.
TRow EncodingKey()
{
    TRow row;
    row.Name = QStringLiteral("encoding");
    row.When = TWritten::Always;
    row.Read = [](TStorage &store, const QString &key, TMainSettings &s) {
        TOutputEncoding &value = s.Output.Encoding;
        value = OutputEncodingNamed(store.ReadString(key, OutputEncodingName(value))).value_or(TOutputEncoding());
    };
    row.Write = [](TStorage &store, const QString &key, const TMainSettings &s) {
        store.WriteString(key, OutputEncodingName(s.Output.Encoding));
    };
    return row;
}

// The FITID scheme by name. Settings from before the stable IDs have
// none, and keep the IDs they had when they asked for the hashed ones
// ("deterministicreference", read first) until the user switches.
TRow FitIdSchemeKey()
{
    TRow row;
    row.Name = QStringLiteral("fitidscheme");
    row.When = TWritten::Always;
    row.Read = [](TStorage &store, const QString &key, TMainSettings &s) {
        const QString scheme = store.ReadString(key);
        if (TOutputSettings::FitIdSchemes().contains(scheme))
            s.Output.SetFitIdScheme(scheme);
    };
    row.Write = [](TStorage &store, const QString &key, const TMainSettings &s) {
        store.WriteString(key, s.Output.FitIdScheme());
    };
    return row;
}

int DuplicateDaysInRange(const int &days) { return std::clamp(days, 0, 14); }

} // namespace

QStringList TMainSettings::InputDateFormats()
{
    return {QStringLiteral("M/D/Y"), QStringLiteral("D/M/Y"), QStringLiteral("Y/M/D")};
}

const std::vector<TMainSettings::TKey> &TMainSettings::Keys()
{
    // In the order they are written.
    static const std::vector<TKey> keys = {
        Key("inputdateformat", FW_MEMBER(QString, InputDateFormat), TWritten::Always, &InputDateFormatOrFirst),
        Key("loadpath", FW_MEMBER(QString, LoadPath), TWritten::WhenNotEmpty),
        Key("savepath", FW_MEMBER(QString, SavePath), TWritten::WhenNotEmpty),
        Key("OpenAfterSave", FW_MEMBER(bool, Output.OpenAfterSave), TWritten::Always),
        // Written for the versions before the stable IDs, and read before
        // the scheme that replaces it.
        Key("deterministicreference", FW_MEMBER(bool, Output.DeterministicReference), TWritten::Always),
        FitIdSchemeKey(),
        Key("duplicatedays", FW_MEMBER(int, Output.DuplicateDays), TWritten::Always, &DuplicateDaysInRange),
        Key("standardinvestments", FW_MEMBER(bool, Output.StandardInvestments), TWritten::Always),
        Key("DefaultCurrency", FW_MEMBER(QString, Output.Currency), TWritten::Always, &TOutputSettings::ListedCurrency),
        Key("DefaultBankID", FW_MEMBER(QString, Output.BankID), TWritten::Always),
        Key("DefaultAccountNumber", FW_MEMBER(QString, Output.AccountNumber), TWritten::Always),
        // The lists of these two boxes stay empty; writing them removes old ones.
        ClearedList("BankIDList"),
        ClearedList("AccountNumberList"),
        Key("payeememoduplicate", FW_MEMBER(bool, Output.PayeeMemoDuplicate), TWritten::Always),
        Key("DefaultAccountType", FW_MEMBER(QString, Output.AccountType), TWritten::Always),
        Key("BranchNumber", FW_MEMBER(QString, Output.BranchID), TWritten::Always),
        EncodingKey(),
        Key("INTUBID", FW_MEMBER(QString, Output.IntuBid), TWritten::Always),
        Key("INTUBIDList", FW_MEMBER(QStringList, Output.IntuBidHistory), TWritten::WrittenOnly),
        Key("qfxversion", FW_MEMBER(QString, Output.Target), TWritten::Always, &TargetOrFirst),
        Key("CurrentProfile", FW_MEMBER(QString, CurrentProfile), TWritten::RemovedWhenEmpty),
        Key("nobodydetection", FW_MEMBER(bool, NoBodyDetection), TWritten::Always),
        Key("creditcardswitch", FW_MEMBER(int, CreditCardSwitch), TWritten::Always),
        Key("payeemapping", FW_MEMBER(QStringList, PayeeMapping), TWritten::Always),
    };
    return keys;
}

#undef FW_MEMBER

void TMainSettings::Read(TStorage &store, const QString &defaultCountry)
{
    Output.ApplyCountryRule(defaultCountry);
    // Not stored yet: the order of the system's short date format.
    InputDateFormat = TDateHelper::DisplayDateFormat(SystemDateOrder());
    for (const TKey &key : Keys()) {
        if (key.Read)
            key.Read(store, key.Name, *this);
    }
}

void TMainSettings::Write(TStorage &store) const
{
    TStorageBatch batch(store);
    for (const TKey &key : Keys())
        key.Write(store, key.Name, *this);
}
