/*
 * Keeps one process-wide list of securities, each found through a case-folded text key built from
 * either a name or a type and identifier. Registering creates the list on demand and then updates
 * the matching security or appends a new one, while lookups never create anything. Returned
 * pointers stay valid as the list grows, because each security is allocated separately, but all of
 * them dangle after a reset.
 */
#include "model/Security.h"

#include "model/TextRules.h"

#include <QHash>

#include <memory>

namespace {

struct TSecurityRegistry
{
    QList<TSecurityEntry> Entries;
    // Positions stay right because entries are only appended, never removed or reordered.
    QHash<QString, qsizetype> IndexOfKey; // case-folded key -> position

    ~TSecurityRegistry()
    {
        for (const TSecurityEntry &e : std::as_const(Entries))
            delete e.Security;
    }

    TSecurity *Find(const QString &key) const
    {
        // -1 marks a missing key, since 0 is the position of the first entry.
        const qsizetype i = IndexOfKey.value(key.toCaseFolded(), -1);
        return i >= 0 ? Entries.at(i).Security : nullptr;
    }

    // The entry of the key, appended when missing; isNew tells which.
    TSecurity *FindOrAdd(const QString &key, bool &isNew)
    {
        const QString folded = key.toCaseFolded();
        const auto it = IndexOfKey.constFind(folded);
        isNew = it == IndexOfKey.constEnd();
        if (!isNew)
            return Entries.at(*it).Security;
        auto *s = new TSecurity;
        // Must run before the append, while the size still equals the new entry's position.
        IndexOfKey.insert(folded, Entries.size());
        Entries.append(TSecurityEntry{key, s});
        return s;
    }
};

std::unique_ptr<TSecurityRegistry> &Registry()
{
    static std::unique_ptr<TSecurityRegistry> registry;
    return registry;
}

TSecurityRegistry &CreatedRegistry()
{
    auto &r = Registry();
    if (!r)
        r = std::make_unique<TSecurityRegistry>();
    return *r;
}

QString NameKey(const QString &Name) { return TextRules::Trim(TextRules::AsciiUpper(Name)); }

QString IdKey(const QString &TypeID, const QString &ID)
{
    return TextRules::AsciiUpper(TypeID) + QLatin1Char(':') + ID;
}

} // namespace

const QList<TSecurityEntry> *SecurityRegistry()
{
    const auto &r = Registry();
    return r ? &r->Entries : nullptr;
}

TSecurity *AddSecurityByName(const QString &Name, const QString &Symbol, const QString &TypeID)
{
    TSecurityRegistry &r = CreatedRegistry();
    bool isNew = false;
    TSecurity *s = r.FindOrAdd(NameKey(Name), isNew);
    // The entry is already appended, so the size is its position from 1; after two securities
    // registered by identifier, the first by name gets "3".
    if (isNew)
        s->ID = QString::number(r.Entries.size());
    s->Name = Name;
    // An empty symbol keeps the ticker of an earlier registration.
    if (!Symbol.isEmpty())
        s->Ticker = Symbol;
    s->TypeID = TypeID;
    return s;
}

TSecurity *AddSecurityById(const QString &ID, const QString &TypeID, const QString &Name,
                           const QString &Ticker)
{
    TSecurityRegistry &r = CreatedRegistry();
    // Replaced before the key is built, so an empty type and "INTERNAL" share one entry.
    const QString type = TypeID.isEmpty() ? QStringLiteral("INTERNAL") : TypeID;
    bool isNew = false;
    TSecurity *s = r.FindOrAdd(IdKey(type, ID), isNew);
    if (isNew)
        s->TypeID = type;
    s->Name = Name;
    s->Ticker = Ticker;
    return s;
}

TSecurity *FindSecurity(const QString &Key)
{
    const auto &r = Registry();
    return r ? r->Find(Key) : nullptr;
}

TSecurity *FindSecurityByName(const QString &Name) { return FindSecurity(NameKey(Name)); }

TSecurity *FindSecurityById(const QString &TypeID, const QString &ID)
{
    return FindSecurity(IdKey(TypeID, ID));
}

void ResetSecurityRegistry() { Registry().reset(); }
