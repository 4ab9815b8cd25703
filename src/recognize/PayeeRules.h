#pragma once

#include <QString>
#include <QStringList>

// The payee after the user's payee mapping. Lines are "key=value"; the key
// may carry "*" at its start, its end or both ("AMAZON*=Amazon"). The key
// always matches anywhere in the payee, ignoring case; the stars say which
// parts of the payee around it are kept: none (only the key is replaced),
// a leading star keeps what follows, a trailing star what precedes, both
// replace the whole payee. Only the first line whose key occurs applies.
QString MapPayee(const QString &Payee, const QStringList &Lines);

// A payee made from a memo: without the bank phrases in front of the name
// ("DIRECT DEBIT PAYMENT TO") and without a date before or after it, two-
// digit years judged against currentYear. Only asks whether a text is a
// date: nothing is learned from it.
QString CleanPayee(const QString &s, int currentYear);
