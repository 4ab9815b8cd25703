#pragma once

#include <QList>
#include <QString>

// One security (stock, fund, bond) as a statement's security list names it.
class TSecurity
{
public:
    QString ID;
    QString TypeID;
    QString Name;
    QString Ticker;
};

// One entry of the security registry. The registry owns the security.
struct TSecurityEntry
{
    QString Key;
    TSecurity *Security = nullptr;
};

// The securities met so far, in the order of registration, for the whole
// process. The registry comes into existence with the first registration;
// before that SecurityRegistry() is null. Keys are compared without regard
// to case: a security registered by name has the key Trim(UpperCase(name)),
// one registered by identifier UpperCase(type) + ":" + identifier.
const QList<TSecurityEntry> *SecurityRegistry();

// QIF security list: registers (or updates) the security of that name. A new
// one gets the ID of its position counted from 1.
TSecurity *AddSecurityByName(const QString &Name, const QString &Symbol, const QString &TypeID);

// OFX security list: registers (or updates) the security with that identifier;
// an empty type stands for "INTERNAL".
TSecurity *AddSecurityById(const QString &ID, const QString &TypeID, const QString &Name,
                           const QString &Ticker);

// The security with that key (compared without regard to case), or null.
TSecurity *FindSecurity(const QString &Key);

// The security that AddSecurityByName registered for that name, or null.
TSecurity *FindSecurityByName(const QString &Name);

// The security that AddSecurityById registered for that type and identifier, or null.
TSecurity *FindSecurityById(const QString &TypeID, const QString &ID);

// Destroys the registry and its securities; the next registration starts a new one.
void ResetSecurityRegistry();
