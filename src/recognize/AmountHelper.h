#pragma once

#include <QString>
#include <QStringView>

// Reads one money amount as statement files write it: "1,234.56",
// "1.234,56", "1 234,56", "1'234.50", "(12.50)", "12.50-", "12.50 DR",
// "12.50 CR", "USD 1,000", "€ 1.234,56". Currency codes and symbols are
// dropped, debit markers make the amount negative, and the positions of
// "." and "," decide which one is the decimal separator. The number is read
// last with the decimal separator of LocaleFacts().

// True and the amount when s is one amount. False otherwise: value is then 0,
// except for a text longer than 120 characters and for "1.234.56"-like texts
// with two decimal dots, which leave value as it was.
bool TryStrToAmount(const QString &s, double &value);
// The same for a part of a longer text; only an amount of another form
// than "-1234.56" is copied out of it.
bool TryStrToAmount(QStringView s, double &value);

// The amount of s, or 0 when s is not one.
double StrToAmount(const QString &s);
double StrToAmount(QStringView s);
